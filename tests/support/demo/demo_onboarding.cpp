/*
 * Keeps the onboarding projects as JSON text, one per organization label. Seeding writes two of
 * them into the state, and a later PUT goes through storedOnboardingProject, which parses the
 * previous text, lays the client's keys over it and returns the new text. That function touches no
 * state, so its caller has to store the result under the same label. Both paths build history
 * entries and dates with the same helpers, so seeded and updated projects read alike.
 */
#include "tests/support/demo/demo_onboarding.h"

#include <stdexcept>

#include "base/json/json.h"
#include "tests/support/demo/demo_state.h"
#include "ulvi_common/data/network/wire/date_time.h"

namespace tevra::demo {
namespace {

using base::json::Json;

std::string demoIso(std::int64_t micros) { return ulvi::wire::formatDateTime(ulvi::wire::DateTime{micros, true}); }

// Subtracted from microsecond times below, so kMinute has to be in microseconds too.
constexpr std::int64_t kDay = 24 * 60 * kMinute;

Json demoHistoryEntry(const std::string& id, const char* from, const char* to, std::int64_t at, const std::string& by) {
  return Json{{"Id", id}, {"FromPhase", from}, {"ToPhase", to}, {"ChangedAt", demoIso(at)}, {"ChangedByUsername", by}};
}

}  // namespace

void seedOnboardingProjects(DemoState& state, std::int64_t now) {
  // Without this user in the state no "horizon" project is made, so the users have to be seeded
  // first. The lead's tasks are keyed by oid, the invited installer's by e-mail address.
  if (const DemoUser* lead = state.user("admin@horizon.demo.example")) {
    Json horizon = {
        {"OrganizationLabel", "horizon"},
        {"Phase", "Setup"},
        {"ConnectivityStrategy", "Wifi"},
        {"TechLeadUserIds", Json::array({lead->oid})},
        {"PendingTechLeadEmails", Json::array({"installateur@horizon.demo.example"})},
        {"TaskAssignments", Json{{lead->oid, Json::array({"users", "care_units", "connectivity_strategy",
                                                          "wifi_configurations", "notification_channels"})}}},
        {"PendingTaskAssignments", Json{{"installateur@horizon.demo.example",
                                         Json::array({"configured", "labelled", "moved_to_unit", "oriented"})}}},
        {"StartedAt", demoIso(now - 12 * kDay)},
        {"UpdatedAt", demoIso(now - 2 * kDay)},
        {"History", Json::array({demoHistoryEntry("hist-horizon-1", "Setup", "Setup", now - 12 * kDay,
                                                  "support@karvo.demo.example")})}};
    state.onboardingProjects["horizon"] = horizon.dump();
  }
  // The dates agree with each other: the last history entry, CompletedAt and UpdatedAt all fall 60
  // days back, and each entry starts from the phase where the one before ended.
  Json tilleuls = {{"OrganizationLabel", "tilleuls"},
                   {"Phase", "Live"},
                   {"ConnectivityStrategy", "Wifi"},
                   {"TechLeadUserIds", Json::array()},
                   {"PendingTechLeadEmails", Json::array()},
                   {"TaskAssignments", Json::object()},
                   {"PendingTaskAssignments", Json::object()},
                   {"StartedAt", demoIso(now - 120 * kDay)},
                   {"CompletedAt", demoIso(now - 60 * kDay)},
                   {"UpdatedAt", demoIso(now - 60 * kDay)},
                   {"History", Json::array({demoHistoryEntry("hist-tilleuls-1", "Setup", "Commissioning",
                                                             now - 90 * kDay, "support@karvo.demo.example"),
                                            demoHistoryEntry("hist-tilleuls-2", "Commissioning", "Live",
                                                             now - 60 * kDay, "support@karvo.demo.example")})}};
  state.onboardingProjects["tilleuls"] = tilleuls.dump();
}

std::string storedOnboardingProject(const std::string& label, const std::string& previous, const std::string& body,
                                    const std::string& changedBy, std::int64_t now) {
  // Parsing without exceptions turns malformed text into a discarded value, which is no object
  // either, so both cases end in the same throw.
  const Json in = Json::parse(body, nullptr, false);
  if (!in.is_object()) throw std::invalid_argument("the body is not a JSON object");
  Json out = previous.empty() ? Json::object() : Json::parse(previous, nullptr, false);
  if (!out.is_object()) out = Json::object();
  // Read before the client's keys are laid over it, since the history test below compares the old
  // phase with the new one.
  const std::string before = out.value("Phase", std::string());
  out["OrganizationLabel"] = label;
  // A key outside this table is dropped, and one the client leaves out keeps its stored value.
  const std::pair<const char*, const char*> keys[] = {{"phase", "Phase"},
                                                      {"connectivityStrategy", "ConnectivityStrategy"},
                                                      {"techLeadUserIds", "TechLeadUserIds"},
                                                      {"pendingTechLeadEmails", "PendingTechLeadEmails"},
                                                      {"taskAssignments", "TaskAssignments"},
                                                      {"pendingTaskAssignments", "PendingTaskAssignments"}};
  for (const auto& [camel, pascal] : keys)
    if (in.contains(camel)) out[pascal] = in[camel];
  // A body such as {"phase": 3} ends up in "Setup"; without this the get<std::string>() below
  // would throw.
  if (!out.contains("Phase") || !out["Phase"].is_string()) out["Phase"] = "Setup";
  if (previous.empty()) out["StartedAt"] = demoIso(now);
  out["UpdatedAt"] = demoIso(now);
  if (!out.contains("History") || !out["History"].is_array()) out["History"] = Json::array();
  const std::string after = out["Phase"].get<std::string>();
  // A new project gets an entry even when its phase is "Setup", which then reads Setup to Setup.
  // Sending the stored phase again adds none.
  if (previous.empty() || after != before) {
    // Numbered from the history's length: the seeded "horizon" has one entry, so its next is
    // "hist-horizon-2".
    const std::string id = "hist-" + label + "-" + std::to_string(out["History"].size() + 1);
    out["History"].push_back(
        demoHistoryEntry(id, before.empty() ? "Setup" : before.c_str(), after.c_str(), now, changedBy));
  }
  return out.dump();
}

}  // namespace tevra::demo
