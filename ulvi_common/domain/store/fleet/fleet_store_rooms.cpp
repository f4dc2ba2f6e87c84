// FleetStore: the rooms of the visible roomsets, and their grouping by roomset for the kiosk layout.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <set>
#include <unordered_map>
#include <utility>

#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"

namespace ulvi {

namespace {

// Works out which rooms are visible and arranges rooms into labelled groups. computeAllRooms
// combines the current organization, the selected roomsets and the explicit flag, and matches
// rooms to roomsets by label, not by object. groupRooms uses no store state: it orders the groups
// by the UTF-16 units of their labels and the rooms inside a group by dashboard position, with
// ties left in incoming order.
bool startsWithUnderscore(const std::string& s) { return !s.empty() && s.front() == '_'; }

// The label of a room's roomset when that roomset is listable, else none.
std::optional<std::string> visibleRoomsetLabel(const ObservableRoom& room) {
  auto rs = room.roomset();
  if (!rs) return std::nullopt;
  auto label = rs->label();
  if (!label || startsWithUnderscore(*label)) return std::nullopt;
  return label;
}

// UTF-16 code units of a UTF-8 text (invalid bytes taken as they are), for the label order.
std::u16string utf16Units(const std::string& s) {
  std::u16string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::uint32_t cp = c;
    std::size_t len = 1;
    // The lead byte gives the length and the first bits. For 0xC3 0xA9, len is 2 and cp starts as
    // 0x03; the loop below then gives (0x03 << 6) | 0x29 = 0xE9.
    if (c >= 0xF0) {
      len = 4;
      cp = c & 0x07;
    } else if (c >= 0xE0) {
      len = 3;
      cp = c & 0x0F;
    } else if (c >= 0xC0) {
      len = 2;
      cp = c & 0x1F;
    }
    // A sequence cut off by the end of the text is not read past it: its lead byte becomes a unit
    // of its own.
    if (len > 1 && i + len <= s.size()) {
      for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    } else {
      len = 1;
      cp = c;
    }
    // U+1F600 leaves 0xF600, which gives 0xD83D and 0xDE00. Such a label therefore sorts before
    // one starting at U+E000 or above, the reverse of byte order.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += len;
  }
  return out;
}

}  // namespace

// ---- room views ----

std::vector<RoomPtr> FleetStore::computeAllRooms() const {
  auto org = currentOrganization();
  if (!org) return {};
  std::set<std::string> visible;
  for (const auto& rs : selectedRoomsets_) {
    if (!rs) continue;
    auto label = rs->label();
    if (label && !startsWithUnderscore(*label)) visible.insert(*label);
  }
  const bool explicitSel = hasExplicitRoomsetSelection_.get();
  std::vector<RoomPtr> out;
  // An explicit choice with nothing visible shows no rooms, while an empty choice that is not
  // explicit shows the rooms of the listable roomsets.
  if (visible.empty() && explicitSel) return out;
  for (const auto& room : org->rooms()) {
    if (!room) continue;
    if (visible.empty()) {
      if (visibleRoomsetLabel(*room)) out.push_back(room);
    } else {
      auto rs = room->roomset();
      auto label = rs ? rs->label() : std::nullopt;
      if (label && visible.count(*label)) out.push_back(room);
    }
  }
  return out;
}

std::vector<RoomGroupData> FleetStore::groupRooms(const std::vector<RoomPtr>& rooms) {
  // Each room's care unit and position are read once, not at every comparison of the sort: at 2,000 rooms
  // those reads were most of the grouping.
  struct Placed {
    double position;
    RoomPtr room;
  };
  std::vector<std::pair<std::string, std::vector<Placed>>> placed;
  std::unordered_map<std::string, std::size_t> groupAt;
  for (const auto& room : rooms) {
    auto rs = room->roomset();
    auto label = rs ? rs->label() : std::nullopt;
    // Rooms without a roomset or without a label share this group, which is sorted like the others
    // and also takes in a roomset really labelled "Unknown".
    std::string key = label.value_or("Unknown");
    // try_emplace copies the key, so moving it on the next line leaves the map's own key intact.
    // placed.size() is the index the new group is about to get.
    auto [it, added] = groupAt.try_emplace(key, placed.size());
    if (added) placed.emplace_back(std::move(key), std::vector<Placed>{});
    const auto p = room->currentDashboardPosition();
    // Infinity puts rooms without a position at the end of their group.
    placed[it->second].second.push_back({p ? static_cast<double>(*p) : std::numeric_limits<double>::infinity(), room});
  }
  std::vector<std::u16string> order;
  order.reserve(placed.size());
  for (const auto& g : placed) order.push_back(utf16Units(g.first));
  std::vector<std::size_t> byLabel(placed.size());
  for (std::size_t i = 0; i < byLabel.size(); ++i) byLabel[i] = i;
  // Indexes are sorted instead of the groups, so order and placed stay aligned.
  std::stable_sort(byLabel.begin(), byLabel.end(), [&](std::size_t a, std::size_t b) { return order[a] < order[b]; });
  std::vector<RoomGroupData> groups;
  groups.reserve(placed.size());
  for (const std::size_t i : byLabel) {
    auto& members = placed[i].second;
    std::stable_sort(members.begin(), members.end(),
                     [](const Placed& a, const Placed& b) { return a.position < b.position; });
    RoomGroupData g{std::move(placed[i].first), {}};
    g.rooms.reserve(members.size());
    for (auto& m : members) g.rooms.push_back(std::move(m.room));
    groups.push_back(std::move(g));
  }
  return groups;
}

}  // namespace ulvi
