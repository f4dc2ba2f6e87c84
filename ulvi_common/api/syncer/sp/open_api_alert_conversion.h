#pragma once

// The open API server's alerts as observable alerts: from the plain JSON rows of the raw report answers and
// from NGAlert records, with the same rules, and the alerts of one full fetch grouped by fall under their
// strongest alert.

#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/json/json_fwd.h"
#include "ulvi_common/core/models/observables/observable_alert.h"

namespace openapi {
struct NGAlert;
}  // namespace openapi

namespace ulvi {
class ObservableOrganization;
}  // namespace ulvi

namespace ulvi::sp {

// A row whose values do not read: a value of another kind than expected, or a date that is not ISO 8601.
class AlertConversionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where the alerts are filed and what fills the gaps: the instance URL they came from, the organization
// label for rows without one, and the organization whose roomsets resolve a roomset named by label.
struct OpenApiAlertContext {
  std::string instanceUrl;
  std::string organizationLabel;
  const ObservableOrganization* organization = nullptr;
};

// "TD"/"True Detection", "FA"/"False Alert", "ND"/"No Detection", "UN"/"Unconfirmed" (exact case) to the
// long text; anything else "Unknown".
std::string mapDetectionToStatus(const std::optional<std::string>& detection);

// Alert-type strength of an NGAlert "type" code (5 → 6, 4 → 5, 6 → 4, 7 → 3, 3 → 2, 0 → 1, else 0).
int openApiTypeStrength(std::optional<std::int64_t> code);

// One row of a raw answer. Throws AlertConversionError for a value of the wrong kind (an "id" that is a number,
// a "type" that is not an integer, ...) and for a "date" that is present but unreadable; a missing date is now.
std::shared_ptr<ObservableAlert> createObservableAlertFromOpenApiMap(const base::json::Json& row,
                                                                     const OpenApiAlertContext& context);

// The same, or null after one ALERT line naming the row's id when it does not convert.
std::shared_ptr<ObservableAlert> tryCreateObservableAlertFromOpenApiMap(const base::json::Json& row,
                                                                        const OpenApiAlertContext& context);

// Every row of `rows` (a JSON list) that converts, in order; the others are skipped as above. Not a list: none.
AlertList convertOpenApiAlertMaps(const base::json::Json& rows, const OpenApiAlertContext& context);

std::shared_ptr<ObservableAlert> createObservableAlertFromNGAlert(const openapi::NGAlert& record,
                                                                  const OpenApiAlertContext& context);

// The first of the strongest type; `members` is not empty.
const openapi::NGAlert& findStrongestAlertType(std::span<const openapi::NGAlert> members);

// Records sharing a non-empty fall id become one parent (the strongest, dated at the group's earliest) with the
// others, earliest first, as children; the rest stay single. Newest first.
AlertList groupAlertsByFallId(const std::vector<openapi::NGAlert>& records, const OpenApiAlertContext& context);

}  // namespace ulvi::sp
