/*
 * Turns loosely shaped JSON into an onboarding project value and writes that value back out,
 * either as a PUT body or as the wire record. Reading goes through small helpers that accept a
 * null pointer, so a key lookup can be passed straight on and a missing key ends in the field's
 * fallback. Both writers share one conversion for the assignment maps, so they drop the same
 * entries. The phase names and the enum order are relied on in several places here, so a new phase
 * or strategy has to be added to the readers, the name functions and the lookup tables together.
 */
#include "tevra/presentation/features/admin/sotra/onboarding/onboarding_project.h"

#include <chrono>
#include <ctime>
#include <initializer_list>
#include <utility>

#include "base/json/json.h"
#include "base/sys/clock.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/onboarding_project.h"

namespace tevra::admin::sotra {
namespace {

using base::json::Json;

// The first candidate key present with a non-null value.
const Json* onboardingKeyCi(const Json& map, std::initializer_list<const char*> keys) {
  // Spellings are compared exactly, in the order given, and a null under the first one does not
  // stop the search: {"Phase": null, "phase": 2} yields the 2. The returned pointer refers into
  // `map`, so it must not outlive it.
  if (!map.is_object()) return nullptr;
  for (const char* key : keys) {
    auto it = map.find(key);
    if (it != map.end() && !it->is_null()) return &*it;
  }
  return nullptr;
}

// A value's text form: strings as they are, anything else as its JSON text (a number 7 reads "7").
std::string onboardingTextOf(const Json& value) { return value.is_string() ? value.get<std::string>() : value.dump(); }

std::string onboardingTrim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n\f\v");
  // Blank text has to leave here, because substr would throw with npos as its start.
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n\f\v");
  return text.substr(first, last - first + 1);
}

// Takes the number or the exact, case-sensitive name; whatever else arrives becomes setup. So 2
// and "Live" give live, while 9, "live" and the string "2" give setup.
OnboardingPhase phaseFrom(const Json* value) {
  if (!value) return OnboardingPhase::setup;
  if (value->is_number_integer()) {
    switch (value->get<std::int64_t>()) {
      case 1:
        return OnboardingPhase::commissioning;
      case 2:
        return OnboardingPhase::live;
      case 3:
        return OnboardingPhase::archived;
      default:
        return OnboardingPhase::setup;
    }
  }
  if (value->is_string()) {
    const auto& text = value->get_ref<const std::string&>();
    if (text == "Commissioning") return OnboardingPhase::commissioning;
    if (text == "Live") return OnboardingPhase::live;
    if (text == "Archived") return OnboardingPhase::archived;
  }
  return OnboardingPhase::setup;
}

// Unlike the phase, an unknown value gives no strategy instead of the first one, so 0 means wifi
// but 7 means none.
std::optional<ConnectivityStrategy> strategyFrom(const Json* value) {
  if (!value) return std::nullopt;
  if (value->is_number_integer()) {
    switch (value->get<std::int64_t>()) {
      case 0:
        return ConnectivityStrategy::wifi;
      case 1:
        return ConnectivityStrategy::ethernet;
      case 2:
        return ConnectivityStrategy::advanced;
      default:
        return std::nullopt;
    }
  }
  if (value->is_string()) {
    const auto& text = value->get_ref<const std::string&>();
    if (text == "Wifi") return ConnectivityStrategy::wifi;
    if (text == "Ethernet") return ConnectivityStrategy::ethernet;
    if (text == "Advanced") return ConnectivityStrategy::advanced;
  }
  return std::nullopt;
}

// Keeps order and duplicates and does not trim; [7, "a"] becomes "7", "a". A value that is not an
// array gives an empty list.
std::vector<std::string> textListFrom(const Json* value) {
  std::vector<std::string> out;
  if (value && value->is_array())
    for (const auto& element : *value) out.push_back(onboardingTextOf(element));
  return out;
}

TaskAssignments assignmentsFrom(const Json* value) {
  TaskAssignments out;
  if (!value || !value->is_object()) return out;
  for (const auto& [rawKey, codes] : value->items()) {
    const std::string key = onboardingTrim(rawKey);
    // One malformed entry is skipped without losing the others.
    if (key.empty() || !codes.is_array()) continue;
    std::set<std::string> set;
    for (const auto& code : codes) {
      if (code.is_null()) continue;
      std::string text = onboardingTrim(onboardingTextOf(code));
      if (!text.empty()) set.insert(std::move(text));
    }
    // Inserts instead of assigning because two raw keys can trim to the same one: {"u1": ["A"], "
    // u1 ": ["B"]} ends as u1 with A and B. A key left without codes is never created.
    if (!set.empty()) out[key].insert(set.begin(), set.end());
  }
  return out;
}

// Whatever is returned is marked as UTC, so the instants can be compared with each other; absent
// or unparseable input gives none.
std::optional<ulvi::wire::DateTime> instantFrom(const Json* value) {
  if (!value) return std::nullopt;
  auto parsed = ulvi::wire::parseDateTime(onboardingTextOf(*value));
  if (!parsed) return std::nullopt;
  if (!parsed->utc) {
    // A time without a zone is on the local wall clock; keep instants throughout.
    const auto civil = ulvi::wire::civilTimeOf(*parsed);
    std::tm tm{};
    // std::tm counts years from 1900 and months from 0, so March 2024 is stored as 124 and 2.
    tm.tm_year = static_cast<int>(civil.year - 1900);
    tm.tm_mon = civil.month - 1;
    tm.tm_mday = civil.day;
    tm.tm_hour = civil.hour;
    tm.tm_min = civil.minute;
    tm.tm_sec = civil.second;
    // A negative value lets mktime work out whether daylight saving applies on that date; 0 would
    // force standard time and shift summer times.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    // mktime yields whole seconds, so the fraction is added back after scaling: t seconds and
    // 250000 micros give t * 1000000 + 250000.
    return ulvi::wire::DateTime{static_cast<std::int64_t>(t) * 1'000'000 + civil.micro, true};
  }
  return parsed;
}

Json assignmentsToJson(const TaskAssignments& map) {
  Json out = Json::object();
  for (const auto& [key, codes] : map) {
    // Blank keys and empty sets are left out, matching what the reader drops. Other keys are
    // written as they stand, untrimmed.
    if (onboardingTrim(key).empty() || codes.empty()) continue;
    Json list = Json::array();
    for (const auto& code : codes) list.push_back(code);
    out[key] = std::move(list);
  }
  return out;
}

std::int64_t clockMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(base::sys::Clock::current().now().time_since_epoch())
      .count();
}

}  // namespace

// The names must stay equal to those phaseFrom compares with, or a written phase would be read
// back as setup.
const char* wireName(OnboardingPhase phase) {
  switch (phase) {
    case OnboardingPhase::commissioning:
      return "Commissioning";
    case OnboardingPhase::live:
      return "Live";
    case OnboardingPhase::archived:
      return "Archived";
    case OnboardingPhase::setup:
      break;
  }
  return "Setup";
}

const char* wireName(ConnectivityStrategy strategy) {
  switch (strategy) {
    case ConnectivityStrategy::ethernet:
      return "Ethernet";
    case ConnectivityStrategy::advanced:
      return "Advanced";
    case ConnectivityStrategy::wifi:
      break;
  }
  return "Wifi";
}

std::string toString(OnboardingPhase phase) {
  static const char* kNames[] = {"setup", "commissioning", "live", "archived"};
  // Indexed by the enumerator's value, so the names must follow the declaration order of
  // OnboardingPhase.
  return std::string("OnboardingPhase.") + kNames[static_cast<int>(phase)];
}

OnboardingPhaseHistoryEntry OnboardingPhaseHistoryEntry::fromJson(const Json& json, std::int64_t nowMicros) {
  OnboardingPhaseHistoryEntry out;
  if (const Json* id = onboardingKeyCi(json, {"Id", "id"})) out.id = onboardingTextOf(*id);
  out.toPhase = phaseFrom(onboardingKeyCi(json, {"ToPhase", "toPhase"}));
  // The entry's time is not optional, so the caller's instant fills the gap.
  out.changedAt =
      instantFrom(onboardingKeyCi(json, {"ChangedAt", "changedAt"})).value_or(ulvi::wire::DateTime{nowMicros, true});
  if (const Json* by = onboardingKeyCi(json, {"ChangedByUsername", "changedByUsername"}))
    out.changedByUsername = onboardingTextOf(*by);
  return out;
}

OnboardingProject OnboardingProject::fromJson(const Json& json, std::optional<std::int64_t> nowMicros) {
  OnboardingProject out;
  if (!json.is_object()) return out;
  if (const Json* label = onboardingKeyCi(json, {"OrganizationLabel", "organizationLabel"}))
    out.organizationLabel = onboardingTextOf(*label);
  out.phase = phaseFrom(onboardingKeyCi(json, {"Phase", "phase"}));
  out.connectivityStrategy = strategyFrom(onboardingKeyCi(json, {"ConnectivityStrategy", "connectivityStrategy"}));
  out.techLeadUserIds = textListFrom(onboardingKeyCi(json, {"TechLeadUserIds", "techLeadUserIds"}));
  out.pendingTechLeadEmails = textListFrom(onboardingKeyCi(json, {"PendingTechLeadEmails", "pendingTechLeadEmails"}));
  out.taskAssignments = assignmentsFrom(onboardingKeyCi(json, {"TaskAssignments", "taskAssignments"}));
  out.pendingTaskAssignments =
      assignmentsFrom(onboardingKeyCi(json, {"PendingTaskAssignments", "pendingTaskAssignments"}));
  out.startedAt = instantFrom(onboardingKeyCi(json, {"StartedAt", "startedAt"}));
  out.completedAt = instantFrom(onboardingKeyCi(json, {"CompletedAt", "completedAt"}));
  out.updatedAt = instantFrom(onboardingKeyCi(json, {"UpdatedAt", "updatedAt"}));
  if (const Json* history = onboardingKeyCi(json, {"History", "history"}); history && history->is_array()) {
    // Read once, before the loop, so that all entries lacking a time get the same instant.
    const std::int64_t now = nowMicros ? *nowMicros : clockMicros();
    // Entries that are not objects are skipped; the rest keep their order, which
    // lastTransitionToCurrentPhase depends on.
    for (const auto& entry : *history)
      if (entry.is_object()) out.history.push_back(OnboardingPhaseHistoryEntry::fromJson(entry, now));
  }
  return out;
}

OnboardingProject OnboardingProject::defaultFor(std::string organizationLabel) {
  OnboardingProject out;
  out.organizationLabel = std::move(organizationLabel);
  return out;
}

Json OnboardingProject::toPutBody() const {
  Json body = Json::object();
  body["phase"] = wireName(phase);
  // The key is written even without a strategy, as an explicit null.
  body["connectivityStrategy"] = connectivityStrategy ? Json(wireName(*connectivityStrategy)) : Json(nullptr);
  body["techLeadUserIds"] = techLeadUserIds;
  body["pendingTechLeadEmails"] = pendingTechLeadEmails;
  body["taskAssignments"] = assignmentsToJson(taskAssignments);
  body["pendingTaskAssignments"] = assignmentsToJson(pendingTaskAssignments);
  return body;
}

ulvicore::OnboardingProjectDto OnboardingProject::toDto() const {
  ulvicore::OnboardingProjectDto dto;
  dto.organizationLabel = organizationLabel;
  // Both tables in this method are indexed by the local enum's value and must list the wire values
  // in its declaration order.
  static const ulvicore::OnboardingPhase kPhases[] = {
      ulvicore::OnboardingPhase::setup, ulvicore::OnboardingPhase::commissioning, ulvicore::OnboardingPhase::live,
      ulvicore::OnboardingPhase::archived};
  dto.phase = kPhases[static_cast<int>(phase)];
  if (connectivityStrategy) {
    static const ulvicore::OnboardingConnectivityStrategy kStrategies[] = {
        ulvicore::OnboardingConnectivityStrategy::wifi, ulvicore::OnboardingConnectivityStrategy::ethernet,
        ulvicore::OnboardingConnectivityStrategy::advanced};
    dto.connectivityStrategy = kStrategies[static_cast<int>(*connectivityStrategy)];
  }
  dto.techLeadUserIds = techLeadUserIds;
  dto.pendingTechLeadEmails = pendingTechLeadEmails;
  dto.taskAssignments = ulvi::wire::JsonObject(assignmentsToJson(taskAssignments));
  dto.pendingTaskAssignments = ulvi::wire::JsonObject(assignmentsToJson(pendingTaskAssignments));
  dto.startedAt = startedAt;
  dto.completedAt = completedAt;
  dto.updatedAt = updatedAt;
  // Derived from the history; when no entry entered the current phase, the record's field is left
  // untouched.
  if (auto last = lastTransitionToCurrentPhase()) dto.lastTransitionAt = last->changedAt;
  return dto;
}

// An absent change means "keep", so emptying an optional field needs its own flag, and that flag
// wins over a value given alongside it. A list or map that is present but empty does replace the
// old one.
OnboardingProject OnboardingProject::copyWith(const Changes& c) const {
  OnboardingProject out = *this;
  if (c.phase) out.phase = *c.phase;
  if (c.clearConnectivity)
    out.connectivityStrategy.reset();
  else if (c.connectivityStrategy)
    out.connectivityStrategy = c.connectivityStrategy;
  if (c.techLeadUserIds) out.techLeadUserIds = *c.techLeadUserIds;
  if (c.pendingTechLeadEmails) out.pendingTechLeadEmails = *c.pendingTechLeadEmails;
  if (c.taskAssignments) out.taskAssignments = *c.taskAssignments;
  if (c.pendingTaskAssignments) out.pendingTaskAssignments = *c.pendingTaskAssignments;
  if (c.clearCompletedAt)
    out.completedAt.reset();
  else if (c.completedAt)
    out.completedAt = c.completedAt;
  return out;
}

// Searches from the front and returns a copy: in phase live, a history of setup, live A, live B
// gives A. With no match, as for an empty history, there is none.
std::optional<OnboardingPhaseHistoryEntry> OnboardingProject::lastTransitionToCurrentPhase() const {
  for (const auto& entry : history)
    if (entry.toPhase == phase) return entry;
  return std::nullopt;
}

}  // namespace tevra::admin::sotra
