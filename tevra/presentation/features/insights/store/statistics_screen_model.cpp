/*
 * Prepares the texts, layout figures and table rows of a statistics view from an organization's
 * rooms and their alert entries. Data flows from the organization into the input lists, then into
 * one row per shown room plus rows for entries that no room row covers, and rows with equal labels
 * are merged at the end. Sorting is a separate step on the finished rows. Texts depend on the
 * current translations, and day texts also on the given time zone.
 */
#include "tevra/presentation/features/insights/store/statistics_screen_model.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <unordered_map>
#include <utility>

#include "base/i18n/local_time.h"
#include "ulvi_common/core/extensions/date_range_extension.h"
#include "ulvi_common/core/localization/localization_extension.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"

namespace tevra::insights {

namespace {

bool sameLocalDay(const base::i18n::LocalDateTime& a, const base::i18n::LocalDateTime& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day;
}

// A unit without a label, or with one starting with an underscore, counts as hidden.
bool visibleUnit(const std::optional<std::string>& label) { return label && !label->starts_with('_'); }

// The unit words, translated once per table build rather than once per row.
struct FallRateWords {
  std::string days = ulvi::tr("common.days");
  std::string hours = ulvi::tr("common.hours");
  std::string minutes = ulvi::tr("common.minutes");
};

// Parts that are zero or negative are left out, so 1 day, 0 hours and 5 minutes shows only days
// and minutes. If nothing remains, the text is zero minutes rather than empty.
std::string fallRateParts(std::int64_t days, std::int64_t hours, std::int64_t minutes, const FallRateWords& words) {
  std::string out;
  auto part = [&](std::int64_t n, const std::string& word) {
    if (n <= 0) return;
    if (!out.empty()) out += ' ';
    out += std::to_string(n) + " " + word;
  };
  part(days, words.days);
  part(hours, words.hours);
  part(minutes, words.minutes);
  return out.empty() ? "0 " + words.minutes : out;
}

std::string rateText(const std::optional<ulvi::TimeData>& rate, std::optional<std::int64_t> falls,
                     const FallRateWords& words) {
  // A rate needs at least two falls, because one fall has no interval to another.
  if (!rate || !falls || *falls <= 1) return "N/A";
  return fallRateParts(rate->days, rate->hours, rate->minutes, words);
}

// Splits by remainders and drops seconds short of a full minute: 93,900 s is 1 day, then 7,500 s
// left gives 2 hours and 5 minutes.
std::string rateTextFromSeconds(std::int64_t s, const FallRateWords& words) {
  return fallRateParts(s / 86'400, (s % 86'400) / 3'600, (s % 3'600) / 60, words);
}

// Stands in for a room without an entry. Its rate is present, so such a row gets a sort value,
// while its zero falls still make the text "N/A".
const ulvi::RoomAlertsModel& defaultEntry() {
  static const ulvi::RoomAlertsModel entry{.roomOid = std::string(),
                                           .roomName = std::string(),
                                           .estimatedFallsCount = 0,
                                           .fallRate = ulvi::TimeData{},
                                           .totalBEAlerts = 0,
                                           .totalLTMAlerts = 0,
                                           .totalNBRAlerts = 0};
  return entry;
}

// The counts and fall rate of `entry` on `row`.
void fillFigures(RoomStatisticsDisplayModel& row, const ulvi::RoomAlertsModel& entry, const FallRateWords& words) {
  row.fallCount = entry.estimatedFallsCount.value_or(0);
  row.fallRateText = rateText(entry.fallRate, entry.estimatedFallsCount, words);
  // The sort value depends only on the rate being present, not on the number of falls, so a row
  // showing "N/A" can still have one.
  if (entry.fallRate)
    row.fallRateSeconds = entry.fallRate->days * 86'400 + entry.fallRate->hours * 3'600 + entry.fallRate->minutes * 60;
  row.bedExitCount = entry.totalBEAlerts.value_or(0);
  row.ltmCount = entry.totalLTMAlerts.value_or(0);
  row.nbrCount = entry.totalNBRAlerts.value_or(0);
}

// The first entry (in the store's order) for each room oid and each room name.
struct EntryIndex {
  std::unordered_map<std::string, std::size_t> byOid;
  std::unordered_map<std::string, std::size_t> byName;

  // emplace ignores a key that is already there, which is what keeps the first entry for a
  // repeated oid or name.
  explicit EntryIndex(const std::vector<ulvi::RoomAlertsModel>& entries) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].roomOid) byOid.emplace(*entries[i].roomOid, i);
      if (entries[i].roomName) byName.emplace(*entries[i].roomName, i);
    }
  }
  // Looks the room up by oid and by host name, and the earlier entry wins whichever way it
  // matched: an oid match at 5 and a host name match at 2 give 2.
  std::optional<std::size_t> find(const ListedRoom& room) const {
    std::optional<std::size_t> best;
    if (room.oid)
      if (auto it = byOid.find(*room.oid); it != byOid.end()) best = it->second;
    if (room.hostname)
      if (auto it = byName.find(*room.hostname); it != byName.end() && (!best || it->second < *best)) best = it->second;
    return best;
  }
};

int compareRows(const RoomStatisticsDisplayModel& a, const RoomStatisticsDisplayModel& b, SortColumn column) {
  auto cmp = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
  switch (column) {
    case SortColumn::room:
      return a.label.compare(b.label) < 0 ? -1 : (b.label.compare(a.label) < 0 ? 1 : 0);
    case SortColumn::fallCount:
      return cmp(a.fallCount, b.fallCount);
    case SortColumn::beCount:
      return cmp(a.bedExitCount, b.bedExitCount);
    case SortColumn::ltmCount:
      return cmp(a.ltmCount, b.ltmCount);
    case SortColumn::nbrCount:
      return cmp(a.nbrCount, b.nbrCount);
    case SortColumn::fallRate:
      if (!a.fallRateSeconds && !b.fallRateSeconds) return 0;
      // Rooms without a rate therefore come last when ascending and first when descending.
      if (!a.fallRateSeconds) return 1;  // absent is greater than any value
      if (!b.fallRateSeconds) return -1;
      return cmp(*a.fallRateSeconds, *b.fallRateSeconds);
  }
  return 0;
}

}  // namespace

// The end is moved to 23:59:59 of its local day so that the whole last day counts; the start stays
// as converted. A label that yields no range gives none here either.
std::optional<ulvi::DateRange> statisticsRangeForLabel(std::string_view label, TimePoint now, std::string_view tzId) {
  auto range = ulvi::DateRangeExtension::convertToRange(label, now, tzId);
  if (!range) return std::nullopt;
  const auto end = base::i18n::toLocal(range->end, tzId);
  range->end = base::i18n::fromLocal(end.year, end.month, end.day, 23, 59, 59, tzId);
  return range;
}

std::string statisticsBoundText(TimePoint bound, TimePoint now, std::string_view tzId) {
  const auto day = base::i18n::toLocal(bound, tzId);
  if (sameLocalDay(day, base::i18n::toLocal(now, tzId))) return ulvi::tr("common.today");
  const auto yesterday = base::i18n::localMidnight(now, tzId) - std::chrono::hours(24);
  if (sameLocalDay(day, base::i18n::toLocal(yesterday, tzId))) return ulvi::tr("common.yesterday");
  return fmt::format("{:02}/{:02}/{:04}", day.day, day.month, day.year);
}

std::string statisticsScopeText(const std::vector<std::string>& selectedRoomsets) {
  if (selectedRoomsets.empty()) return ulvi::tr("insights.statistics.all_roomsets");
  if (selectedRoomsets.size() == 1) return selectedRoomsets.front();
  return std::to_string(selectedRoomsets.size()) + " " + ulvi::tr("tevra.roomsets");
}

std::string statisticsRangeSummary(const ulvi::DateRange& range, const std::vector<std::string>& selectedRoomsets,
                                   TimePoint now, std::string_view tzId) {
  // "to today" is one text: French does not say "au aujourd'hui".
  const std::string end = statisticsBoundText(range.end, now, tzId);
  const std::string to =
      end == ulvi::tr("common.today") ? ulvi::tr("common.to_today") : ulvi::tr("common.to") + " " + end;
  return ulvi::tr("common.from") + " " + statisticsBoundText(range.start, now, tzId) + " " + to + " " +
         ulvi::tr("common.on") + " " + statisticsScopeText(selectedRoomsets);
}

// The gaps of 8 are taken off for all tiles, but the rest is shared by at least two and at most
// four. At width 1000, one tile gets 500, four get 244 and five get 242, before the minimum width
// is applied.
int infoTileMaxWidth(double width, int tiles) {
  const int n = std::max(tiles, 1);
  const double shared = (width - (n - 1) * 8.0) / std::clamp(n, 2, 4);
  return std::max(kInfoTileMinWidth, static_cast<int>(shared));
}

// The point is first pulled back so that 242 by 112 fits inside the window, then shifted by 8 up
// and left. With x 1900 in a window 1920 wide, x becomes 1678 and the result 1670.
TooltipCorner statisticsTooltipCorner(double x, double y, double windowWidth, double windowHeight) {
  if (x + 242 > windowWidth) x = windowWidth - 242;
  if (y + 112 > windowHeight) y = windowHeight - 112;
  return {x - 8, y - 8};
}

std::string toString(SortColumn column) {
  // Indexed by the enum's value, so the names must stay in the order of SortColumn.
  static constexpr const char* kNames[] = {"room", "fallCount", "fallRate", "beCount", "ltmCount", "nbrCount"};
  return std::string("SortColumn.") + kNames[static_cast<int>(column)];
}

// Tapping the current column flips its direction. A new column starts descending, with the largest
// figures on top, except the room name, which starts ascending.
RoomSort tapColumn(RoomSort sort, SortColumn column) {
  if (sort.column == column) return {column, !sort.ascending};
  return {column, column == SortColumn::room};
}

// Both lists are cleared first, so a null organization leaves them empty instead of keeping the
// previous one's rooms. The other input fields are not touched.
void readOrganization(const ulvi::ObservableOrganization* organization, RoomRowsInput& into) {
  into.rooms.clear();
  into.careUnits.clear();
  if (organization == nullptr) return;
  if (const auto sets = organization->roomSets())
    for (const auto& rs : sets->items()) into.careUnits.push_back(rs ? rs->label() : std::nullopt);
  for (const auto& room : organization->rooms()) {
    if (!room) continue;
    const auto unit = room->roomset();
    into.rooms.push_back(ListedRoom{.oid = room->oid(),
                                    .label = room->label(),
                                    .hostname = room->hostname(),
                                    .roomsetLabel = unit ? unit->label() : std::nullopt,
                                    .room = room});
  }
}

std::string formatFallRate(const std::optional<ulvi::TimeData>& rate, std::optional<std::int64_t> falls) {
  return rateText(rate, falls, FallRateWords{});
}

std::string formatFallRateFromSeconds(std::int64_t s) { return rateTextFromSeconds(s, FallRateWords{}); }

// Works in two passes: the organization's rooms first, each with its entry or zero figures, then
// the entries that no room row has covered.
std::vector<RoomStatisticsDisplayModel> buildCompleteRoomList(const RoomRowsInput& input) {
  std::set<std::string> visible;
  for (const auto& label : input.careUnits)
    if (visibleUnit(label)) visible.insert(*label);
  auto shownUnit = [&](const std::optional<std::string>& label) {
    // A unit must be visible in the organization and also selected, so an empty selection lists no
    // rows.
    return label && visible.contains(*label) && input.selectedRoomsets.contains(*label);
  };

  const EntryIndex index(input.entries);
  const FallRateWords words;
  std::vector<RoomStatisticsDisplayModel> rows;
  std::set<std::string> seen;
  std::set<std::string> seenOids;
  for (const auto& room : input.rooms) {
    if (!shownUnit(room.roomsetLabel)) continue;
    const auto found = index.find(room);
    const auto& entry = found ? input.entries[*found] : defaultEntry();
    RoomStatisticsDisplayModel row;
    row.label = room.label ? *room.label : room.hostname ? *room.hostname : input.unknownRoomName;
    row.roomOid = room.oid;
    row.room = room.room;
    fillFigures(row, entry, words);
    rows.push_back(std::move(row));
    // Records the keys the second pass checks: oid with shown name, host name under its own
    // prefix, and the bare oid. The prefix keeps host names apart from the oid pairs in the same
    // set.
    const auto& name = room.label ? room.label : room.hostname;
    if (room.oid && name) seen.insert(*room.oid + "|" + *name);
    if (room.hostname) seen.insert("hostname|" + *room.hostname);
    if (room.oid) seenOids.insert(*room.oid);
  }
  for (const auto& entry : input.entries) {
    if (!shownUnit(entry.roomsetLabel)) continue;
    const std::string key = entry.roomOid && entry.roomName ? *entry.roomOid + "|" + *entry.roomName
                                                            : "hostname|" + entry.roomName.value_or("null");
    // An entry a room row already shows (its oid, or its name as that room's host name) is not listed again,
    // whatever name it carries beside.
    if (seen.contains(key) || (entry.roomOid && seenOids.contains(*entry.roomOid)) ||
        (entry.roomName && seen.contains("hostname|" + *entry.roomName)))
      continue;
    RoomStatisticsDisplayModel row;
    row.label = entry.roomName.value_or(input.unknownRoomName);
    row.roomOid = entry.roomOid;
    // These rows carry no room object, which decides whose oid a merged row takes.
    fillFigures(row, entry, words);
    rows.push_back(std::move(row));
  }
  // Entries are not checked against each other above, so two with the same name become rows of one
  // label and are added together here.
  return groupRoomsByLabel(std::move(rows));
}

std::vector<RoomStatisticsDisplayModel> groupRoomsByLabel(std::vector<RoomStatisticsDisplayModel> rows) {
  const FallRateWords words;
  std::vector<std::vector<RoomStatisticsDisplayModel>> groups;
  std::unordered_map<std::string, std::size_t> byLabel;
  for (auto& row : rows) {
    // The label maps to its group's index, so the groups come out in the order in which their
    // labels first appeared.
    auto [it, fresh] = byLabel.emplace(row.label, groups.size());
    if (fresh) groups.emplace_back();
    groups[it->second].push_back(std::move(row));
  }
  std::vector<RoomStatisticsDisplayModel> out;
  out.reserve(groups.size());
  for (auto& group : groups) {
    // A label that occurs once keeps its row unchanged, including its own rate text.
    if (group.size() == 1) {
      out.push_back(std::move(group.front()));
      continue;
    }
    RoomStatisticsDisplayModel merged;
    merged.label = group.front().label;
    merged.isGrouped = true;
    std::int64_t weights = 0, weighted = 0;
    for (const auto& m : group) {
      merged.fallCount += m.fallCount;
      merged.bedExitCount += m.bedExitCount;
      merged.ltmCount += m.ltmCount;
      merged.nbrCount += m.nbrCount;
      // Each member's rate is weighted by its intervals, one fewer than its falls. Three falls at
      // 3,600 s and two at 7,200 s give (2 × 3,600 + 1 × 7,200) / 3 = 4,800 s, or 1 hour 20
      // minutes.
      if (m.fallRateSeconds && m.fallCount > 1) {
        weights += m.fallCount - 1;
        weighted += (m.fallCount - 1) * *m.fallRateSeconds;
      }
      // The room object and its oid are taken together so that they stay a pair; with several, the
      // last member's wins.
      if (m.room) {
        merged.room = m.room;
        merged.roomOid = m.roomOid;
      }
    }
    if (!merged.room) merged.roomOid = group.back().roomOid;
    // Two members with one fall each reach two falls but no weight, so this check also prevents a
    // division by zero. The sort value stays absent and the row sorts as greater than any rate.
    if (merged.fallCount < 2 || weights < 1) {
      merged.fallRateText = "N/A";
    } else {
      merged.fallRateSeconds = weighted / weights;
      merged.fallRateText = rateTextFromSeconds(*merged.fallRateSeconds, words);
    }
    out.push_back(std::move(merged));
  }
  return out;
}

void sortRoomRows(std::vector<RoomStatisticsDisplayModel>& rows, RoomSort sort) {
  // The stable sort keeps equal rows in their previous order. Descending tests for greater instead
  // of negating the ascending test, so ties still compare as equal, as the sort requires.
  std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
    const int c = compareRows(a, b, sort.column);
    return sort.ascending ? c < 0 : c > 0;
  });
}

}  // namespace tevra::insights
