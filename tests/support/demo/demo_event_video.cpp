/*
 * Builds repeatable sample details for alert videos and gives some falls two earlier sibling
 * alerts. A checksum of the identifier decides which falls are grouped, and the children exist
 * only as suffixed identifiers: one function makes the suffixes, others take them apart to find
 * the parent and the time. Nothing is written to the state, so an unchanged alert gets the same
 * children at each request. Details and notification times follow the child's identifier, while
 * type, room and handling come from the parent.
 */
#include "tests/support/demo/demo_event_video.h"

#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>
#include <numeric>

#include "base/json/json.h"
#include "tests/support/demo/demo_state.h"

namespace tevra::demo {

namespace {

using base::json::Json;
constexpr std::int64_t kMinuteMicros = 60'000'000;

// "Tue, 05 Mar 2024 07:15:02 +0000" of `micros`, shifted to +0100 as the servers' clocks write it.
std::string rfc2822(std::int64_t micros, bool brokenMonth = false) {
  // Fixed English names keep the text independent of the locale, which strftime's day and month
  // names would follow.
  static const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // The hour is added before gmtime_r, so date and weekday roll over with it: micros 0 gives "Thu,
  // 01 Jan 1970 01:00:00 +0100". The offset is fixed, with no summer time.
  const std::time_t t = static_cast<std::time_t>(micros / 1'000'000) + 3600;
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%s, %02d %s %04d %02d:%02d:%02d +0100", kDays[tm.tm_wday], tm.tm_mday,
                brokenMonth ? "Xyz" : kMonths[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buffer;
}

std::string isoUtc(std::int64_t micros) {
  const std::time_t t = static_cast<std::time_t>(micros / 1'000'000);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buffer;
}

const DemoAlert* alertById(const DemoState& state, const std::string& id) {
  for (const auto& a : state.alerts)
    if (a.id == id) return &a;
  return nullptr;
}

}  // namespace

bool hasGroupedAlerts(const DemoAlert& alert) {
  if (alert.type != 5) return false;
  // The sum of character codes is stable between requests, unlike a random choice. "a2" gives 97 +
  // 50 = 147, divisible by 3, so it is grouped; "a1" gives 146 and is not.
  const int sum = std::accumulate(alert.id.begin(), alert.id.end(), 0, [](int s, char c) { return s + c; });
  return sum % 3 == 0;
}

std::vector<std::string> groupedAlertIds(const DemoAlert& alert) {
  if (!hasGroupedAlerts(alert)) return {};
  // groupParentId and groupedAlertTime parse these suffixes again, so a change here must be made
  // in all three.
  return {alert.id + "-g1", alert.id + "-g2"};
}

std::optional<std::string> groupParentId(std::string_view id) {
  // Purely textual: "a2-g1" gives "a2" whether or not that alert exists, so the caller has to look
  // it up. The size test keeps a bare "-g1" from giving an empty parent.
  if (id.size() > 3 && (id.ends_with("-g1") || id.ends_with("-g2"))) return std::string(id.substr(0, id.size() - 3));
  return std::nullopt;
}

std::int64_t groupedAlertTime(const DemoAlert& parent, std::string_view id) {
  if (id.ends_with("-g1")) return parent.createdAt - 2 * kMinuteMicros;
  if (id.ends_with("-g2")) return parent.createdAt - kMinuteMicros;
  return parent.createdAt;
}

Json demoTwilioList(const DemoState& state, const DemoAlert& parent, std::string_view id) {
  const std::int64_t at = groupedAlertTime(parent, id);
  const std::string sid = "CA" + std::string(id);
  // The calls come from the organization's night call channel (by its label of the time of the call), so the
  // history's channel name opens that channel's editor.
  const std::string team = "Équipe de nuit";
  // Kept when the organization has no enabled channel of type 0.
  std::string channelId = "demo-channel-night";
  for (const auto& c : state.channels)
    if (c.organizationLabel == parent.organizationLabel && c.type == 0 && c.enabled) {
      channelId = c.oid;
      break;
    }
  // The steps of the call share one CallSid and differ in status, time and sequence number, which
  // is sent as text.
  auto step = [&](const char* status, std::int64_t offsetSeconds, int sequence) {
    return Json{{"CallSid", sid},
                {"Direction", "outbound-api"},
                {"CallStatus", status},
                {"Timestamp", rfc2822(at + offsetSeconds * 1'000'000)},
                {"SequenceNumber", std::to_string(sequence)},
                {"Called", "+32470000001"},
                {"ChannelLabel", team},
                {"ChannelId", channelId}};
  };
  // Entries are not in time order: the script at 2 seconds comes last, after the call's end at
  // 183, so the order has to be taken from the timestamps.
  Json list = Json::array();
  list.push_back(step("initiated", 5, 0));
  list.push_back(step("ringing", 5, 1));  // the same second as the step before
  list.push_back(step("in-progress", 50, 2));
  list.push_back(Json{{"data", step("completed", 183, 3)}});  // wrapped as the open API sends it
  list.push_back(step("completed", 183, 3));                  // a repeat: shown once
  list.push_back(Json{{"CallSid", "SM" + std::string(id)},
                      {"Direction", "outbound-api"},
                      {"CallStatus", "delivered"},
                      {"Timestamp", rfc2822(at + 8 * 1'000'000)},
                      {"SequenceNumber", "0"},
                      {"Called", "+32470000002"},
                      {"ChannelLabel", "SMS direction"}});
  list.push_back(Json{{"CallSid", "SM2" + std::string(id)},
                      {"Direction", "outbound-api"},
                      {"CallStatus", "undelivered"},
                      {"Timestamp", rfc2822(at + 9 * 1'000'000, true)},  // no valid month: shown raw
                      {"SequenceNumber", "0"},
                      {"Called", "+32470000003"},
                      {"ChannelLabel", "SMS direction"},
                      {"IsError", "true"},
                      {"Message", "Numéro injoignable"}});
  list.push_back(Json{{"CallSid", "SC" + std::string(id)},
                      {"Direction", "worker2sensor"},
                      {"CallStatus", "completed"},
                      {"Timestamp", rfc2822(at + 2 * 1'000'000)},
                      {"SequenceNumber", "0"},
                      {"ScriptName", "Lumière du couloir"}});
  return list;
}

Json demoAlertDetails(const DemoState& state, const DemoAlert& parent, std::string_view id) {
  const DemoRoomset* roomset = state.roomset(parent.roomsetOid);
  const auto found = state.rooms.find(parent.roomOid);
  // An unknown room or roomset gives an empty label instead of failing.
  const DemoRoom* room = found == state.rooms.end() ? nullptr : &found->second;
  Json details{{"id", std::string(id)},
               {"date", isoUtc(groupedAlertTime(parent, id))},
               {"type", parent.type},
               {"room", room ? room->label : std::string()},
               {"roomset", roomset ? roomset->label : std::string()},
               {"organizationLabel", parent.organizationLabel},
               {"validation", parent.trueAlert ? "true" : "false"},
               {"moderation", ""},
               {"hasvideo", true},
               {"detection", parent.type == 5 ? "fall" : "other"},
               {"twilioList", demoTwilioList(state, parent, id)}};
  // The handling members are absent, not empty, on an unhandled alert; a grouped alert repeats its
  // parent's handling.
  if (parent.handledAt) {
    details["takenInChargeAt"] = isoUtc(*parent.handledAt);
    details["handledBy"] = parent.handledBy;
    details["handledCode"] = 1;
  }
  return details;
}

void addCoreGroupedAlerts(Json& answer, DemoState& state) {
  auto data = answer.find("data");
  if (data == answer.end() || !data->is_object()) return;
  auto rows = data->find("alerts");
  if (rows == data->end() || !rows->is_array()) return;
  for (auto& row : *rows) {
    if (!row.is_object() || !row.contains("id") || !row["id"].is_string()) continue;
    const std::string id = row["id"].get<std::string>();
    const DemoAlert* alert = alertById(state, id);
    if (!alert || !hasGroupedAlerts(*alert)) continue;
    Json children = Json::array();
    for (const auto& childId : groupedAlertIds(*alert)) {
      // Room labels are copied from the row, empty if it has none, while the roomset oid and
      // organization come from the state.
      children.push_back(Json{{"id", childId},
                              {"type", alert->type},
                              {"date", isoUtc(groupedAlertTime(*alert, childId))},
                              {"video", "cap-" + childId},
                              {"hasVideo", true},
                              {"videoAvailable", true},
                              {"roomset", row.value("roomset", std::string())},
                              {"roomsetOid", alert->roomsetOid},
                              {"room", row.value("room", std::string())},
                              {"organizationLabel", alert->organizationLabel}});
    }
    // Replaces children the row already had, so running this again does not double them, but it
    // drops marks written into the old ones.
    row["children"] = std::move(children);
  }
}

}  // namespace tevra::demo
