/*
 * Orders and filters organizations from plain key records and formats the figures and texts shown
 * for them. orderedIndexes is the entry point for the list: it sorts the keys with sortsBefore,
 * drops those passesFilter rejects and hands back their fleet indexes. For tiles, roomsetsOnline
 * copies the observable records into plain facts, from which tileFigures computes the counts. The
 * functions share no state, so their results follow from their arguments, apart from the
 * observables roomsetsOnline reads.
 */
#include "ulvi_common/presentation/features/organization/store/organization_order.h"

#include <glib.h>

#include <algorithm>
#include <cmath>

#include "base/rx/observable_list.h"
#include "ulvi_common/api/syncer/fetcher/alert/statistics_repository.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/utils/source_keys.h"

namespace ulvi::organization {

namespace {

// Indexed by the numeric value of SortType, so the names must stay in the enum's order and a new
// sort needs both of its entries here.
constexpr const char* kSortNames[] = {"recent",      "recentDesc",      "alphabetical", "alphabeticalDesc",
                                      "sensorCount", "sensorCountDesc", "sensorRatio",  "sensorRatioDesc",
                                      "alertCount",  "alertCountDesc",  "eventCount",   "eventCountDesc"};

// A roomset without a label is not stock.
bool isStockLabel(const std::optional<std::string>& label) { return label && label->starts_with("_"); }

// Ascending comparison of two values, reversed on request.
template <class T>
int compareValues(const T& a, const T& b) {
  // Needs nothing but operator< of the type; 0 means that neither value is less.
  if (a < b) return -1;
  if (b < a) return 1;
  return 0;
}

}  // namespace

// Base values are even and their reversed forms are the next odd number, so clearing the lowest
// bit finds the base: sensorCountDesc is 5, and 5 & ~1 is 4, sensorCount. An enum value inserted
// without its pair would break this.
SortType baseOf(SortType sort) { return static_cast<SortType>(static_cast<int>(sort) & ~1); }
bool isReversed(SortType sort) { return (static_cast<int>(sort) & 1) != 0; }
std::string sortTypeName(SortType sort) { return std::string("SortType.") + kSortNames[static_cast<int>(sort)]; }

// With recent current, a tap on recent gives recentDesc and a second tap gives recent again; with
// alphabetical current, a tap on recent starts at recent.
SortType toggledSort(SortType current, SortType tapped) {
  const SortType base = baseOf(tapped);
  if (current == base) return static_cast<SortType>(static_cast<int>(base) + 1);
  return base;
}

double OrganizationKey::sensorRatio() const {
  // 12 sensors in 5 visible roomsets give 2.4; without visible roomsets the ratio is 0, which
  // avoids the division by zero.
  return visibleRoomsets > 0 ? static_cast<double>(totalSensors) / static_cast<double>(visibleRoomsets) : 0.0;
}

bool sortsBefore(const OrganizationKey& a, const OrganizationKey& b, SortType sort) {
  const bool aSensors = a.totalSensors > 0;
  const bool bSensors = b.totalSensors > 0;
  // Decided before the direction is looked at, so reversing the sort does not bring organizations
  // without sensors to the top.
  if (aSensors != bSensors) return aSensors;
  int c = 0;
  switch (baseOf(sort)) {
    case SortType::recent: {
      // Most recent first; never opened after every opened one (reversed: oldest first, never opened first).
      if (a.lastOpened && b.lastOpened) {
        // The arguments are swapped so that the larger, newer time gives a negative result and
        // comes first.
        c = compareValues(*b.lastOpened, *a.lastOpened);
      } else if (a.lastOpened != b.lastOpened) {
        c = a.lastOpened ? -1 : 1;
      }
      break;
    }
    case SortType::alphabetical:
      c = compareValues(a.sortName, b.sortName);
      break;
    case SortType::sensorCount:
      c = compareValues(a.totalSensors, b.totalSensors);
      break;
    case SortType::sensorRatio:
      c = compareValues(a.sensorRatio(), b.sensorRatio());
      break;
    case SortType::alertCount:
      c = compareValues(a.totalAlerts, b.totalAlerts);
      break;
    case SortType::eventCount:
      c = compareValues(a.eventCount, b.eventCount);
      break;
    default:
      break;
  }
  // The reversed order tests c > 0 rather than negating c < 0. Ties then give false in both
  // directions, as std::stable_sort requires; a negation would claim that two equal keys each come
  // before the other.
  return isReversed(sort) ? c > 0 : c < 0;
}

bool hasPhase(const OrganizationKey& key, PhaseFilter phase) {
  if (phase != PhaseFilter::none) return key.phase == phase;
  // Having no phase is not enough for the none filter: the organization must also be migrated and
  // have broker ERP data or the core source. One that fails this matches no phase filter at all.
  return !key.phase && key.migrated && (key.brokerErp || key.ulvicoreSource);
}

std::string lowerText(const std::string& text) {
  // GLib returns a newly allocated string, which is copied and then released with g_free. The
  // lower-casing covers UTF-8 letters beyond ASCII.
  gchar* down = g_utf8_strdown(text.c_str(), static_cast<gssize>(text.size()));
  std::string out = down ? down : "";
  g_free(down);
  return out;
}

bool passesFilter(const OrganizationKey& key, const std::string& query, const std::set<PhaseFilter>& phases,
                  bool previewMode) {
  // An empty query passes; otherwise the text may stand anywhere in the label or the customer
  // name.
  if (!query.empty()) {
    const std::string q = lowerText(query);
    if (lowerText(key.label).find(q) == std::string::npos &&
        lowerText(key.customerName.value_or("")).find(q) == std::string::npos)
      return false;
  }
  // Selected phases are alternatives, so matching one is enough, and an empty set means no phase
  // filter. The text, phase and preview conditions must all hold.
  if (!phases.empty() && std::none_of(phases.begin(), phases.end(), [&](PhaseFilter p) { return hasPhase(key, p); }))
    return false;
  if (previewMode && !key.brokerErp) return false;
  return true;
}

// The keys are taken by value because they are sorted in place. Each carries its fleetIndex, so
// the result can say {2, 0} and the caller can look up positions 2 and 0 in its own unsorted list.
std::vector<std::size_t> orderedIndexes(std::vector<OrganizationKey> keys, SortType sort, const std::string& query,
                                        const std::set<PhaseFilter>& phases, bool previewMode) {
  std::stable_sort(keys.begin(), keys.end(),
                   [sort](const OrganizationKey& a, const OrganizationKey& b) { return sortsBefore(a, b, sort); });
  std::vector<std::size_t> out;
  for (const auto& key : keys)
    if (passesFilter(key, query, phases, previewMode)) out.push_back(key.fleetIndex);
  return out;
}

TileFigures tileFigures(const std::vector<RoomsetOnline>& roomsets) {
  TileFigures f;
  for (const auto& roomset : roomsets) {
    const auto count = static_cast<std::int64_t>(roomset.rooms.size());
    // Rooms in stock count towards stockSensors alone and leave the roomset count, the ratio and
    // the online percentage untouched.
    if (isStockLabel(roomset.label)) {
      f.stockSensors += count;
      continue;
    }
    ++f.visibleRoomsets;
    f.totalSensors += count;
    // An unknown state and -1 count as not online; other values, 0 included, count as online.
    for (const auto& online : roomset.rooms)
      if (online && *online != -1) ++f.onlineSensors;
  }
  // 2 online of 3 sensors is 66.67 and is shown as 67. Without sensors the percentage stays unset,
  // which also avoids dividing by zero.
  if (f.totalSensors > 0)
    f.onlinePercent = static_cast<std::int64_t>(
        std::llround(100.0 * static_cast<double>(f.onlineSensors) / static_cast<double>(f.totalSensors)));
  return f;
}

std::vector<RoomsetOnline> roomsetsOnline(const ObservableOrganization& organization) {
  std::vector<RoomsetOnline> out;
  for (const auto& roomset : organization.dtoRoomsets()) {
    if (!roomset) continue;
    RoomsetOnline facts;
    facts.label = roomset->label();
    // A null room is kept as an unknown state, so it still counts as a sensor in tileFigures,
    // while a null roomset is skipped entirely.
    if (const auto rooms = roomset->rooms())
      for (const auto& room : *rooms) facts.rooms.push_back(room ? room->isOnline() : std::nullopt);
    out.push_back(std::move(facts));
  }
  return out;
}

std::string formatInstanceUrl(const std::string& url, const SourceKeys& keys) {
  GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
  // Text that does not parse or has no host is returned unchanged. A parsed address without a host
  // still has to be released.
  if (!uri || !g_uri_get_host(uri)) {
    if (uri) g_uri_unref(uri);
    return url;
  }
  // Copied into strings before the unref, since the getters return pointers owned by the GUri.
  const std::string scheme = g_uri_get_scheme(uri) ? g_uri_get_scheme(uri) : "";
  const std::string host = g_uri_get_host(uri);
  int port = g_uri_get_port(uri);
  g_uri_unref(uri);
  // GLib reports a missing port as -1. The scheme's usual port is filled in, and an unknown scheme
  // stays at -1, which leaves the port out below.
  if (port < 0) port = scheme == "https" ? 443 : scheme == "http" ? 80 : -1;
  // The whole text must equal the configured address, so a differing trailing slash already leads
  // to the general form. The first match wins if two keys hold the same address.
  if (keys.broker && url == *keys.broker) return "UlviCore (" + host + ")";
  if (keys.logistic && url == *keys.logistic) return "UlviCore Logistic (" + host + ")";
  if (keys.openapi && url == *keys.openapi) return "OpenAPI (" + host + ")";
  std::string out = scheme + "://" + host;
  if (port >= 0 && port != 80 && port != 443) out += ":" + std::to_string(port);
  return out;
}

std::string relativeTime(std::int64_t nowMicros, std::int64_t thenMicros) {
  // Divisions drop the remainder: 3599 seconds are "59m ago" and 3600 are "1h ago". A time in the
  // future gives a negative number and so reads "just now".
  const std::int64_t seconds = (nowMicros - thenMicros) / 1'000'000;
  if (seconds < 60) return "just now";
  const std::int64_t minutes = seconds / 60;
  if (minutes < 60) return std::to_string(minutes) + "m ago";
  const std::int64_t hours = minutes / 60;
  if (hours < 24) return std::to_string(hours) + "h ago";
  const std::int64_t days = hours / 24;
  if (days < 7) return std::to_string(days) + "d ago";
  // Tested before the weeks: 29 days are "4w ago", 30 days are "1mo ago". Months are blocks of 30
  // days and do not turn into years, so 400 days are "13mo ago".
  if (days > 29) return std::to_string(days / 30) + "mo ago";
  return std::to_string(days / 7) + "w ago";
}

// Roles 7 and 9 have no short form and appear as their number, like unknown roles.
std::string roleLabelShort(std::int64_t role) {
  switch (role) {
    case 0:
      return "kiosk";
    case 1:
      return "cor";
    case 2:
      return "nurse";
    case 3:
      return "doctor";
    case 4:
      return "admin";
    case 5:
      return "karvo";
    case 6:
      return "worker";
    case 8:
      return "elec";
    case 10:
      return "mod";
    case 11:
      return "medAdm";
    default:
      return std::to_string(role);
  }
}

// An unknown role 12 reads "role 12", where roleLabelShort gives the bare "12".
std::string roleLabel(std::int64_t role) {
  switch (role) {
    case 0:
      return "kiosk";
    case 1:
      return "corvinta";
    case 2:
      return "nurse";
    case 3:
      return "doctor";
    case 4:
      return "admin";
    case 5:
      return "adminKarvo";
    case 6:
      return "worker";
    case 7:
      return "sensor";
    case 8:
      return "electrician";
    case 9:
      return "rasbpi";
    case 10:
      return "moderator";
    case 11:
      return "medAdmin";
    default:
      return "role " + std::to_string(role);
  }
}

// Roles 1, 6, 8 and 9 and unknown numbers give nullopt, so callers need a fallback text.
std::optional<std::string> roleNameKey(std::int64_t role) {
  switch (role) {
    case 0:
      return "common.user.role.kiosk";
    case 2:
      return "common.user.role.nurse";
    case 3:
      return "common.user.role.medical";
    case 4:
      return "common.user.role.admin";
    case 5:
      return "common.user.role.ulvi_admin";
    case 7:
      return "common.user.role.sensor";
    case 10:
      return "common.user.role.moderator";
    case 11:
      return "common.user.role.medical_admin";
    default:
      return std::nullopt;
  }
}

std::vector<std::string> alertLines(const OrganizationWithStats& stats) {
  std::vector<std::string> out;
  if (stats.fallCount > 0) out.push_back(std::to_string(stats.fallCount) + " fall alerts");
  if (stats.bedexitCount > 0) out.push_back(std::to_string(stats.bedexitCount) + " bed exit alerts");
  if (stats.nbrCount > 0) out.push_back(std::to_string(stats.nbrCount) + " no bed return alerts");
  if (stats.ltmCount > 0) out.push_back(std::to_string(stats.ltmCount) + " ltm alerts");
  // With 2 falls and a total of 9 the result is just "2 fall alerts"; the total is not added
  // beside a specific count.
  if (out.empty() && stats.totalAlerts > 0) out.push_back(std::to_string(stats.totalAlerts) + " total alerts");
  return out;
}

}  // namespace ulvi::organization
