#pragma once

// What the troubleshooting screen should list for one organization, read from the same core room records the
// fleet poll serves: the labels of its offline rooms (any online code but 1), of the installed rooms never
// oriented, of the oriented rooms never calibrated, and its open tickets that name a sensor's serial with the
// room of that sensor. For the control endpoint's GET /troubleshooting, so scenarios check the screen
// against the seed rather than against copied figures.

#include <string>

#include "base/json/json.h"

namespace tevra::demo {

class DemoState;
class DemoTickets;

base::json::Json troubleshootingFacts(DemoState& state, const DemoTickets& tickets,
                                      const std::string& organizationLabel);

}  // namespace tevra::demo
