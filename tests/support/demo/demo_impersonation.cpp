/*
 * Builds JSON answers about the demonstration's organizations and people from a DemoState that it
 * only reads. The figures are counted anew on each call, by scanning the rooms, users or alerts
 * for an organization's label, so they follow the state as the scenario changes it. Two of the
 * answers come in an envelope with status and data; the organization report is a bare list and the
 * deleted account a single object.
 */
#include "tests/support/demo/demo_impersonation.h"

#include <algorithm>
#include <vector>

#include "ulvi_common/constants/ulviconsts.h"

namespace tevra::demo {

namespace {

using base::json::Json;

// Gives an empty string for each way of having no phase: no project under the label, text that
// does not parse, or a "Phase" that is absent or no string. Parsing without exceptions keeps one
// bad project from failing the whole report.
std::string phaseOf(const DemoState& state, const std::string& label) {
  const auto it = state.onboardingProjects.find(label);
  if (it == state.onboardingProjects.end()) return {};
  const Json project = Json::parse(it->second, nullptr, false);
  if (!project.is_object() || !project.contains("Phase") || !project["Phase"].is_string()) return {};
  return project["Phase"].get<std::string>();
}

// A room "online" unless the fixture has it offline.
bool online(const DemoRoom& room) { return room.condition != Condition::offline; }

}  // namespace

Json adminOrganizationsReport(const DemoState& state) {
  Json out = Json::array();
  for (const auto& o : state.organizations) {
    std::int64_t sensors = 0, onlineSensors = 0;
    for (const auto& [oid, room] : state.rooms) {
      // Rooms stand for sensors here, one each, and an offline room still counts in the total.
      if (room.organizationLabel != o.label) continue;
      ++sensors;
      if (online(room)) ++onlineSensors;
    }
    Json entry{{"label", o.label},
               {"displayName", o.displayName},
               {"source", o.home == Home::openapi ? "openapi" : "ulvicore"},
               {"sensorCount", sensors},
               {"onlineSensorCount", onlineSensors},
               {"erpPartnerType", o.maker ? "internal" : "customer"},
               {"hasOdooTicketing", o.label == "tilleuls"}};
    const std::string phase = phaseOf(state, o.label);
    // The key is always present, with null when there is no phase, so a reader never meets an
    // empty string.
    entry["onboardingPhase"] = phase.empty() ? Json() : Json(phase);
    out.push_back(std::move(entry));
  }
  return out;
}

Json adminEntitiesUsers(const DemoState& state, const std::string& organizationLabel, std::size_t take) {
  // Pointers into state.users, which must not change while this runs; sorting them copies no user.
  std::vector<const DemoUser*> people;
  for (const auto& u : state.users)
    if (u.organizationLabel == organizationLabel && !u.notificationUser) people.push_back(&u);
  std::sort(people.begin(), people.end(),
            [](const DemoUser* a, const DemoUser* b) { return a->username < b->username; });
  Json entities = Json::array();
  // Sorted before it is cut, so the first `take` names are the same whatever the fixture's order.
  // A `take` beyond the end gives everyone.
  for (std::size_t i = 0; i < people.size() && i < take; ++i) {
    const DemoUser& u = *people[i];
    // A role without a name in ROLES gives an empty roleName, and the person stays listed.
    const auto role = ulvi::ROLES.keyOf(u.role);
    entities.push_back(Json{{"id", u.oid},
                            {"username", u.username},
                            {"email", u.username},
                            {"firstName", u.firstName},
                            {"lastName", u.lastName},
                            {"userRoles", Json::array({Json{{"userId", u.oid},
                                                            {"roleName", role ? std::string(*role) : std::string()},
                                                            {"organizationLabel", u.organizationLabel}}})}});
  }
  // Counted before the cut: with 5 people and a take of 2, two entities come with a totalCount of
  // 5.
  const auto total = static_cast<std::int64_t>(people.size());
  return Json{{"status", 200}, {"data", {{"entities", entities}, {"totalCount", total}, {"skip", 0}, {"take", take}}}};
}

Json organizationsWithStats(const DemoState& state, std::int64_t since) {
  Json data = Json::array();
  for (const auto& o : state.organizations) {
    std::int64_t falls = 0, exits = 0, ltm = 0, nbr = 0, total = 0, rooms = 0;
    for (const auto& a : state.alerts) {
      // `since` is in the unit of createdAt, and an alert raised exactly then counts.
      if (a.organizationLabel != o.label || a.createdAt < since) continue;
      ++total;
      // Types without a counter of their own add to the total only, so totalAlerts can exceed the
      // sum of the four: types 5, 5 and 4 with one other give 2 falls, 1 exit and a total of 4.
      if (a.type == 5) ++falls;
      if (a.type == 4) ++exits;
      if (a.type == 7) ++ltm;
      if (a.type == 11) ++nbr;
    }
    // Counted whatever `since` is, unlike the alerts; an organization without recent alerts keeps
    // its roomCount and has isActive false.
    for (const auto& [oid, room] : state.rooms)
      if (room.organizationLabel == o.label) ++rooms;
    data.push_back(Json{{"organizationLabel", o.label},
                        {"erpCustomerName", o.displayName},
                        {"fallCount", falls},
                        {"bedexitCount", exits},
                        {"ltmCount", ltm},
                        {"nbrCount", nbr},
                        {"totalAlerts", total},
                        {"roomCount", rooms},
                        {"isActive", total > 0}});
  }
  return Json{{"status", 200}, {"data", data}};
}

// Made from the label alone, so repeated calls give the same oid, "user-deleted-tilleuls" for
// "tilleuls". The deletion mark is in the username only, and the email stays plain.
Json deletedOpenapiUser(const std::string& organizationLabel) {
  return Json{{"oid", "user-deleted-" + organizationLabel},
              {"username", "%$%DELETED_ancien@" + organizationLabel + ".demo.example"},
              {"email", "ancien@" + organizationLabel + ".demo.example"},
              {"firstName", "Ancien"},
              {"lastName", "Compte"},
              {"organizationLabel", organizationLabel},
              {"role", 2}};
}

}  // namespace tevra::demo
