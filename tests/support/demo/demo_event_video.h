#pragma once

// The demonstration event videos' alert details: some falls come with two grouped alerts of the same room a
// minute or two before them ("children" in the core rows, each naming its capture), and the video answers carry
// "alertDetails": the notification list (calls, SMS, an alert script, RFC 2822 times, one of them without a valid
// month) and the handling fields.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/json_fwd.h"

namespace tevra::demo {

struct DemoAlert;
class DemoState;

// Every third fall (by its identifier) is shown with two grouped alerts.
bool hasGroupedAlerts(const DemoAlert& alert);
// "<id>-g1" (two minutes before) and "<id>-g2" (one minute before).
std::vector<std::string> groupedAlertIds(const DemoAlert& alert);
// The grouped alert's parent identifier, none for another identifier.
std::optional<std::string> groupParentId(std::string_view id);
// Microseconds of a grouped alert (or of the alert itself for its own identifier).
std::int64_t groupedAlertTime(const DemoAlert& parent, std::string_view id);

// The "twilioList" of one alert of a group (its identifier and time); its calls name the organization's first
// enabled call channel.
base::json::Json demoTwilioList(const DemoState& state, const DemoAlert& parent, std::string_view id);
// The video answer's "alertDetails" for the capture's alert: the open API's required members, the list and the
// handling fields.
base::json::Json demoAlertDetails(const DemoState& state, const DemoAlert& parent, std::string_view id);

// Adds "children" to the rows of grouped falls in a core alert list answer ("data"."alerts"); rows are matched
// to the state's alerts by "id".
void addCoreGroupedAlerts(base::json::Json& answer, DemoState& state);

}  // namespace tevra::demo
