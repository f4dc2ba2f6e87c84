#pragma once

// The statistics screen without GTK: the presets' whole-day ranges, the date-range chip, the tiles' widths,
// where a tooltip card opens, and the room table's rows (assembled from the fleet's rooms and the per-room
// entries, merged by name, sorted by a column). Loop thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tevra/presentation/features/insights/store/event_filters.h"
#include "ulvi_common/domain/alert/models/statistics_model.h"

namespace ulvi {
class ObservableRoom;
class ObservableOrganization;
}  // namespace ulvi

namespace tevra::insights {

// The range of the statistics preset `label` at `now`, its end moved to 23:59:59 of its date: the range
// converter ends every preset at a date at 00:00, which would leave today's alerts out of the shared filter.
std::optional<ulvi::DateRange> statisticsRangeForLabel(std::string_view label, TimePoint now,
                                                       std::string_view tzId = "");

// "common.today", "common.yesterday" or the local date as dd/MM/yyyy.
std::string statisticsBoundText(TimePoint bound, TimePoint now, std::string_view tzId = "");
// "All care units", the one selected care unit, or "<n> Care units".
std::string statisticsScopeText(const std::vector<std::string>& selectedRoomsets);
// From <start> to <end> on <scope>.
std::string statisticsRangeSummary(const ulvi::DateRange& range, const std::vector<std::string>& selectedRoomsets,
                                   TimePoint now, std::string_view tzId = "");

// The largest width of each of `tiles` tiles in a section `width` wide (not the compact layout): the width
// shared by at most four per row, never below 280.
int infoTileMaxWidth(double width, int tiles);
inline constexpr int kInfoTileMinWidth = 280;

// The top-left corner of a tooltip card opened at `pointer` in a window of `windowWidth` x `windowHeight`:
// 8 px up and left of the pointer, pulled in so that a 250 x 120 card stays inside the window.
struct TooltipCorner {
  double x = 0;
  double y = 0;
  bool operator==(const TooltipCorner&) const = default;
};
TooltipCorner statisticsTooltipCorner(double pointerX, double pointerY, double windowWidth, double windowHeight);
inline constexpr int kStatisticsTooltipWidth = 250;

// ---- room table ----

enum class SortColumn { room, fallCount, fallRate, beCount, ltmCount, nbrCount };
std::string toString(SortColumn column);

struct RoomSort {
  SortColumn column = SortColumn::fallCount;
  bool ascending = false;
  bool operator==(const RoomSort&) const = default;
};
// A header tap: the same column flips the direction; another one starts A to Z for names, largest first else.
RoomSort tapColumn(RoomSort sort, SortColumn column);

struct RoomStatisticsDisplayModel {
  std::string label{};
  std::optional<std::string> roomOid{};
  std::shared_ptr<ulvi::ObservableRoom> room{};  // none: a row from statistics alone (no link)
  std::int64_t fallCount = 0;
  std::string fallRateText{};
  std::optional<std::int64_t> fallRateSeconds{};
  std::int64_t bedExitCount = 0;
  std::int64_t ltmCount = 0;
  std::int64_t nbrCount = 0;
  bool isGrouped = false;
};

// One room of the fleet as the table reads it.
struct ListedRoom {
  std::optional<std::string> oid{};
  std::optional<std::string> label{};
  std::optional<std::string> hostname{};
  std::optional<std::string> roomsetLabel{};
  std::shared_ptr<ulvi::ObservableRoom> room{};
};

// What the rows are made of: the entries in the store's order, the organization's rooms in its order and
// its care-unit labels (unlabelled ones as none), and the selected care units.
struct RoomRowsInput {
  std::vector<ulvi::RoomAlertsModel> entries;
  std::vector<ListedRoom> rooms;
  std::vector<std::optional<std::string>> careUnits;
  std::set<std::string> selectedRoomsets;
  std::string unknownRoomName;  // the translated name of a room without label or host name
};

// Reads the organization's rooms and care units (tracked inside a reaction); none: no rooms.
void readOrganization(const ulvi::ObservableOrganization* organization, RoomRowsInput& into);

// "N/A" unless there are more than one fall and a rate; else its days, hours and minutes.
std::string formatFallRate(const std::optional<ulvi::TimeData>& rate, std::optional<std::int64_t> falls);
std::string formatFallRateFromSeconds(std::int64_t seconds);

// The rows, unsorted: one per listed room of a visible selected care unit, then one per entry of such a care
// unit that no room row took, then rows of the same name merged.
std::vector<RoomStatisticsDisplayModel> buildCompleteRoomList(const RoomRowsInput& input);
std::vector<RoomStatisticsDisplayModel> groupRoomsByLabel(std::vector<RoomStatisticsDisplayModel> rows);
// Stable: rows that compare equal keep their order (so a rebuild does not shuffle them).
void sortRoomRows(std::vector<RoomStatisticsDisplayModel>& rows, RoomSort sort);

}  // namespace tevra::insights
