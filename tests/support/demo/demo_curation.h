#pragma once

// The demonstration core servers' alert curation: "/report/alerts/hide" and "/report/alerts/group" keep their
// marks on the state by alert identifier (grouped children included), and the alert list answers carry them
// ("clientHiddenAt", "clientHiddenBy", "groupKey") so that the next poll shows what was curated.
#include <cstdint>
#include <string>

#include "base/json/json_fwd.h"

namespace tevra::demo {

class DemoState;

// The answer's "data" for a hide request's body ({"alertIds": [...], "hidden": bool}) by `username` at `nowMicros`;
// "updated" counts the known identifiers whose mark changed. Throws std::invalid_argument on a malformed body.
base::json::Json curationHide(DemoState& state, const base::json::Json& body, const std::string& username,
                              std::int64_t nowMicros);
// The same for {"alertIds": [...], "grouped": bool}: a grouping gives every known identifier one new group id
// ("groupId"), an ungrouping clears them.
base::json::Json curationGroup(DemoState& state, const base::json::Json& body);
// Writes the marks into the rows (and their "children") of a core alert list answer ("data"."alerts").
void addCurationMarks(base::json::Json& answer, const DemoState& state);

}  // namespace tevra::demo
