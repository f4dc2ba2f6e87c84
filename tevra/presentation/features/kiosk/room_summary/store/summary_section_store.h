#pragma once

// The state of one room summary on screen: the room's alerts (this organization's, listable kinds, not false
// alerts, newest first), the period in effect (the chosen one, else the first of the last 7 days, 30 days,
// 3 months and 6 months that holds one of the room's alerts, else the last 6 months), the alerts of that
// period, how many rows are shown, and the hand-over of room and period to the alert list of the events
// screen. Every read is tracked; the adaptive period is computed afresh at every read, so it follows the
// alerts as they arrive. Loop thread only.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/rx/observable.h"
#include "tevra/presentation/features/insights/store/alert_item_model.h"
#include "tevra/presentation/features/kiosk/room_summary/store/events_count_tiles.h"
#include "ulvi_common/core/extensions/date_range_extension.h"

namespace ulvi {
class AlertFilterStore;
class AlertStore;
class CurrentOrganizationInterface;
class MessageStore;
class ObservableAlert;
class ObservableRoom;
namespace di {
class ServiceLocator;
}
}  // namespace ulvi

namespace tevra::kiosk::summary {

using AlertPtr = std::shared_ptr<ulvi::ObservableAlert>;
using Alerts = std::vector<AlertPtr>;

// One event as the event video dialog is given it.
using AlertItemModel = tevra::insights::AlertItemModel;

struct SummarySectionServices {
  std::shared_ptr<ulvi::AlertStore> alerts;
  std::shared_ptr<ulvi::AlertFilterStore> filters;
  // The current organization; none: the organization test is skipped.
  std::shared_ptr<ulvi::CurrentOrganizationInterface> fleet;
  // The unwatched alerts; none: every alert reads as watched.
  std::shared_ptr<ulvi::MessageStore> messages;
  // Goes to a route of the application router.
  std::function<void(const std::string& path)> navigate{};
  // Marks the events entry of the navigation drawer as selected.
  std::function<void()> selectEventsDrawerItem{};
  // The zone of the periods (an IANA id); empty: the machine's.
  std::string timeZone{};

  // The process's stores, router and drawer store from `locator`.
  static SummarySectionServices fromLocator(ulvi::di::ServiceLocator& locator);
};

class SummarySectionStore {
 public:
  static constexpr std::size_t kInitialVisibleCount = 10;
  static constexpr std::size_t kShowMoreStep = 20;
  static constexpr std::string_view kAlertListRoute = "/insights/alert-list";

  struct Period {
    std::optional<ulvi::DateRange> range;
    std::string key;
    std::string label;
    bool operator==(const Period&) const = default;
  };

  SummarySectionStore(std::shared_ptr<ulvi::ObservableRoom> room, SummarySectionServices services);
  SummarySectionStore(const SummarySectionStore&) = delete;
  SummarySectionStore& operator=(const SummarySectionStore&) = delete;

  const std::shared_ptr<ulvi::ObservableRoom>& room() const { return room_; }
  // The room's label, else its oid, else empty text.
  std::string roomIdentity() const;
  Alerts roomAlertsIgnoringDate() const;
  Period period() const;
  Alerts alertsInPeriod() const;
  // The alert store is loading and the period holds no alert yet.
  bool isLoading() const;
  bool servedByCoreServer() const;
  // The tiles count the room's alert in progress too while the alert list has not got it yet (it comes with the
  // next alert synchronisation): the details never say "0" of what the card shows.
  std::vector<EventTile> tiles() const;
  // The kind of the room's alert in progress when no alert of the period stands for it yet.
  std::optional<ulvi::AlertType> liveAlertNotListed() const;
  std::size_t visibleCount() const { return visibleCount_.get(); }
  // Rows of the period beyond those shown.
  std::size_t remaining() const;
  bool hasUserChoice() const { return hasUserChoice_.get(); }
  // Capture ids of the alerts no one has watched yet.
  std::set<std::string> unwatchedIds() const;

  // ---- actions ----
  // Picks the period labelled `label` (a label of no period is ignored); its range is fixed now.
  void choosePeriod(std::string_view label);
  void showMore();
  // Narrows the alert filter to this room and period (after saving the filter in force), opens the alert list
  // and selects the events entry of the drawer.
  void seeAll();

  // The alert's grouped children plus itself.
  static int videoCount(const ulvi::ObservableAlert& alert);
  AlertItemModel itemModel(const ulvi::ObservableAlert& alert) const;

 private:
  std::shared_ptr<ulvi::ObservableRoom> room_;
  SummarySectionServices services_;
  base::rx::Observable<bool> hasUserChoice_{false, "_SummarySectionState.hasUserChoice"};
  base::rx::Observable<std::optional<Period>> chosen_{std::nullopt, "_SummarySectionState.chosen"};
  base::rx::Observable<std::size_t> visibleCount_{kInitialVisibleCount, "_SummarySectionState.visibleCount"};
};

}  // namespace tevra::kiosk::summary
