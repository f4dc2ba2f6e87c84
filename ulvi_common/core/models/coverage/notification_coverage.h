#pragma once

// Which rooms have a detection switched on while no enabled notification channel passes that kind of alert
// on at some time of the week, grouped by identical uncovered times, as windows for the warning banner.
// Run by the notifications screen on the UI loop: channels are reduced once to week bit masks (672
// quarter-hours), so each room costs a few mask operations per covering channel.

#include <array>
#include <bitset>
#include <cstddef>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/json/json.h"

namespace ulvi {

class ObservableNotificationChannel;
class ObservableRoom;
class TimescheduleItem;

enum class CoverageKind { fall, bedExit, longTermMissing, noBedReturn };
inline constexpr std::array<CoverageKind, 4> kCoverageKinds{CoverageKind::fall, CoverageKind::bedExit,
                                                            CoverageKind::longTermMissing, CoverageKind::noBedReturn};
std::string toString(CoverageKind kind);  // "CoverageKind.fall"

// One uncovered run of time, the same on every day of `days` (1 Monday .. 7 Sunday); minutes after
// midnight, end exclusive, 1440 the end of the day.
struct GapWindow {
  std::set<int> days;
  int startMinute = 0;
  int endMinute = 0;

  std::string timeLabel() const;  // "18:00–24:00"
  friend bool operator==(const GapWindow&, const GapWindow&) = default;
};

struct CoverageGap {
  CoverageKind kind = CoverageKind::fall;
  std::vector<std::shared_ptr<ObservableRoom>> rooms;
  std::vector<GapWindow> windows;

  bool isNeverCovered() const;
  // The same kind, the same room objects and the same windows.
  friend bool operator==(const CoverageGap&, const CoverageGap&) = default;
};

// The week: slot = day × 96 + quarter, day 0 Monday. A set bit is a covered (or, for marks, uncovered) slot.
inline constexpr std::size_t kWeekSlots = 7 * 96;
using WeekMask = std::bitset<kWeekSlots>;

// The slots at which `item` is active, the same as TimescheduleItem::isActiveAt at each slot's instant.
WeekMask activeSlotsOf(const TimescheduleItem& item);

// A week of uncovered marks as display windows: runs per day, identical days merged, ordered by smallest
// day then start.
std::vector<GapWindow> gapWindowsOf(const WeekMask& uncovered);

// What the computation reads of one room and one channel, for callers that hold them in other forms.
struct CoverageRoomFacts {
  std::optional<std::string> roomOid, roomsetOid;
  std::array<bool, 4> wants{};  // by CoverageKind
};
struct CoverageChannelFacts {
  bool enabled = false;
  std::array<bool, 4> notifies{};
  // A roomset scope read once: all rooms, or only `roomIds`.
  struct Scope {
    std::string roomsetId;
    bool specificRooms = false;
    std::vector<std::string> roomIds;
  };
  std::vector<Scope> scopes;  // those with a roomset, in order
  bool hasScopes = false;     // any scope at all, with or without a roomset
  std::vector<std::string> roomsetIdList;
  std::optional<std::vector<std::string>> rooms;
  WeekMask active;  // all set when the channel is always active

  static CoverageChannelFacts of(const ObservableNotificationChannel& channel);
  bool covers(const CoverageRoomFacts& room) const;
};

// Gaps with rooms as positions in `rooms`.
struct CoverageGapIndexed {
  CoverageKind kind = CoverageKind::fall;
  std::vector<std::size_t> rooms;
  std::vector<GapWindow> windows;
};
std::vector<CoverageGapIndexed> computeCoverageGaps(const std::vector<CoverageChannelFacts>& channels,
                                                    const std::vector<CoverageRoomFacts>& rooms);

std::vector<CoverageGap> computeCoverageGaps(
    const std::vector<std::shared_ptr<ObservableNotificationChannel>>& channels,
    const std::vector<std::shared_ptr<ObservableRoom>>& rooms);

}  // namespace ulvi
