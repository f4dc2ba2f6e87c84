/*
 * Turns a FleetStore, its rooms and roomsets and a missing-translation report into rows, tones and
 * strings, so that the widgets only have to lay them out. Nothing is cached or changed here: each
 * function computes its result from its arguments and returns it by value or as a view of a string
 * literal. Absent values are replaced by fallback texts or left out, so callers need no null
 * handling of their own. The title, line and badge functions supply the texts of the data tree's
 * nodes.
 */
#include "ulvi_common/services/debug_overlay/store/stores_tab_model.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>

#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"

namespace ulvi::debug_overlay {

namespace {

// Plain substring search, not whole words: "ready" is also found inside "already". The parts must
// be lower case, because stateTone lowers only the name.
bool containsAny(const std::string& s, std::initializer_list<std::string_view> parts) {
  return std::any_of(parts.begin(), parts.end(), [&](std::string_view p) { return s.find(p) != std::string::npos; });
}

}  // namespace

Tone stateTone(std::string_view stateName) {
  std::string s(stateName);
  // The lambda takes unsigned char because std::tolower has undefined behaviour for negative
  // values, which a plain char can hold for non-ASCII bytes.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // Must come before the next test: "inactive" contains "active" and would otherwise turn out as
  // success.
  if (containsAny(s, {"inactive"})) return Tone::error;
  if (containsAny(s, {"active", "ready", "nothing"})) return Tone::success;
  if (containsAny(s, {"offline", "disabled"})) return Tone::error;
  if (containsAny(s, {"pending", "waiting", "setup"})) return Tone::warning;
  // The order of the tests also decides mixed names: "setup failed" already matched "setup" above
  // and gets warning, not error.
  if (containsAny(s, {"error", "failed", "fall"})) return Tone::error;
  if (containsAny(s, {"maintenance", "handling", "locked", "walking", "sitting", "sleeping"})) return Tone::info;
  // Names without a matching part end here, for example "bed_exit", "bedEdge" or "no_admission".
  return Tone::muted;
}

// The switch has no default, so a compiler that warns about unhandled enumerators can point at one
// added later. The views refer to literals and stay valid for the whole run.
std::string_view frontIconName(FrontIcon icon) {
  switch (icon) {
    case FrontIcon::nothing:
      return "nothing";
    case FrontIcon::walking:
      return "walking";
    case FrontIcon::sitting:
      return "sitting";
    case FrontIcon::agitateInBed:
      return "agitateInBed";
    case FrontIcon::multiplePeople:
      return "multiplePeople";
    case FrontIcon::sleeping:
      return "sleeping";
    case FrontIcon::bedEdge:
      return "bedEdge";
    case FrontIcon::setup:
      return "setup";
    case FrontIcon::ready:
      return "ready";
    case FrontIcon::locked:
      return "locked";
    case FrontIcon::handling:
      return "handling";
    case FrontIcon::offline:
      return "offline";
    case FrontIcon::no_admission:
      return "no_admission";
    case FrontIcon::disabled:
      return "disabled";
    case FrontIcon::fall:
      return "fall";
    case FrontIcon::bed_exit:
      return "bed_exit";
    case FrontIcon::ltm:
      return "ltm";
    case FrontIcon::nbr:
      break;
  }
  return "nbr";
}

InfoRows storeStateRows(const FleetStore& store) {
  const auto org = store.currentOrganization();
  const auto roomsets = org ? org->roomSets() : nullptr;
  return {
      {"Organizations", std::to_string(store.organizationList().size())},
      {"Current Organization", org ? org->organizationLabel() : "None"},
      {"Hosting API Type", org ? std::string(toString(org->apiInstanceType())) : "??"},
      {"Hosting API url", org ? org->apiInstanceUrl().value_or("null") : "null"},
      {"Roomsets", std::to_string(roomsets ? roomsets->size() : 0)},
      {"Rooms", std::to_string(org ? org->rooms().size() : 0)},
      {"SP Loading", store.sp_loading() ? "true" : "false"},
      {"SP Count", std::to_string(store.sp_count())},
      {"SP Max", std::to_string(store.sp_max())},
      {"SP Delay", std::to_string(store.sp_delay()) + "ms"},
  };
}

std::string roomsetTreeTitle(const ObservableRoomset& roomset) {
  // Only the presence of the label is tested, so a label that is set but empty is still used as
  // the title.
  if (const auto label = roomset.label()) return *label;
  return roomset.oid().empty() ? "Unknown" : roomset.oid();
}

std::string roomTreeTitle(const ObservableRoom& room) {
  // The braced list calls all three getters before the loop starts, and the first one that holds a
  // value wins. With no label, room oid "r7" and oid "x", the title is "r7".
  for (const auto& v : {room.label(), room.roomOid(), room.oid()})
    if (v) return *v;
  return "Unknown";
}

std::vector<std::string> roomTreeLines(const ObservableRoom& room) {
  std::vector<std::string> lines;
  if (const auto v = room.serial()) lines.push_back("📱 Serial: " + *v);
  if (const auto v = room.hostname()) lines.push_back("💻 Hostname: " + *v);
  if (const auto v = room.roomOid()) lines.push_back("🆔 Room OID: " + *v);
  if (const auto v = room.oid()) lines.push_back("🆔 OID: " + *v);
  return lines;
}

std::string sourceBadge(std::size_t roomsets, std::size_t refs, std::size_t total) {
  return std::to_string(roomsets) + " roomsets (refs: " + std::to_string(refs) + ", total: " + std::to_string(total) +
         ")";
}

std::string roomsetBadge(std::size_t rooms, std::string_view sourceUrl) {
  return std::to_string(rooms) + " rooms (source: " + std::string(sourceUrl) + ")";
}

std::string translationReportTitle(std::size_t missing) {
  return "🚨 Rapport des clés manquantes (" + std::to_string(missing) + ")";
}

std::vector<MissingKeyLines> translationReportLines(const KarvoLocalizationService::MissingKeysStats& stats) {
  std::vector<MissingKeyLines> out;
  for (const auto& key : stats.missingKeys) {
    MissingKeyLines lines{"❌ \"" + key + "\"", {}};
    // The lookup uses find because the stats are const and a key may have no recorded location;
    // such a key still gets an entry, with an empty places list.
    if (const auto it = stats.locations.find(key); it != stats.locations.end())
      for (const auto& place : it->second) lines.places.push_back("📍 " + place);
    out.push_back(std::move(lines));
  }
  return out;
}

}  // namespace ulvi::debug_overlay
