/*
 * Applies hide and group requests to marks stored on the demo state, and copies those marks into
 * alert list answers. Both requests go through the same body check, which throws before a mark is
 * touched, and both skip identifiers that match neither an alert nor a grouped child. The marks
 * sit in one map keyed by alert identifier, so a row can be hidden and grouped at once. An answer
 * must already hold its children when the marks are written, as children added later would carry
 * none.
 */
#include "tests/support/demo/demo_curation.h"

#include <ctime>
#include <stdexcept>
#include <utility>

#include "base/json/json.h"
#include "tests/support/demo/demo_event_video.h"
#include "tests/support/demo/demo_state.h"

namespace tevra::demo {

namespace {

using base::json::Json;

std::string curationIsoUtc(std::int64_t micros) {
  const std::time_t t = static_cast<std::time_t>(micros / 1'000'000);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buffer;
}

// A listed alert or one of a listed fall's grouped alerts.
bool curationKnows(DemoState& state, const std::string& id) {
  if (state.alert(id)) return true;
  // The suffix alone is not enough: "x-g1" counts only when "x" is a listed alert that has grouped
  // alerts.
  const auto parent = groupParentId(id);
  return parent && state.alert(*parent) && hasGroupedAlerts(*state.alert(*parent));
}

std::vector<std::string> curationIds(const Json& body, const char* flag) {
  if (!body.is_object() || !body.contains("alertIds") || !body["alertIds"].is_array() || !body.contains(flag) ||
      !body[flag].is_boolean())
    throw std::invalid_argument("alertIds and a boolean flag expected");
  std::vector<std::string> ids;
  for (const auto& v : body["alertIds"]) {
    if (!v.is_string()) throw std::invalid_argument("alert ids are texts");
    ids.push_back(v.get<std::string>());
  }
  return ids;
}

void curationMark(Json& row, const DemoState& state) {
  if (!row.is_object() || !row.contains("id") || !row["id"].is_string()) return;
  const auto it = state.curationMarks.find(row["id"].get<std::string>());
  if (it == state.curationMarks.end()) return;
  if (it->second.hiddenAt) {
    row["clientHiddenAt"] = curationIsoUtc(*it->second.hiddenAt);
    row["clientHiddenBy"] = it->second.hiddenBy;
  }
  if (!it->second.groupKey.empty()) row["groupKey"] = it->second.groupKey;
}

}  // namespace

Json curationHide(DemoState& state, const Json& body, const std::string& username, std::int64_t nowMicros) {
  const bool hidden =
      body.is_object() && body.contains("hidden") && body["hidden"].is_boolean() && body["hidden"].get<bool>();
  std::int64_t updated = 0;
  for (const auto& id : curationIds(body, "hidden")) {
    if (!curationKnows(state, id)) continue;
    auto& mark = state.curationMarks[id];
    // An entry already in the wanted state is skipped, so hiding again keeps the first time and
    // name, and ["a","a"] in one hide request counts 1.
    if (hidden == mark.hiddenAt.has_value()) continue;
    mark.hiddenAt = hidden ? std::optional(nowMicros) : std::nullopt;
    mark.hiddenBy = hidden ? username : std::string();
    ++updated;
  }
  return Json{{"updated", updated}};
}

Json curationGroup(DemoState& state, const Json& body) {
  const auto ids = curationIds(body, "grouped");
  const bool grouped = body["grouped"].get<bool>();
  // With the counter at 0 this gives "demo-group-1", stored in the marks as "client:demo-group-1"
  // but answered without the prefix. The number is used up even if no identifier is known.
  const std::string groupId = grouped ? "demo-group-" + std::to_string(++state.curationGroups) : std::string();
  std::int64_t updated = 0;
  for (const auto& id : ids) {
    if (!curationKnows(state, id)) continue;
    // Overwrites an earlier group. An empty key means ungrouped, and curationMark then leaves
    // "groupKey" out.
    state.curationMarks[id].groupKey = grouped ? "client:" + groupId : std::string();
    ++updated;
  }
  Json data{{"updated", updated}};
  if (grouped) data["groupId"] = groupId;
  return data;
}

void addCurationMarks(Json& answer, const DemoState& state) {
  auto data = answer.find("data");
  if (data == answer.end() || !data->is_object()) return;
  auto rows = data->find("alerts");
  if (rows == data->end() || !rows->is_array()) return;
  for (auto& row : *rows) {
    curationMark(row, state);
    if (row.is_object() && row.contains("children") && row["children"].is_array())
      for (auto& child : row["children"]) curationMark(child, state);
  }
}

}  // namespace tevra::demo
