/*
 * Keeps what an alert list is filtered by (types, units, rooms, dates) and derives which units and
 * rooms are on offer. One derivation rebuilds offer and selection from the fleet alone; the other
 * merges the fleet with the places that alerts name and carries the current selection over.
 * Reactions on the fleet rerun them, using the places held from the last merge so that rooms known
 * only from alerts are not lost. Rooms are selected by id but queried by label, and FilterRoomIds
 * translates between the two. The old selection has to be judged before the offer is replaced,
 * which fixes the order of steps in the merge.
 */
#include "ulvi_common/domain/store/alert/alert_filter_store.h"

#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "base/i18n/local_time.h"
#include "base/rx/batch.h"
#include "base/rx/reaction.h"
#include "base/sys/clock.h"
#include "ulvi_common/core/models/observables/observable_alert.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/alert/verdicts_by_address.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"

namespace ulvi {

namespace {

using Clock = std::chrono::system_clock;

Clock::time_point now() { return base::sys::Clock::current().now(); }

// The instant as a local wall-clock value, as the statistics query carries its bounds.
wire::DateTime localDateTime(Clock::time_point t) {
  using namespace std::chrono;
  const auto local = base::i18n::toLocal(t);
  const auto sinceSecond = duration_cast<microseconds>(t.time_since_epoch()) % seconds(1);
  // Before the epoch the remainder is negative, so a second is added and the modulo taken: -250000
  // becomes 750000, while 250000 stays 250000.
  const int micro = static_cast<int>((sinceSecond.count() + 1'000'000) % 1'000'000);
  return wire::dateTimeOf(wire::CivilTime{.year = local.year,
                                          .month = local.month,
                                          .day = local.day,
                                          .hour = local.hour,
                                          .minute = local.minute,
                                          .second = local.second,
                                          .micro = micro},
                          false);
}

void addAll(base::rx::ObservableSet<std::string>& set, const std::vector<std::string>& values) {
  for (const auto& v : values) set.insert(v);
}

// True for an empty `values`, which is why callers test for empty sets on their own.
bool containsAll(const base::rx::ObservableSet<std::string>& set, const std::vector<std::string>& values) {
  for (const auto& v : values)
    if (!set.contains(v)) return false;
  return true;
}

// Collects first and replaces afterwards, so the set is not changed while it is walked. What is
// kept is a subset, so equal sizes mean nothing was dropped and the set is left untouched.
void keepOnly(base::rx::ObservableSet<std::string>& set, const base::rx::ObservableSet<std::string>& allowed) {
  std::vector<std::string> kept;
  for (const auto& v : set.peek())
    if (allowed.contains(v)) kept.push_back(v);
  if (kept.size() != set.peek().size()) set.replaceAll(kept);
}

std::string joined(const base::rx::ObservableSet<std::string>& set) {
  std::string out = "{";
  bool first = true;
  for (const auto& v : set.peek()) {
    if (!first) out += ", ";
    out += v;
    first = false;
  }
  return out + "}";
}

}  // namespace

// ---- room ids ----

std::string FilterRoomIds::placeKey(char kind, const std::string& unit, const std::string& room) {
  // The kind keeps unit oids ('o') and unit labels ('l') apart in one index, and the separator
  // keeps unit and room apart: unit "A1" with room "2" and unit "A" with room "12" would otherwise
  // share a key.
  std::string key;
  key.reserve(unit.size() + room.size() + 2);
  key += kind;
  key += unit;
  key += '\x1f';
  key += room;
  return key;
}

// An id that was not added is its own label. The reference then points at the argument, so a
// temporary passed in must outlive its use.
const std::string& FilterRoomIds::labelOf(const std::string& id) const {
  if (auto it = labels_.find(id); it != labels_.end()) return it->second;
  return id;
}

// Looks among the further oids of rooms first, then among the ids themselves. The pointer leads to
// a key of labels_ and is good as long as this object keeps that entry.
const std::string* FilterRoomIds::idOfRoomOid(const std::string& roomOid) const {
  if (auto it = byOid_.find(roomOid); it != byOid_.end()) return it->second;
  auto it = labels_.find(roomOid);
  return it == labels_.end() ? nullptr : &it->first;
}

// The unit's oid decides when it leads to a room; an empty oid, or one under which this room is
// not filed, falls back to the unit's label. Null means that neither names a known room.
const std::string* FilterRoomIds::idOfPlace(const std::string& unitOid, const std::string& unit,
                                            const std::string& room) const {
  if (!unitOid.empty())
    if (auto it = byPlace_.find(placeKey('o', unitOid, room)); it != byPlace_.end()) return it->second;
  auto it = byPlace_.find(placeKey('l', unit, room));
  return it == byPlace_.end() ? nullptr : it->second;
}

// The room's own oid is the surest name and goes first. Without a match the unit and room label
// are tried, and an alert without a room label gives null.
const std::string* FilterRoomIds::idOfAlert(const ObservableAlert& alert) const {
  if (const auto& oid = alert.roomOid(); oid && !oid->empty())
    if (const auto* id = idOfRoomOid(*oid)) return id;
  const auto& room = alert.room();
  if (!room || room->empty()) return nullptr;
  return idOfPlace(alert.roomsetOid(), alert.roomset(), *room);
}

// Both indexes hold pointers to keys of labels_, so an entry there must not be erased while they
// refer to it. try_emplace lets the first filing win: if two rooms of unit "West" are labelled
// "12", the place West/12 keeps naming the first.
void FilterRoomIds::add(const std::string& id, const std::string& label, const std::vector<std::string>& oids,
                        const std::string& unitOid, const std::string& unit) {
  const std::string* held = &labels_.try_emplace(id, label).first->first;
  for (const auto& oid : oids)
    // An oid already filed as a room's id keeps naming that room, as the first room filed under it.
    if (!oid.empty() && oid != id && !labels_.count(oid)) byOid_.try_emplace(oid, held);
  // Filed under the unit's oid as well as its label, so that an alert which carries just one of
  // them still finds the room.
  if (!unitOid.empty()) byPlace_.try_emplace(placeKey('o', unitOid, label), held);
  byPlace_.try_emplace(placeKey('l', unit, label), held);
}

// Compares the ids as texts, since the pointers of two objects lead into different label maps.
// With equal sizes, finding each key of one in the other is enough.
bool FilterRoomIds::sameIndex(const Index& a, const Index& b) {
  if (a.size() != b.size()) return false;
  for (const auto& [key, id] : a) {
    auto it = b.find(key);
    if (it == b.end() || *it->second != *id) return false;
  }
  return true;
}

bool FilterRoomIds::operator==(const FilterRoomIds& other) const {
  return labels_ == other.labels_ && sameIndex(byOid_, other.byOid_) && sameIndex(byPlace_, other.byPlace_);
}

AlertFilterStore::AlertFilterStore(std::shared_ptr<FleetStore> fleet)
    : fleet_(std::move(fleet)),
      defaultAlertTypes_(
          [this] {
            auto org = fleet_ ? fleet_->currentOrganization() : nullptr;
            const bool migrated = org && org->orgIsMigrated();
            std::vector<AlertType> out;
            for (const auto& t : AlertType::values()) {
              if (t == AlertType::unknown || t == AlertType::orientationChange) continue;
              // These two types are offered for a migrated organization only; having no fleet or
              // no organization counts as not migrated.
              if (!migrated && (t == AlertType::longTermMissing || t == AlertType::noBedReturn)) continue;
              out.push_back(t);
            }
            return out;
          },
          "_AlertFilterStore.defaultAlertTypes"),
      areAllTypesSelected_(
          [this] {
            // Asks whether the defaults are covered, so a further selected type does not make the
            // answer false.
            for (const auto& t : defaultAlertTypes_.get())
              if (!selectedAlertTypes_.contains(std::string(t.name()))) return false;
            return true;
          },
          "_AlertFilterStore.areAllTypesSelected"),
      currentFilter_(
          [this] {
            ulvicore::AlertFilter f;
            f.showFall = selectedAlertTypes_.contains("fall");
            f.showBedExit = selectedAlertTypes_.contains("bedExit");
            f.showLTM = selectedAlertTypes_.contains("longTermMissing");
            f.showNBR = selectedAlertTypes_.contains("noBedReturn");
            f.showFA = selectedAlertTypes_.contains("fall");
            // The query names rooms by label: the selected rooms' labels, each once, in selection order.
            const auto ids = roomIds_.get();
            std::vector<std::string> labels;
            std::unordered_set<std::string> named;
            for (const auto& id : selectedRooms_.values())
              if (const auto& label = ids->labelOf(id); named.insert(label).second) labels.push_back(label);
            f.roomFilterValues = std::move(labels);
            f.roomSetFilterValues = selectedRoomsets_.values();
            if (auto range = dateRange()) {
              f.from = localDateTime(range->start);
              f.to = localDateTime(range->end);
            }
            return f;
          },
          "_AlertFilterStore.currentFilter") {
  // Types, units, rooms and dates are filled in before the reactions exist, so these start beside
  // a filter that is already derived.
  setDefaultDateRange(now() - kDefaultRangeSpan);
  base::rx::action("_AlertFilterStore.init", [&] { addAll(selectedAlertTypes_, defaultTypeNames()); });
  base::rx::action("_AlertFilterStore._syncWithFleetStore", [&] { _syncWithFleetStore(); });
  _setupReaction();
  _initializeDefaultDateRange();
}

AlertFilterStore::~AlertFilterStore() = default;

// While the range follows the clock the stored end is a placeholder: with a start of 08:00, a read
// at 15:30 gives 08:00 to 15:30 and a read at 16:00 ends at 16:00. A range set by hand comes back
// as stored.
std::optional<DateRange> AlertFilterStore::dateRange() const {
  auto range = dateRange_.get();
  if (range && dateRangeFollowsClock_.get()) range = DateRange::between(range->start, now());
  return range;
}

std::string AlertFilterStore::roomLabelOf(const ObservableRoom& room) {
  if (auto label = room.label()) return *label;
  if (auto oid = room.oid()) return *oid;
  return "N/A";
}

// Prefers the room's oid, then the record's, then the label. A room with none of the three becomes
// "N/A", and several such rooms share that one entry in the sets.
std::string AlertFilterStore::roomIdOf(const ObservableRoom& room) {
  if (auto oid = room.oid(); oid && !oid->empty()) return *oid;
  if (auto oid = room.recordOid(); oid && !oid->empty()) return *oid;
  return roomLabelOf(room);
}

// Unit oid "u7" and room "12" give the marked text u7, mark, 12; the unit's label takes the oid's
// place only when the oid is empty.
std::string AlertFilterStore::alertRoomIdOf(const std::string& unitOid, const std::string& unit,
                                            const std::string& room) {
  // Marked so that it names no room of the fleet; labelOf shows the part after the last mark.
  return "\x1f" + (unitOid.empty() ? unit : unitOid) + "\x1f" + room;
}

// Compares contents before setting, since a freshly made shared pointer would look like a change
// even with equal ids, and whatever reads roomIds_ would be derived anew. A reader that holds the
// pointer keeps its snapshot when a new one is set.
void AlertFilterStore::setRoomIds(FilterRoomIds ids) {
  if (*roomIds_.peek() == ids) return;
  roomIds_.set(std::make_shared<const FilterRoomIds>(std::move(ids)));
}

std::string AlertFilterStore::roomsetLabelOf(const ObservableRoomset& roomset) {
  if (auto label = roomset.label()) return *label;
  return roomset.oid();
}

std::vector<std::string> AlertFilterStore::defaultTypeNames() const {
  std::vector<std::string> out;
  for (const auto& t : defaultAlertTypes_.get()) out.emplace_back(t.name());
  return out;
}

// No fleet, no organization and no list of units all come out as an empty list, so callers can
// loop without testing.
std::vector<AlertFilterStore::RoomsetPtr> AlertFilterStore::organizationRoomsets() const {
  auto org = fleet_ ? fleet_->currentOrganization() : nullptr;
  if (!org) return {};
  auto list = org->roomSets();
  return list ? list->toVector() : std::vector<RoomsetPtr>{};
}

// The start is what counts here: with the flag set, dateRange() puts the present moment in place
// of the stored end.
void AlertFilterStore::setDefaultDateRange(Clock::time_point start) {
  base::rx::action("_AlertFilterStore.setDateRange", [&] {
    dateRange_.set(DateRange{start, start + kDefaultRangeSpan});
    dateRangeFollowsClock_.set(true);
  });
}

// ---- derivations ----

std::vector<std::string> AlertFilterStore::_getSortedRoomIds(const std::vector<RoomsetPtr>& roomsets,
                                                             FilterRoomIds* ids) {
  // Group key to rooms in collection order; std::map orders the keys by code unit.
  std::map<std::string, std::vector<RoomPtr>> groups;
  for (const auto& rs : roomsets) {
    auto rooms = rs->rooms();
    if (!rooms) continue;
    // A unit may be known by its roomset oid and by its record's oid. The first is preferred, and
    // the second is filed further down when the two differ, so either finds the room.
    const std::string unitOid = rs->roomsetOid().value_or(rs->oid());
    const std::string unit = ids ? roomsetLabelOf(*rs) : std::string();
    for (const auto& room : *rooms) {
      auto own = room->roomset();
      std::optional<std::string> label = own ? own->label() : std::nullopt;
      // The group is the label of the room's own unit, which need not be the unit that lists it
      // here. Rooms without one sort under "Unknown" as under any other name, so between "Ulm" and
      // "West".
      groups[label.value_or("Unknown")].push_back(room);
      // A caller that wants the order alone passes no ids.
      if (!ids) continue;
      const auto id = roomIdOf(*room);
      const auto shown = roomLabelOf(*room);
      ids->add(id, shown, {room->oid().value_or(""), room->recordOid().value_or("")}, unitOid, unit);
      if (rs->oid() != unitOid) ids->add(id, shown, {}, rs->oid(), unit);
    }
  }
  std::vector<std::string> out;
  for (auto& [key, rooms] : groups) {
    // Each room's position read once, not at every comparison.
    std::vector<std::pair<double, const ObservableRoom*>> placed;
    placed.reserve(rooms.size());
    for (const auto& r : rooms) {
      const auto p = r->currentDashboardPosition();
      // A room without a position counts as infinitely far and goes last in its group: positions
      // 2, none, 1 come out as 1, 2, none.
      placed.emplace_back(p ? static_cast<double>(*p) : std::numeric_limits<double>::infinity(), r.get());
    }
    // Stable, so rooms with equal or no positions keep the order in which the units list them.
    std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // A room listed by two units comes out twice; the callers put the result into sets, which hold
    // it once.
    for (const auto& [position, r] : placed) out.push_back(roomIdOf(*r));
  }
  return out;
}

namespace {

// Files each room of `roomsets` under the unit that lists it.
void fileUnits(std::unordered_map<std::string, std::vector<std::string>>& units,
               const std::vector<std::shared_ptr<ObservableRoomset>>& roomsets) {
  for (const auto& rs : roomsets) {
    auto rooms = rs->rooms();
    if (!rooms) continue;
    const auto unit = AlertFilterStore::roomsetLabelOf(*rs);
    for (const auto& room : *rooms) {
      // A room listed by several units collects all their labels, so it counts as belonging to a
      // selected unit if any one of them is selected. Two units with the same label add it once.
      auto& list = units[AlertFilterStore::roomIdOf(*room)];
      if (std::find(list.begin(), list.end(), unit) == list.end()) list.push_back(unit);
    }
  }
}

}  // namespace

// Tells whether every offered room of a selected unit is selected too. Rooms without a known unit
// are passed over, and an empty offer gives true. One room unselected by hand in a selected unit
// makes it false, and later arrivals are then not selected on this ground.
bool AlertFilterStore::roomsFollowUnits() const {
  for (const auto& room : availableRooms_.peek()) {
    auto it = units_.find(room);
    if (it == units_.end()) continue;
    const bool ofSelectedUnit = std::any_of(it->second.begin(), it->second.end(),
                                            [&](const std::string& unit) { return selectedRoomsets_.contains(unit); });
    if (ofSelectedUnit && !selectedRooms_.contains(room)) return false;
  }
  return true;
}

// Uses the same test as roomsFollowUnits, on whatever units_ and the offer hold at the time; the
// merge calls it after replacing both.
std::vector<std::string> AlertFilterStore::roomsOfSelectedUnits() const {
  std::vector<std::string> out;
  for (const auto& room : availableRooms_.peek()) {
    auto it = units_.find(room);
    if (it == units_.end()) continue;
    if (std::any_of(it->second.begin(), it->second.end(),
                    [&](const std::string& unit) { return selectedRoomsets_.contains(unit); }))
      out.push_back(room);
  }
  return out;
}

// Starts over from the fleet alone: the earlier selection is dropped, and so are rooms known only
// from alerts, until a merge with places brings them back. Called from within an action, so the
// emptied sets are a passing state.
void AlertFilterStore::_syncWithFleetStore() {
  auto org = fleet_ ? fleet_->currentOrganization() : nullptr;
  units_.clear();
  if (!org) {
    selectedRoomsets_.clear();
    selectedRooms_.clear();
    allRooms_.clear();
    availableRoomsets_.clear();
    availableRooms_.clear();
    setRoomIds({});
    return;
  }
  const auto roomsets = organizationRoomsets();
  // Files units under the same labels that selectedRoomsets_ holds; the tests for rooms of
  // selected units compare the two.
  fileUnits(units_, roomsets);
  std::vector<std::string> labels;
  for (const auto& rs : roomsets) labels.push_back(roomsetLabelOf(*rs));
  availableRoomsets_.replaceAll({});
  addAll(availableRoomsets_, labels);
  FilterRoomIds ids;
  availableRooms_.replaceAll({});
  addAll(availableRooms_, _getSortedRoomIds(roomsets, &ids));
  setRoomIds(std::move(ids));

  selectedRoomsets_.clear();
  selectedRooms_.clear();
  allRooms_.clear();
  std::vector<std::string> roomList;
  const auto& fleetSelection = fleet_->selectedRoomsets();
  // An explicit but empty selection narrows nothing: like no explicit selection, it selects all
  // units and their rooms.
  if (fleet_->hasExplicitRoomsetSelection() && !fleetSelection.empty()) {
    std::unordered_set<std::string> chosen;
    for (const auto& rs : fleetSelection) {
      const auto label = roomsetLabelOf(*rs);
      selectedRoomsets_.insert(label);
      chosen.insert(label);
    }
    std::vector<RoomsetPtr> kept;
    // Matched by label, so units that share a chosen label are all kept, in the organization's
    // order rather than that of the fleet's selection.
    for (const auto& rs : roomsets)
      if (chosen.count(roomsetLabelOf(*rs))) kept.push_back(rs);
    roomList = _getSortedRoomIds(kept);
  } else {
    addAll(selectedRoomsets_, labels);
    roomList = _getSortedRoomIds(roomsets);
  }
  // After this derivation allRooms_ covers the rooms of the selected units, while availableRooms_
  // covers those of all units.
  addAll(allRooms_, roomList);
  addAll(selectedRooms_, allRooms_.values());
}

// Holds addresses of the alert's own fields, so a place must not be used after the alert is gone
// or has changed them.
AlertFilterStore::AlertPlace AlertFilterStore::placeOf(const ObservableAlert& alert) {
  return AlertPlace{&alert.roomsetOid(), &alert.roomset(), &alert.room()};
}

void AlertFilterStore::syncWithAlertsAndFleet(
    const base::rx::ObservableList<std::shared_ptr<ObservableAlert>>& alerts) {
  syncWithPlaces("_AlertFilterStore.syncWithAlertsAndFleet", true, [&](const auto& visit) {
    for (const auto& a : alerts.items()) visit(placeOf(*a));
  });
}

void AlertFilterStore::syncWithAlertPlacesAndFleet(const std::vector<AlertPlace>& places) {
  syncWithPlaces("_AlertFilterStore.syncWithAlertsAndFleet", true, [&](const auto& visit) {
    for (const auto& place : places) visit(place);
  });
}

void AlertFilterStore::resyncWithHeldPlaces() {
  auto org = fleet_ ? fleet_->currentOrganization() : nullptr;
  // Held places belong to the organization they were seen in and are dropped when another one is
  // current. The stored organization is an address that is compared here, not followed.
  if (org.get() != heldPlacesOrganization_) heldPlaces_.clear();
  // Moved to a local because the merge empties and refills heldPlaces_ while it visits these
  // places, and the places it visits point into this list.
  const auto held = std::move(heldPlaces_);
  syncWithPlaces("_AlertFilterStore.syncWithFleetRooms", true, [&](const auto& visit) {
    for (const auto& place : held) visit(AlertPlace{&place.roomsetOid, &place.roomset, &place.room});
  });
}

// Hashes the addresses, not the texts, which costs the same however long the names are. Equal
// texts at different addresses count as different places here; the sets filled later bring them
// together.
std::size_t AlertFilterStore::PlaceHash::operator()(const AlertPlace& p) const noexcept {
  auto mix = [](std::size_t h, const void* v) {
    return h ^ (std::hash<const void*>{}(v) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
  };
  return mix(mix(std::hash<const void*>{}(p.roomsetOid), p.roomset), p.room);
}

// `eachPlace` is handed a visitor and must call it before returning, with places whose texts live
// that long. The merge notes what the old selection covered, builds the new offer from fleet and
// places, then trims the selection to the offer and extends it.
template <class EachPlace>
void AlertFilterStore::syncWithPlaces(std::string_view actionName, bool holdPlaces, EachPlace&& eachPlace) {
  base::rx::action(actionName, [&] {
    auto org = fleet_ ? fleet_->currentOrganization() : nullptr;
    if (holdPlaces) {
      // Cleared before the organization is tested, so without an organization no old place
      // survives.
      heldPlaces_.clear();
      heldPlacesOrganization_ = org.get();
    }
    if (!org) {
      availableRoomsets_.clear();
      availableRooms_.clear();
      selectedRoomsets_.clear();
      selectedRooms_.clear();
      allRooms_.clear();
      units_.clear();
      setRoomIds({});
      return;
    }
    // Whether the selection covered what was offered until now, before the offer changes: rooms and units come
    // in pieces and in any order (a first page of the fleet, alerts of units not yet known), and a selection of
    // everything offered so far must take what comes next.
    const bool roomsetsFollow =
        availableRoomsets_.peek().empty() ||
        (!selectedRoomsets_.peek().empty() && containsAll(selectedRoomsets_, availableRoomsets_.values()));
    // Has to run before units_ and availableRooms_ are rebuilt, since it judges the old selection
    // against the old offer.
    const bool roomsFollow = roomsFollowUnits();

    const auto roomsets = organizationRoomsets();
    std::vector<std::string> fleetLabels;
    std::unordered_set<std::string> fleetLabelSet, fleetIds;
    for (const auto& rs : roomsets) {
      fleetLabels.push_back(roomsetLabelOf(*rs));
      fleetLabelSet.insert(fleetLabels.back());
      // Units without a roomset oid are left out here, and alerts can reach them by label alone.
      if (auto id = rs->roomsetOid(); id && !id->empty()) fleetIds.insert(*id);
    }
    FilterRoomIds ids;
    const auto sortedRooms = _getSortedRoomIds(roomsets, &ids);
    const std::unordered_set<std::string> sortedRoomSet(sortedRooms.begin(), sortedRooms.end());
    units_.clear();
    fileUnits(units_, roomsets);

    // Each distinct place once, in the order the alerts first name them: what follows depends on the place
    // alone. An alert's unit and room are texts shared by every alert that names them (ObservableAlert), so a
    // place is three addresses: 100,000 alerts name some 2,000 of them.
    std::vector<std::string> alertRoomsets, alertRooms;
    VerdictsByAddress idBelongs, labelBelongs, seenRoomsets;
    std::unordered_set<std::string> seenRooms;
    std::unordered_set<AlertPlace, PlaceHash> distinct;
    eachPlace([&](const AlertPlace& place) {
      if (!distinct.insert(place).second) return;
      // Every distinct place is kept, also of units the fleet does not list yet: they may come later.
      if (holdPlaces) heldPlaces_.push_back({*place.roomsetOid, *place.roomset, *place.room});
      const auto& oid = *place.roomsetOid;
      const auto& label = *place.roomset;
      // Either name is enough: a known unit oid under a changed label belongs, and so does a known
      // label without an oid. An empty oid is not looked up.
      const bool belongs = (!oid.empty() && idBelongs.of(&oid, [&] { return fleetIds.count(oid) > 0; })) ||
                           labelBelongs.of(&label, [&] { return fleetLabelSet.count(label) > 0; });
      if (!belongs) return;
      if (!label.empty() && seenRoomsets.firstTime(&label)) alertRoomsets.push_back(label);
      const auto& room = *place.room;
      // A place without a room still had its unit offered by the step above.
      if (!room || room->empty()) return;
      // The fleet's room of that unit and label, else a room known from the alerts alone.
      std::string id;
      if (const auto* known = ids.idOfPlace(oid, label, *room)) {
        id = *known;
      } else {
        id = alertRoomIdOf(oid, label, *room);
        // Filed at once so that later places find it: after oid "u7", unit "West", room "12", a
        // place that says just "West" and "12" resolves to this same id and adds no second room.
        ids.add(id, *room, {}, oid, label);
      }
      // Fleet rooms are in the sorted list already, so they go no further. A room known from
      // alerts passes once and takes its unit from the first place that names it.
      if (sortedRoomSet.count(id) || !seenRooms.insert(id).second) return;
      alertRooms.push_back(id);
      if (!label.empty()) units_[id].push_back(label);
    });
    // Set after all places were visited, because the visits still add rooms to it.
    setRoomIds(std::move(ids));

    // The fleet's units lead and those from alerts follow; a label present in both is held once by
    // the set.
    std::vector<std::string> nextRoomsets = fleetLabels;
    nextRoomsets.insert(nextRoomsets.end(), alertRoomsets.begin(), alertRoomsets.end());
    std::vector<std::string> nextRooms = sortedRooms;
    for (const auto& r : alertRooms)
      if (!sortedRoomSet.count(r)) nextRooms.push_back(r);

    std::vector<std::string> sortedRoomUnique(sortedRoomSet.begin(), sortedRoomSet.end());
    // Measured against the fleet's new list but with the selection still untouched, so before the
    // trimming below. If the fleet has rooms 1 and 2, both are selected and an alert brings room
    // 3, then 3 is selected as well.
    const bool allRoomsetsSelected =
        fleetLabels.empty() || (!selectedRoomsets_.peek().empty() && containsAll(selectedRoomsets_, fleetLabels));
    const bool allRoomsSelected =
        sortedRoomSet.empty() || (!selectedRooms_.peek().empty() && containsAll(selectedRooms_, sortedRoomUnique));

    availableRoomsets_.replaceAll({});
    addAll(availableRoomsets_, nextRoomsets);
    availableRooms_.replaceAll({});
    addAll(availableRooms_, nextRooms);

    // Drops what is no longer offered. It comes before the tests for an empty selection, so a
    // selection whose entries have all gone turns into "everything".
    keepOnly(selectedRoomsets_, availableRoomsets_);
    keepOnly(selectedRooms_, availableRooms_);
    // Units are settled before rooms, because roomsOfSelectedUnits below reads the selected units.
    if (selectedRoomsets_.peek().empty() || allRoomsetsSelected || roomsetsFollow)
      addAll(selectedRoomsets_, availableRoomsets_.values());
    // Say West holds 1 and 2, both selected, and East holds 5, unselected with its unit. When room
    // 3 arrives in West, not all fleet rooms are selected but the rooms follow their units, so 3
    // joins and 5 stays out. An empty selection counts as everything, so a merge after
    // selectNoRooms selects all offered rooms.
    if (selectedRooms_.peek().empty() || allRoomsSelected)
      addAll(selectedRooms_, availableRooms_.values());
    else if (roomsFollow)
      addAll(selectedRooms_, roomsOfSelectedUnits());  // a room that came to a selected unit is selected
    // Here allRooms_ takes the whole offer, wider than the rooms of selected units that
    // _syncWithFleetStore puts into it.
    allRooms_.replaceAll(availableRooms_.values());
  });
}

// ---- actions ----

void AlertFilterStore::setDateRange(std::optional<DateRange> range) {
  // A range given by the caller keeps its own end, so the flag goes off; an absent range clears
  // the dates.
  base::rx::action("_AlertFilterStore.setDateRange", [&] {
    dateRange_.set(range);
    dateRangeFollowsClock_.set(false);
  });
}

// Takes the start alone; the end follows the clock from then on.
void AlertFilterStore::setDateRange(SwitchDateRange range) { setDefaultDateRange(range.start); }

void AlertFilterStore::setDateOption(std::optional<std::string> option) {
  base::rx::action("_AlertFilterStore.setDateOption", [&] { selectedDateOption_.set(std::move(option)); });
}

void AlertFilterStore::toggleAlertType(const std::string& typeName) {
  base::rx::action("_AlertFilterStore.toggleAlertType", [&] {
    if (!selectedAlertTypes_.erase(typeName)) selectedAlertTypes_.insert(typeName);
  });
}

void AlertFilterStore::toggleRoomset(const std::string& roomsetLabel) {
  base::rx::action("_AlertFilterStore.toggleRoomset", [&] {
    if (!fleet_ || !fleet_->currentOrganization()) return;
    std::vector<RoomPtr> collected;
    for (const auto& rs : organizationRoomsets())
      if (auto rooms = rs->rooms()) collected.insert(collected.end(), rooms->begin(), rooms->end());
    // A room belongs by the label of its own unit, not by the unit that lists it, and one without
    // a unit or label matches nothing. Just the organization's rooms are collected, so rooms known
    // only from alerts are not touched by the toggle.
    auto inRoomset = [&](const RoomPtr& r) {
      auto own = r->roomset();
      return own && own->label() == roomsetLabel;
    };
    if (selectedRoomsets_.contains(roomsetLabel)) {
      selectedRoomsets_.erase(roomsetLabel);
      for (const auto& r : collected) {
        if (!inRoomset(r)) continue;
        const auto id = roomIdOf(*r);
        allRooms_.erase(id);
        selectedRooms_.erase(id);
      }
    } else {
      selectedRoomsets_.insert(roomsetLabel);
      for (const auto& r : collected)
        if (inRoomset(r)) allRooms_.insert(roomIdOf(*r));
      // Selects all of allRooms_, not just the rooms of this unit: a room of another unit that
      // toggleRoom took out is still in allRooms_ and becomes selected again.
      addAll(selectedRooms_, allRooms_.values());
    }
  });
}

void AlertFilterStore::toggleRoom(const std::string& roomId) {
  base::rx::action("_AlertFilterStore.toggleRoom", [&] {
    if (!selectedRooms_.erase(roomId)) selectedRooms_.insert(roomId);
  });
}

void AlertFilterStore::selectAllRooms() {
  base::rx::action("_AlertFilterStore.selectAllRooms", [&] {
    if (!fleet_ || !fleet_->currentOrganization()) return;
    const auto roomsets = organizationRoomsets();
    // With units selected, "all" means the rooms those units list, and allRooms_ stays as it is.
    // With none selected, all the fleet's units and rooms are taken. Rooms known only from alerts
    // are not added in either case.
    if (!selectedRoomsets_.peek().empty()) {
      selectedRooms_.clear();
      for (const auto& rs : roomsets) {
        if (!selectedRoomsets_.contains(roomsetLabelOf(*rs))) continue;
        if (auto rooms = rs->rooms())
          for (const auto& r : *rooms) selectedRooms_.insert(roomIdOf(*r));
      }
      return;
    }
    std::vector<std::string> labels, rooms;
    for (const auto& rs : roomsets) {
      labels.push_back(roomsetLabelOf(*rs));
      if (auto list = rs->rooms())
        for (const auto& r : *list) rooms.push_back(roomIdOf(*r));
    }
    selectedRoomsets_.replaceAll({});
    addAll(selectedRoomsets_, labels);
    selectedRooms_.replaceAll({});
    addAll(selectedRooms_, rooms);
    allRooms_.replaceAll({});
    addAll(allRooms_, rooms);
  });
}

void AlertFilterStore::selectNoRooms() {
  base::rx::action("_AlertFilterStore.selectNoRooms", [&] { selectedRooms_.clear(); });
}

void AlertFilterStore::filterRoomOnly(const std::string& roomId) {
  // The selected units stay as they are. If the room's unit offers others too, roomsFollowUnits
  // turns false, so the next merge does not bring them back on that ground.
  base::rx::action("_AlertFilterStore.filterRoomOnly", [&] { selectedRooms_.replaceAll({roomId}); });
}

// Dates end at the default, not empty: the option has to be cleared first, because
// _initializeDefaultDateRange does nothing while one is set. Units and rooms are left alone.
void AlertFilterStore::clearFilters() {
  base::rx::action("_AlertFilterStore.clearFilters", [&] {
    selectedAlertTypes_.replaceAll(defaultTypeNames());
    setDateRange(std::optional<DateRange>{});
    setDateOption(std::nullopt);
    _initializeDefaultDateRange();
  });
}

void AlertFilterStore::resetDefaultFilters() {
  base::rx::action("_AlertFilterStore.resetDefaultFilters", [&] {
    selectedAlertTypes_.replaceAll(defaultTypeNames());
    // Takes rooms known only from alerts off the offer, but leaves heldPlaces_ as it was, so a
    // later resync for the same organization can offer them again.
    _syncWithFleetStore();
    clearFilters();
    setDateOption(std::string(kDefaultDateOption));
    setDefaultDateRange(now() - kDefaultRangeSpan);
  });
}

void AlertFilterStore::_initializeDefaultDateRange() {
  // An option that is already chosen is kept, together with its dates.
  if (selectedDateOption_.peek()) return;
  setDateOption(std::string(kDefaultDateOption));
  setDefaultDateRange(now() - kDefaultRangeSpan);
}

// Takes the stored range and the flag, not dateRange(): a restored filter then goes on following
// the clock instead of stopping at the moment it was saved.
FilterState AlertFilterStore::_fromStore() const {
  return FilterState{.selectedAlertTypes = selectedAlertTypes_.values(),
                     .selectedRoomsets = selectedRoomsets_.values(),
                     .selectedRooms = selectedRooms_.values(),
                     .dateRange = dateRange_.peek(),
                     .selectedDateOption = selectedDateOption_.peek(),
                     .dateRangeFollowsClock = dateRangeFollowsClock_.peek()};
}

void AlertFilterStore::saveCurrentFilter() {
  base::rx::action("_AlertFilterStore.saveCurrentFilter", [&] { filterHistory_.push_back(_fromStore()); });
}

void AlertFilterStore::popLastFilter() {
  base::rx::action("_AlertFilterStore.popLastFilter", [&] {
    if (filterHistory_.peek().empty()) return;
    // Copied before the removal, since a reference into the history would not outlive it. With an
    // empty history the call changes nothing.
    FilterState last = filterHistory_.peek().back();
    filterHistory_.removeAt(filterHistory_.peek().size() - 1);
    applyFilterState(last);
  });
}

// Puts the sets back as they were saved, without comparing them to the present offer; the next
// merge drops units and rooms that have gone.
void AlertFilterStore::applyFilterState(const FilterState& state) {
  base::rx::action("_AlertFilterStore.applyFilterState", [&] {
    selectedAlertTypes_.replaceAll(state.selectedAlertTypes);
    selectedRoomsets_.replaceAll(state.selectedRoomsets);
    selectedRooms_.replaceAll(state.selectedRooms);
    dateRange_.set(state.dateRange);
    // Without a range there is nothing to follow, so the flag stays off whatever was saved.
    dateRangeFollowsClock_.set(state.dateRange && state.dateRangeFollowsClock);
    selectedDateOption_.set(state.selectedDateOption);
  });
}

void AlertFilterStore::_cleanupUnavailableAlertTypes() {
  base::rx::action("_AlertFilterStore._cleanupUnavailableAlertTypes", [&] {
    const auto names = defaultTypeNames();
    std::vector<std::string> kept;
    const std::unordered_set<std::string> allowed(names.begin(), names.end());
    for (const auto& n : selectedAlertTypes_.peek())
      if (allowed.count(n)) kept.push_back(n);
    // Types no longer offered go, then all offered ones are added. With "fall" alone selected, the
    // result is therefore the full default list, "fall" included.
    selectedAlertTypes_.replaceAll(kept);
    addAll(selectedAlertTypes_, names);
  });
}

void AlertFilterStore::_setupReaction() {
  // Drops earlier reactions, so setting up again does not leave two of each.
  reactions_.clear();
  if (!fleet_) return;
  FleetStore* fleet = fleet_.get();
  // The fleet's selection of units, and its rooms and units as they arrive (a page of the fleet after the
  // alerts' last merge): the derivation follows both, once per change. A merge that brings units changes both
  // at once, and two reactions made the derivation over every room twice in its turn. What is watched of the
  // rooms is the organization's raw lists and references, cheap to read, not the rooms' own records, which
  // change all the time.
  reactions_.push_back(base::rx::reaction(
      [fleet] {
        FleetWatch watch;
        // The ids stand beside the pointers so that a unit whose oid changes while the object
        // stays the same is noticed as a change.
        for (const auto& rs : fleet->selectedRoomsets()) watch.selectionIds.push_back(rs->roomsetOid());
        watch.selection = fleet->selectedRoomsets().values();
        auto org = fleet->currentOrganization();
        if (!org) return watch;
        auto refs = [](const RefMap& map) {
          std::size_t n = 0;
          // The extra one per key makes a new key visible even with an empty list: {a: [1, 2]}
          // counts 3, and adding b: [] makes it 4.
          for (const auto& [key, list] : map) n += list.size() + 1;
          return n;
        };
        auto& shape = watch.rooms;
        // The address stands for which organization is current, so a switch is seen even when all
        // counts agree.
        shape.push_back(reinterpret_cast<std::uintptr_t>(org.get()));
        shape.push_back(org->allRooms().size());
        shape.push_back(refs(org->SourceDTO_RoomsetRefs()));
        shape.push_back(refs(org->SourceDTO_RoomRefs()));
        for (const auto& rs : org->dtoRoomsets()) {
          shape.push_back(refs(rs->SourceDTO_RoomRefs()));
          // The label is hashed in because renaming a unit alters no count, yet the filter's units
          // go by label.
          shape.push_back(std::hash<std::string>{}(roomsetLabelOf(*rs)));
        }
        return watch;
      },
      [this](const FleetWatch& now, const std::optional<FleetWatch>& before) {
        // The first run has nothing to compare with and counts as a changed selection.
        const bool selectionChanged =
            !before || before->selection != now.selection || before->selectionIds != now.selectionIds;
        if (!selectionChanged) {
          // Only rooms or units changed, so the merge runs and the user's own selection is carried
          // over instead of being replaced by the fleet's.
          resyncWithHeldPlaces();
          return;
        }
        base::rx::action("_AlertFilterStore._syncWithFleetStore", [&] {
          if (fleet_->hasExplicitRoomsetSelection() && !fleet_->selectedRoomsets().empty()) {
            _syncWithFleetStore();
            // The rooms known only from alerts come back at once, not at the next alert merge; and new rooms
            // or units are offered.
            if (!heldPlaces_.empty() || !before || before->rooms != now.rooms) resyncWithHeldPlaces();
            return;
          }
          // Every unit selected, and every room: the synchronisation from an empty selection gives what the
          // fleet's selection does, then the rooms known only from alerts, in one derivation.
          selectedRoomsets_.clear();
          selectedRooms_.clear();
          resyncWithHeldPlaces();
        });
      },
      // A turn after the fleet's change, not inside the merge that made it: the derivation over every room
      // (10-20 ms at 2,000) and the merge's own reactions each in a turn of their own, every change of that
      // turn seen once.
      {.name = "_AlertFilterStore.fleetReaction", .later = true}));
  reactions_.push_back(base::rx::reaction(
      [fleet]() -> std::optional<bool> {
        auto org = fleet->currentOrganization();
        // Absent differs from false, so the arrival of an unmigrated organization triggers the
        // cleanup too. The handler ignores the value and reads the default types itself.
        if (!org) return std::nullopt;
        return org->orgIsMigrated();
      },
      [this](const std::optional<bool>&) { _cleanupUnavailableAlertTypes(); },
      {.name = "_AlertFilterStore.migrationReaction"}));
}

// The computed values are read untracked, so that printing the store inside a derivation does not
// tie that derivation to them. A range that follows the clock prints "now" as its end.
std::string AlertFilterStore::toString() const {
  std::ostringstream out;
  auto range = dateRange_.peek();
  out << "selectedAlertTypes: " << joined(selectedAlertTypes_) << "\n"
      << "selectedRoomsets: " << joined(selectedRoomsets_) << "\n"
      << "selectedRooms: " << joined(selectedRooms_) << "\n"
      << "allRooms: " << joined(allRooms_) << "\n"
      << "availableRoomsets: " << joined(availableRoomsets_) << "\n"
      << "availableRooms: " << joined(availableRooms_) << "\n"
      << "dateRange: "
      << (range ? wire::formatDateTime(localDateTime(range->start)) + " - " +
                      (dateRangeFollowsClock_.peek() ? std::string("now")
                                                     : wire::formatDateTime(localDateTime(range->end)))
                : std::string("null"))
      << "\n"
      << "selectedDateOption: " << selectedDateOption_.peek().value_or("null") << "\n"
      << "filterHistory: " << filterHistory_.peek().size() << "\n"
      << "areAllTypesSelected: " << (base::rx::untracked([&] { return areAllTypesSelected_.get(); }) ? "true" : "false")
      << "\n"
      << "currentFilter: " << base::rx::untracked([&] { return currentFilter_.get().toString(); });
  return out.str();
}

void registerAlertFilterStore(di::ServiceLocator& locator) {
  // The factories keep this pointer and run at the first lookup, so the locator has to outlive
  // them, and FleetStore may be registered after this call.
  di::ServiceLocator* l = &locator;
  locator.registerLazySingleton<AlertFilterStore>(
      [l] { return std::make_shared<AlertFilterStore>(l->get<FleetStore>()); });
  // Both interfaces resolve through the store's own registration, so they share its one instance
  // and its state.
  locator.registerLazySingleton<AlertFilterStoreSwitchInterface>([l] { return l->get<AlertFilterStore>(); });
  locator.registerLazySingleton<AlertFilterStoreSessionInterface>([l] { return l->get<AlertFilterStore>(); });
}

}  // namespace ulvi
