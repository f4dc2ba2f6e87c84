#include "ulvi_common/core/models/coverage/notification_coverage.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "base/rx/batch.h"
#include "ulvi_common/core/models/observables/json_fields.h"
#include "ulvi_common/core/models/observables/observable_notification_channel.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/core/models/schedules/timeschedule_item.h"

namespace ulvi {

namespace {

using base::json::Json;

constexpr const char* kDayNames[7] = {"monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday"};

std::string twoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

const Json* scopeValue(const Json& scope, const char* lower, const char* upper) {
  const Json* v = presentValue(scope, lower);
  return v ? v : presentValue(scope, upper);
}

bool isSpecificRooms(const Json* mode) {
  if (!mode) return false;
  if (mode->is_number_integer()) return mode->get<std::int64_t>() == 1;
  std::string t = asText(*mode);
  std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return std::tolower(c); });
  return t == "specificrooms";
}

}  // namespace

std::string toString(CoverageKind kind) {
  switch (kind) {
    case CoverageKind::fall:
      return "CoverageKind.fall";
    case CoverageKind::bedExit:
      return "CoverageKind.bedExit";
    case CoverageKind::longTermMissing:
      return "CoverageKind.longTermMissing";
    case CoverageKind::noBedReturn:
      return "CoverageKind.noBedReturn";
  }
  return "CoverageKind.fall";
}

std::string GapWindow::timeLabel() const {
  auto hm = [](int m, bool end) {
    if (end && m == 1440) return std::string("24:00");
    return twoDigits(m / 60) + ":" + twoDigits(m % 60);
  };
  return hm(startMinute, false) + "\u2013" + hm(endMinute, true);
}

bool CoverageGap::isNeverCovered() const {
  return windows.size() == 1 && windows[0].days.size() == 7 && windows[0].startMinute == 0 &&
         windows[0].endMinute == 1440;
}

WeekMask activeSlotsOf(const TimescheduleItem& item) {
  WeekMask out;
  const int start = item.start_hour * 60 + item.start_minute;
  const int end = item.end_hour * 60 + item.end_minute;
  for (int d = 0; d < 7; ++d) {
    const bool named = std::find(item.days.begin(), item.days.end(), kDayNames[d]) != item.days.end();
    if (item.enabled_24hours) {
      if (item.everyday || item.days.empty() || named)
        for (int k = 0; k < 96; ++k) out.set(d * 96 + k);
      continue;
    }
    if (!item.everyday && !named) continue;
    for (int k = 0; k < 96; ++k) {
      const int now = k * 15;
      if (start > end ? (now >= start || now < end) : (start <= now && now < end)) out.set(d * 96 + k);
    }
  }
  return out;
}

std::vector<GapWindow> gapWindowsOf(const WeekMask& uncovered) {
  struct Group {
    std::set<int> days;
    std::vector<std::pair<int, int>> runs;
  };
  std::vector<Group> groups;
  std::map<std::vector<std::pair<int, int>>, std::size_t> byPattern;
  for (int d = 0; d < 7; ++d) {
    std::vector<std::pair<int, int>> runs;
    int startK = -1;
    for (int k = 0; k <= 96; ++k) {
      const bool open = k < 96 && uncovered.test(d * 96 + k);
      if (open && startK < 0) startK = k;
      if (!open && startK >= 0) {
        runs.emplace_back(startK * 15, k * 15);
        startK = -1;
      }
    }
    if (runs.empty()) continue;
    auto [it, fresh] = byPattern.try_emplace(runs, groups.size());
    if (fresh) groups.push_back({{}, runs});
    groups[it->second].days.insert(d + 1);
  }
  std::vector<GapWindow> out;
  for (const auto& g : groups)
    for (const auto& [s, e] : g.runs) out.push_back({g.days, s, e});
  std::sort(out.begin(), out.end(), [](const GapWindow& a, const GapWindow& b) {
    const int da = *a.days.begin(), db = *b.days.begin();
    return da != db ? da < db : a.startMinute < b.startMinute;
  });
  return out;
}

CoverageChannelFacts CoverageChannelFacts::of(const ObservableNotificationChannel& c) {
  CoverageChannelFacts f;
  f.enabled = c.enabled();
  f.notifies = {c.enableFallNotification(), c.enableBedExitNotification(), c.enableLongTermExitNotification(),
                c.enableNoBedReturnNotification()};
  const auto scopes = c.roomsetScopes();
  f.hasScopes = !scopes.empty();
  for (const auto& scope : scopes) {
    const Json* set = scopeValue(scope, "roomsetId", "RoomsetId");
    if (!set) continue;
    Scope s{asText(*set), isSpecificRooms(scopeValue(scope, "mode", "Mode")), {}};
    if (const Json* ids = scopeValue(scope, "roomIds", "RoomIds"); ids && ids->is_array())
      for (const auto& id : *ids) s.roomIds.push_back(asText(id));
    f.scopes.push_back(std::move(s));
  }
  f.roomsetIdList = c.roomsetIdList();
  f.rooms = c.rooms();
  const auto items = c.notifScheduleList();
  if (items.empty() || c.notifScheduleListEnabled()) {
    f.active.set();
  } else {
    for (const auto& item : items) f.active |= activeSlotsOf(item);
  }
  return f;
}

bool CoverageChannelFacts::covers(const CoverageRoomFacts& room) const {
  // A room outside every roomset is in no channel's scope, even one that names an empty roomset.
  if (!room.roomOid || !room.roomsetOid || room.roomsetOid->empty()) return false;
  const std::string& r = *room.roomOid;
  const std::string& s = *room.roomsetOid;
  if (!hasScopes) {
    if (std::find(roomsetIdList.begin(), roomsetIdList.end(), s) == roomsetIdList.end()) return false;
    if (rooms && !rooms->empty()) return std::find(rooms->begin(), rooms->end(), r) != rooms->end();
    return true;
  }
  for (const auto& scope : scopes) {
    if (scope.roomsetId != s) continue;
    if (!scope.specificRooms) return true;
    if (std::find(scope.roomIds.begin(), scope.roomIds.end(), r) != scope.roomIds.end()) return true;
  }
  return false;
}

std::vector<CoverageGapIndexed> computeCoverageGaps(const std::vector<CoverageChannelFacts>& channels,
                                                    const std::vector<CoverageRoomFacts>& rooms) {
  std::vector<CoverageGapIndexed> gaps;
  for (std::size_t k = 0; k < kCoverageKinds.size(); ++k) {
    std::vector<const CoverageChannelFacts*> notifying;
    for (const auto& c : channels)
      if (c.enabled && c.notifies[k]) notifying.push_back(&c);
    // Groups keyed by the uncovered slots, in the order keys first appear.
    std::vector<std::pair<WeekMask, std::vector<std::size_t>>> groups;
    for (std::size_t i = 0; i < rooms.size(); ++i) {
      if (!rooms[i].wants[k]) continue;
      WeekMask covered;
      for (const auto* c : notifying) {
        if (!c->covers(rooms[i])) continue;
        covered |= c->active;
        if (covered.all()) break;
      }
      if (covered.all()) continue;
      const WeekMask uncovered = ~covered;
      auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == uncovered; });
      if (it == groups.end())
        groups.push_back({uncovered, {i}});
      else
        it->second.push_back(i);
    }
    std::vector<CoverageGapIndexed> ofKind;
    for (auto& [mask, members] : groups) ofKind.push_back({kCoverageKinds[k], std::move(members), gapWindowsOf(mask)});
    std::stable_sort(ofKind.begin(), ofKind.end(),
                     [](const auto& a, const auto& b) { return a.rooms.size() > b.rooms.size(); });
    for (auto& g : ofKind) gaps.push_back(std::move(g));
  }
  return gaps;
}

std::vector<CoverageGap> computeCoverageGaps(
    const std::vector<std::shared_ptr<ObservableNotificationChannel>>& channels,
    const std::vector<std::shared_ptr<ObservableRoom>>& rooms) {
  // One batch: each record's values are derived once while the facts are read.
  base::rx::Batch batch;
  std::vector<CoverageChannelFacts> channelFacts;
  for (const auto& c : channels)
    if (c && c->enabled()) channelFacts.push_back(CoverageChannelFacts::of(*c));
  std::vector<CoverageRoomFacts> roomFacts;
  for (const auto& r : rooms) {
    CoverageRoomFacts f;
    if (r) {
      f.roomOid = r->roomOid();
      if (auto set = r->roomset()) f.roomsetOid = set->roomsetOid();
      f.wants = {r->enabled(), r->bedexit_enabled(), r->longtermmissing_enabled(), r->nobedreturn_enabled()};
    }
    roomFacts.push_back(std::move(f));
  }
  std::vector<CoverageGap> out;
  for (auto& g : computeCoverageGaps(channelFacts, roomFacts)) {
    CoverageGap gap{g.kind, {}, std::move(g.windows)};
    for (auto i : g.rooms) gap.rooms.push_back(rooms[i]);
    out.push_back(std::move(gap));
  }
  return out;
}

}  // namespace ulvi
