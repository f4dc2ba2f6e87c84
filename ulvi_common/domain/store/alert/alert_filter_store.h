#pragma once

// AlertFilterStore: the one process-wide set of filters through which the screens look at alerts and alert
// statistics (alert types, roomsets by label, rooms by id, a date range with its preset name) and a stack of
// earlier filter states, so that a screen can narrow the filter for a while and put it back. It derives from
// the fleet store's current organization, its roomset selection and the alerts held which roomsets and rooms
// can be offered, and in which order. Cells, computed values and actions are named "_AlertFilterStore.<x>".
// Loop thread only; writes nothing to storage and talks to no server.
//
// Rooms are told apart by their id (`roomIdOf`), never by their label, which rooms of two units may share;
// screens show a room's label (`roomLabel`). Roomsets are named by their label, else their oid. An empty
// selection selects nothing.
//
// The default date range (90 days up to now) ends at the current time of each read (base::sys::Clock) for as
// long as nothing but the defaults set it, so a kiosk that runs for days keeps seeing its new alerts; a range
// that a screen or the user sets keeps its end.

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/rx/computed.h"
#include "base/rx/disposer.h"
#include "base/rx/observable.h"
#include "base/rx/observable_list.h"
#include "base/rx/observable_set.h"
#include "ulvi_common/constants/alert_type.h"
#include "ulvi_common/core/extensions/date_range_extension.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/alert.h"
#include "ulvi_common/domain/store/auth/interfaces/alert_filter_store_session_interface.h"
#include "ulvi_common/domain/store/fleet/interfaces/organization_switch_targets.h"

namespace ulvi {

namespace di {
class ServiceLocator;
}

class FleetStore;
class ObservableAlert;
class ObservableRoom;
class ObservableRoomset;

// A snapshot of the filter: three sets in their order, the date range and the preset name.
struct FilterState {
  std::vector<std::string> selectedAlertTypes;
  std::vector<std::string> selectedRoomsets;
  std::vector<std::string> selectedRooms;  // room ids
  std::optional<DateRange> dateRange;
  std::optional<std::string> selectedDateOption;
  // The range was the default one, whose end follows the clock; restoring the state keeps it following.
  bool dateRangeFollowsClock = false;
};

// The rooms the filter knows, by id: each one's label, and the id an alert's room has, from the alert's room oid
// or else from its unit and room label. Made again at each derivation; one snapshot is never changed. Each id is
// held once, as a key of the labels: the other maps point at it, and a room oid that is the room's id itself (the
// common case) is found there without an entry of its own. Moved, never copied (the pointers stay valid).
class FilterRoomIds {
 public:
  FilterRoomIds() = default;
  FilterRoomIds(FilterRoomIds&&) = default;
  FilterRoomIds& operator=(FilterRoomIds&&) = default;
  FilterRoomIds(const FilterRoomIds&) = delete;
  FilterRoomIds& operator=(const FilterRoomIds&) = delete;

  // The label shown for `id`; the id itself for an id not known.
  const std::string& labelOf(const std::string& id) const;
  // The room an alert names by its room oid, when one is known.
  const std::string* idOfRoomOid(const std::string& roomOid) const;
  // The room an alert names by its unit (id, else label) and room label, when one is known.
  const std::string* idOfPlace(const std::string& unitOid, const std::string& unit, const std::string& room) const;
  // The room of an alert: by its room oid, else by its place.
  const std::string* idOfAlert(const ObservableAlert& alert) const;

  // Files a room under its id with its label, its oids and its places.
  void add(const std::string& id, const std::string& label, const std::vector<std::string>& oids,
           const std::string& unitOid, const std::string& unit);
  bool contains(const std::string& id) const { return labels_.count(id) > 0; }
  bool operator==(const FilterRoomIds& other) const;

 private:
  using Index = std::unordered_map<std::string, const std::string*>;  // → a key of labels_
  static std::string placeKey(char kind, const std::string& unit, const std::string& room);
  static bool sameIndex(const Index& a, const Index& b);
  std::unordered_map<std::string, std::string> labels_;  // id → label
  Index byOid_;                                          // a room oid other than its room's id → id
  Index byPlace_;                                        // unit and room label → id (the first room filed)
};

class AlertFilterStore : public AlertFilterStoreSwitchInterface, public AlertFilterStoreSessionInterface {
 public:
  static constexpr std::chrono::seconds kDefaultRangeSpan{7'776'000};  // 90 days
  static constexpr std::string_view kDefaultDateOption = "last_3_months";

  explicit AlertFilterStore(std::shared_ptr<FleetStore> fleet);
  ~AlertFilterStore() override;
  AlertFilterStore(const AlertFilterStore&) = delete;
  AlertFilterStore& operator=(const AlertFilterStore&) = delete;

  // ---- observable fields ----
  const base::rx::ObservableSet<std::string>& selectedAlertTypes() const { return selectedAlertTypes_; }
  const base::rx::ObservableSet<std::string>& selectedRoomsets() const { return selectedRoomsets_; }
  // Room ids, like allRooms and availableRooms.
  const base::rx::ObservableSet<std::string>& selectedRooms() const { return selectedRooms_; }
  const base::rx::ObservableSet<std::string>& allRooms() const { return allRooms_; }
  const base::rx::ObservableSet<std::string>& availableRoomsets() const { return availableRoomsets_; }
  const base::rx::ObservableSet<std::string>& availableRooms() const { return availableRooms_; }
  // Tracked. The rooms' ids as the last derivation knew them (never null).
  std::shared_ptr<const FilterRoomIds> roomIds() const { return roomIds_.get(); }
  // Tracked. The label a screen shows for a room id.
  std::string roomLabel(const std::string& id) const { return roomIds_.get()->labelOf(id); }
  // Tracked. A default range ends at the clock's now.
  std::optional<DateRange> dateRange() const;
  bool dateRangeFollowsClock() const { return dateRangeFollowsClock_.get(); }
  std::optional<std::string> selectedDateOption() const { return selectedDateOption_.get(); }
  const base::rx::ObservableList<FilterState>& filterHistory() const { return filterHistory_; }

  // ---- computed values ----
  std::vector<AlertType> defaultAlertTypes() const { return defaultAlertTypes_.get(); }
  bool areAllTypesSelected() const { return areAllTypesSelected_.get(); }
  ulvicore::AlertFilter currentFilter() const { return currentFilter_.get(); }

  // ---- actions ----
  void syncWithAlertsAndFleet(const base::rx::ObservableList<std::shared_ptr<ObservableAlert>>& alerts);
  // Where an alert is, as it holds it: its unit's id and name and its room (texts shared by every alert naming
  // them, so an address is a text).
  struct AlertPlace {
    const std::string* roomsetOid = nullptr;
    const std::string* roomset = nullptr;
    const std::optional<std::string>* room = nullptr;
    bool operator==(const AlertPlace&) const = default;
  };
  static AlertPlace placeOf(const ObservableAlert& alert);
  struct PlaceHash {
    std::size_t operator()(const AlertPlace& p) const noexcept;
  };
  // The same synchronisation from the distinct places of the alerts, in the order the alerts first name them
  // (worked out ahead by the caller while those alerts stay unchanged).
  void syncWithAlertPlacesAndFleet(const std::vector<AlertPlace>& places);
  // A range set here (or none) keeps its end.
  void setDateRange(std::optional<DateRange> range);
  // The organization switch re-establishes the default span: it follows the clock like the initial range.
  void setDateRange(SwitchDateRange range) override;
  void setDateOption(std::optional<std::string> option);
  void toggleAlertType(const std::string& typeName);
  void toggleRoomset(const std::string& roomsetLabel);
  void toggleRoom(const std::string& roomId);
  void selectAllRooms();
  void selectNoRooms();
  void filterRoomOnly(const std::string& roomId);
  // Default types and the default range; roomsets and rooms stay.
  void clearFilters() override;
  void resetDefaultFilters();
  void saveCurrentFilter();
  void popLastFilter();
  void applyFilterState(const FilterState& state);

  // Room "label", else "oid", else "N/A"; roomset "label", else "oid".
  static std::string roomLabelOf(const ObservableRoom& room);
  // The id the filter knows a room by: its oid, else its record's oid, else its label.
  static std::string roomIdOf(const ObservableRoom& room);
  // The id of a room known only from alerts: its unit's id (else label) and its label.
  static std::string alertRoomIdOf(const std::string& unitOid, const std::string& unit, const std::string& room);
  static std::string roomsetLabelOf(const ObservableRoomset& roomset);

  std::string toString() const;

 private:
  using RoomsetPtr = std::shared_ptr<ObservableRoomset>;
  using RoomPtr = std::shared_ptr<ObservableRoom>;
  // Built with parentheses: braces around a name would make it the set's first entry.
  using Names = base::rx::ObservableSet<std::string>;

  FilterState _fromStore() const;
  void _syncWithFleetStore();
  // The synchronisation in one action; `eachPlace(visit)` hands visit the places of the alerts in order.
  // `holdPlaces`: the distinct places are kept for resyncWithHeldPlaces.
  template <class EachPlace>
  void syncWithPlaces(std::string_view actionName, bool holdPlaces, EachPlace&& eachPlace);
  // The ids of the rooms of `roomsets` in display order; `ids`, when given, learns their labels and places.
  static std::vector<std::string> _getSortedRoomIds(const std::vector<RoomsetPtr>& roomsets,
                                                    FilterRoomIds* ids = nullptr);
  void setRoomIds(FilterRoomIds ids);
  void _setupReaction();
  void _initializeDefaultDateRange();
  void _cleanupUnavailableAlertTypes();
  void setDefaultDateRange(std::chrono::system_clock::time_point start);
  std::vector<RoomsetPtr> organizationRoomsets() const;
  std::vector<std::string> defaultTypeNames() const;

  // Whether the room selection was every offered room of the selected units (the default, and what a fleet
  // selection of units gives), read before a synchronisation changes the sets.
  bool roomsFollowUnits() const;
  // The rooms `units_` files under the selected units.
  std::vector<std::string> roomsOfSelectedUnits() const;
  // The synchronisation again from the places last seen in the alerts, when the fleet's rooms or units change
  // with no alert change after them.
  void resyncWithHeldPlaces();

  std::shared_ptr<FleetStore> fleet_;
  // Each offered room's units (by id: a room two units list has both), as the last derivation offered them.
  std::unordered_map<std::string, std::vector<std::string>> units_;
  // The distinct places of the alerts of the last synchronisation, for the organization they were read for.
  struct HeldPlace {
    std::string roomsetOid;
    std::string roomset;
    std::optional<std::string> room;
  };
  std::vector<HeldPlace> heldPlaces_;
  // What the fleet reaction watches: the fleet's selection of units, and the shape of its rooms and units.
  struct FleetWatch {
    std::vector<std::shared_ptr<ObservableRoomset>> selection;
    std::vector<std::optional<std::string>> selectionIds;
    std::vector<std::size_t> rooms;
    bool operator==(const FleetWatch&) const = default;
  };
  const void* heldPlacesOrganization_ = nullptr;

  Names selectedAlertTypes_ = Names("_AlertFilterStore.selectedAlertTypes");
  Names selectedRoomsets_ = Names("_AlertFilterStore.selectedRoomsets");
  Names selectedRooms_ = Names("_AlertFilterStore.selectedRooms");
  Names allRooms_ = Names("_AlertFilterStore.allRooms");
  Names availableRoomsets_ = Names("_AlertFilterStore.availableRoomsets");
  Names availableRooms_ = Names("_AlertFilterStore.availableRooms");
  base::rx::Observable<std::shared_ptr<const FilterRoomIds>> roomIds_{std::make_shared<const FilterRoomIds>(),
                                                                      "_AlertFilterStore.roomIds"};
  base::rx::Observable<std::optional<DateRange>> dateRange_{std::nullopt, "_AlertFilterStore.dateRange"};
  base::rx::Observable<bool> dateRangeFollowsClock_{false, "_AlertFilterStore.dateRangeFollowsClock"};
  base::rx::Observable<std::optional<std::string>> selectedDateOption_{std::string(kDefaultDateOption),
                                                                       "_AlertFilterStore.selectedDateOption"};
  base::rx::ObservableList<FilterState> filterHistory_{"_AlertFilterStore.filterHistory"};

  base::rx::Computed<std::vector<AlertType>> defaultAlertTypes_;
  base::rx::Computed<bool> areAllTypesSelected_;
  base::rx::Computed<ulvicore::AlertFilter> currentFilter_;

  std::vector<base::rx::Disposer> reactions_;
};

// Registers one lazy instance under AlertFilterStore, AlertFilterStoreSwitchInterface and
// AlertFilterStoreSessionInterface, made with the locator's FleetStore.
void registerAlertFilterStore(di::ServiceLocator& locator);

}  // namespace ulvi
