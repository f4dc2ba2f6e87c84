#pragma once

// The state of one room summary on screen: the room's alerts (this organization's, listable kinds, not false
// alerts, newest first), the period in effect (the chosen one, else the first of the last 7 days, 30 days,
// 3 months and 6 months that holds one of the room's alerts, else the last 6 months; while the room's alerts
// are not in yet the summary says it is loading, so that no period shows that a moment later changes), the
// alert in progress from the room's own record while the alert list does not hold it, the alerts of that
// period, how many rows are shown, and the hand-over of room and period to the alert list of the events
// screen. Every read is tracked; the adaptive period is computed afresh at every read, so it follows the
// alerts as they arrive. Loop thread only.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/scheduler.h"
#include "base/rx/disposer.h"
#include "base/rx/observable.h"
#include "tevra/presentation/features/insights/store/alert_item_model.h"
#include "tevra/presentation/features/kiosk/room_summary/store/events_count_tiles.h"
#include "ulvi_common/constants/alert_type.h"
#include "ulvi_common/core/extensions/date_range_extension.h"
#include "ulvi_common/data/network/wire/date_time.h"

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
  // The timer that stops waiting for the alerts; none: Scheduler::current() at construction.
  base::async::Scheduler* scheduler = nullptr;

  // The process's stores, router and drawer store from `locator`.
  static SummarySectionServices fromLocator(ulvi::di::ServiceLocator& locator);
};

class SummarySectionStore {
 public:
  static constexpr std::size_t kInitialVisibleCount = 10;
  static constexpr std::size_t kShowMoreStep = 20;
  static constexpr std::string_view kAlertListRoute = "/insights/alert-list";
  // The longest the summary waits for the room's alerts (an account whose alert history never comes).
  static constexpr std::chrono::milliseconds kAlertsWait{10'000};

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
  // Before a choice, until the room's alerts are in: the alert store has finished a load (one that began
  // while the summary showed, or a whole fetch before), failed, or kept the summary waiting kAlertsWait.
  bool awaitingAlerts() const;
  // Awaiting the alerts, or the alert store is loading and the period holds no alert yet.
  bool isLoading() const;
  bool servedByCoreServer() const;
  // The tiles count the room's alert in progress too while the alert list has not got it yet (it comes with the
  // next alert synchronisation): the details never say "0" of what the card shows.
  std::vector<EventTile> tiles() const;
  // The kind of the room's alert in progress when no alert of the period stands for it yet.
  std::optional<ulvi::AlertType> liveAlertNotListed() const;
  // That alert as the summary lists it: its kind and, from the room's record, when it began.
  struct LiveAlert {
    ulvi::AlertType type;
    std::optional<ulvi::wire::DateTime> since;
  };
  std::optional<LiveAlert> liveAlert() const;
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
  base::rx::Observable<bool> loadEnded_{false, "_SummarySectionState.loadEnded"};
  base::rx::Observable<bool> waitedLongEnough_{false, "_SummarySectionState.waitedLongEnough"};
  bool sawLoading_ = false;
  base::rx::Disposer watchLoad_;
  base::async::TimerHandle wait_;
};

}  // namespace tevra::kiosk::summary
