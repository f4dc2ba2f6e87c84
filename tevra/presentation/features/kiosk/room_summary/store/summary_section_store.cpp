/*
 * Derives what a room's summary shows from the shared alert, organization and message stores.
 * roomAlertsIgnoringDate filters and sorts the room's alerts, period picks a range from them or
 * returns the user's choice, and the list, tiles and remaining count build on these two. Derived
 * values are not cached; the store itself keeps the choice, the number of visible rows and how far
 * the alert load has come. The constructor sets up a reaction and a timer for that last part.
 * seeAll passes the period in effect on to the alert filter and then navigates.
 */
#include "tevra/presentation/features/kiosk/room_summary/store/summary_section_store.h"

#include <algorithm>

#include "base/rx/batch.h"
#include "base/rx/reaction.h"
#include "base/sys/clock.h"
#include "tevra/presentation/features/kiosk/room_summary/store/summary_periods.h"
#include "ulvi_common/core/extensions/date_time_helper.h"
#include "ulvi_common/core/models/interfaces/current_organization_interface.h"
#include "ulvi_common/core/models/observables/model_time.h"
#include "ulvi_common/core/models/observables/observable_alert.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/alert/alert_filter_store.h"
#include "ulvi_common/domain/store/alert/alert_store.h"
#include "ulvi_common/domain/store/auth/interfaces/session_router_interface.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/domain/store/message/message_store.h"
#include "ulvi_common/presentation/navDrawer/store/nav_drawer_store.h"

namespace tevra::kiosk::summary {
namespace {

// The periods the adaptive default tries, shortest first.
constexpr std::string_view kAdaptiveLabels[] = {"Last 7 days", "Last 30 days", "Last 3 months", "Last 6 months"};
// This and the adaptive labels must be labels in summaryPeriods(), since period() dereferences the
// lookup's result without a test.
constexpr std::string_view kFallbackLabel = "Last 6 months";

// A date ahead of the clock (a sensor's skewed clock) counts as now, as the alert store's day buckets do.
bool inRange(const ulvi::ObservableAlert& alert, const std::optional<ulvi::DateRange>& range, TimePoint now) {
  if (!range) return true;
  const auto t = std::min(ulvi::instantOf(alert.date()), now);
  // Both ends count as inside the range.
  return t >= range->start && t <= range->end;
}

// The kind of alert a room's state is, if it is one.
std::optional<ulvi::AlertType> liveKind(ulvi::AlertStatus status) {
  switch (status) {
    case ulvi::AlertStatus::fallAlert:
      return ulvi::AlertType::fall;
    case ulvi::AlertStatus::bedExit:
      return ulvi::AlertType::bedExit;
    case ulvi::AlertStatus::longTermMissing:
      return ulvi::AlertType::longTermMissing;
    case ulvi::AlertStatus::noBedReturn:
      return ulvi::AlertType::noBedReturn;
    default:
      return std::nullopt;
  }
}

}  // namespace

// Services the locator does not have stay null, and the summary does without them.
SummarySectionServices SummarySectionServices::fromLocator(ulvi::di::ServiceLocator& locator) {
  SummarySectionServices s;
  s.alerts = locator.tryGet<ulvi::AlertStore>();
  s.filters = locator.tryGet<ulvi::AlertFilterStore>();
  s.fleet = locator.tryGet<ulvi::FleetStore>();
  s.messages = locator.tryGet<ulvi::MessageStore>();
  // Router and drawer are looked up at the time of the call, not here. Both functions hold the
  // locator by reference, so it has to outlive them.
  s.navigate = [&locator](const std::string& path) {
    if (auto router = locator.tryGet<ulvi::SessionRouterInterface>()) router->go(path);
  };
  s.selectEventsDrawerItem = [&locator] {
    if (auto drawer = locator.tryGet<ulvi::NavDrawerStore>())
      drawer->setSelectedDrawerItem(ulvi::NavDrawerCategoryType::events);
  };
  return s;
}

SummarySectionStore::SummarySectionStore(std::shared_ptr<ulvi::ObservableRoom> room, SummarySectionServices services)
    : room_(std::move(room)), services_(std::move(services)) {
  if (!services_.alerts) return;
  // A load that ends while the summary shows brings the room's alerts in.
  sawLoading_ = base::rx::untracked([&] { return services_.alerts->isLoading(); });
  // With sawLoading_ seeded above, a load already under way at construction still counts when it
  // ends, whereas a false with no load seen before it sets nothing.
  watchLoad_ = base::rx::reaction([this] { return services_.alerts->isLoading(); },
                                  [this](bool loading) {
                                    if (loading) {
                                      sawLoading_ = true;
                                    } else if (sawLoading_) {
                                      loadEnded_.set(true);
                                    }
                                  });
  auto& scheduler = services_.scheduler ? *services_.scheduler : base::async::Scheduler::current();
  // The timer sets an observable, so after the 10 seconds awaitingAlerts() changes for its readers
  // even if the alert store never reports anything.
  wait_ = scheduler.after(kAlertsWait, [this] {
    base::rx::action("_SummarySectionState.waitedLongEnough", [&] { waitedLongEnough_.set(true); });
  });
}

bool SummarySectionStore::awaitingAlerts() const {
  // The wait is there for the adaptive default; a chosen period does not depend on which alerts
  // have arrived.
  if (!services_.alerts || hasUserChoice_.get()) return false;
  const auto& alerts = *services_.alerts;
  // Tested before the signs of a finished load: while another load runs or starts, an earlier one
  // that ended does not stop the wait, only the timer does.
  if (alerts.isLoading() || alerts.isStarting()) return !waitedLongEnough_.get();
  if (loadEnded_.get() || alerts.loadingProgress() >= 1.0 || alerts.hasError()) return false;
  return !waitedLongEnough_.get();
}

// The label comes first because roomAlertsIgnoringDate compares this text with the room named in
// each alert.
std::string SummarySectionStore::roomIdentity() const {
  if (!room_) return {};
  if (auto label = room_->label()) return *label;
  return room_->oid().value_or(std::string());
}

Alerts SummarySectionStore::roomAlertsIgnoringDate() const {
  if (!services_.alerts) return {};
  std::optional<std::string> orgLabel;
  if (services_.fleet)
    if (auto org = services_.fleet->currentOrganization()) orgLabel = org->organizationLabel();
  const std::string identity = roomIdentity();
  Alerts out;
  for (const auto& alert : services_.alerts->alerts()) {
    if (!alert) continue;
    if (orgLabel && alert->organizationLabel() != *orgLabel) continue;
    // An alert without a room compares as empty text, so it matches only an empty identity.
    if (alert->room().value_or(std::string()) != identity) continue;
    const auto& status = alert->status();
    if (status && (*status == "False Alert" || *status == "FA")) continue;
    if (!alert->isListableType()) continue;
    out.push_back(alert);
  }
  // Newest first; the stable sort keeps alerts of the same instant in the store's order.
  std::stable_sort(out.begin(), out.end(), [](const AlertPtr& a, const AlertPtr& b) {
    return ulvi::instantOf(a->date()) > ulvi::instantOf(b->date());
  });
  return out;
}

SummarySectionStore::Period SummarySectionStore::period() const {
  if (hasUserChoice_.get())
    if (const auto& chosen = chosen_.get()) return *chosen;
  // One reading of the clock serves all candidates, so their ranges cannot fall on different sides
  // of midnight.
  const auto now = base::sys::Clock::current().now();
  const Alerts all = roomAlertsIgnoringDate();
  // The alert in progress is one of the room's alerts, listed or not yet.
  std::optional<TimePoint> live;
  if (room_ && liveKind(room_->getAlertStatus()))
    if (const auto since = room_->liveAlertCreatedAt()) live = std::min(ulvi::instantOf(*since), now);
  std::string_view label = kFallbackLabel;
  // The first period that holds an alert wins. If the newest is 12 days old, "Last 7 days" holds
  // nothing and "Last 30 days" is taken. With no match the label stays at the fallback.
  for (std::string_view candidate : kAdaptiveLabels) {
    const auto range = convertToRange(candidate, now, services_.timeZone);
    if ((live && range && *live >= range->start && *live <= range->end) ||
        std::any_of(all.begin(), all.end(), [&](const AlertPtr& a) { return inRange(*a, range, now); })) {
      label = candidate;
      break;
    }
  }
  return Period{convertToRange(label, now, services_.timeZone), std::string(periodByLabel(label)->key),
                std::string(label)};
}

// Keeps the newest-first order of roomAlertsIgnoringDate.
Alerts SummarySectionStore::alertsInPeriod() const {
  const auto range = period().range;
  const auto now = base::sys::Clock::current().now();
  Alerts out;
  for (const auto& alert : roomAlertsIgnoringDate())
    if (inRange(*alert, range, now)) out.push_back(alert);
  return out;
}

bool SummarySectionStore::isLoading() const {
  if (awaitingAlerts()) return true;
  // A reload over a period that already has alerts does not count as loading, so what is listed
  // can stay on screen.
  return services_.alerts && services_.alerts->isLoading() && alertsInPeriod().empty();
}

// Without an organization store or a current organization the answer is no, which leaves the tiles
// at falls and bed exits.
bool SummarySectionStore::servedByCoreServer() const {
  if (!services_.fleet) return false;
  auto org = services_.fleet->currentOrganization();
  return org && org->orgIsMigrated();
}

std::optional<ulvi::AlertType> SummarySectionStore::liveAlertNotListed() const {
  if (!room_) return std::nullopt;
  const auto type = liveKind(room_->getAlertStatus());
  if (!type) return std::nullopt;
  // Listed when an alert of its kind began no earlier than the state the card shows (a minute's margin).
  const auto since = room_->currentStateMinutesAgo();
  const auto now = base::sys::Clock::current().now();
  for (const auto& alert : alertsInPeriod()) {
    if (!alert || alert->type().value() != type->value()) continue;
    // With a state 5 minutes old the line is 6 minutes back: an alert of the same kind from 5 and
    // a half minutes ago stands for the state, while one from 20 minutes ago is an earlier event
    // and does not. When the state's age is unknown, any alert of that kind in the period will do.
    if (!since || ulvi::instantOf(alert->date()) >= now - std::chrono::minutes(*since + 1)) return std::nullopt;
  }
  return type;
}

std::optional<SummarySectionStore::LiveAlert> SummarySectionStore::liveAlert() const {
  const auto type = liveAlertNotListed();
  if (!type) return std::nullopt;
  // room_ is not null here, because liveAlertNotListed() gives no kind without a room.
  return LiveAlert{*type, room_->liveAlertCreatedAt()};
}

std::vector<EventTile> SummarySectionStore::tiles() const {
  auto tiles = countEventTiles(alertsInPeriod(), servedByCoreServer());
  // Two listed falls and a fall in progress that is not listed make 3. A live kind that has no
  // tile adds nothing.
  if (const auto live = liveAlertNotListed())
    for (auto& tile : tiles)
      if (tile.type.value() == live->value()) ++tile.count;
  return tiles;
}

std::size_t SummarySectionStore::remaining() const {
  const std::size_t total = alertsInPeriod().size();
  const std::size_t shown = visibleCount_.get();
  // The counts are unsigned, so 7 alerts with 10 rows allowed would wrap around if subtracted.
  // With 35 alerts, 25 remain at first and 5 after one showMore().
  return total > shown ? total - shown : 0;
}

std::set<std::string> SummarySectionStore::unwatchedIds() const {
  return services_.messages ? services_.messages->getAllUnwatchedAlertIds() : std::set<std::string>{};
}

void SummarySectionStore::choosePeriod(std::string_view label) {
  const SummaryPeriod* p = periodByLabel(label);
  if (!p) return;
  // Choice and flag are set in one action because period() needs both: the flag alone would still
  // lead to the adaptive default.
  base::rx::action("_SummarySectionState.choosePeriod", [&] {
    chosen_.set(Period{convertToRange(label, base::sys::Clock::current().now(), services_.timeZone),
                       std::string(p->key), std::string(p->label)});
    hasUserChoice_.set(true);
  });
}

// The result may pass the number of alerts, which remaining() allows for.
void SummarySectionStore::showMore() { visibleCount_.set(visibleCount_.peek() + kShowMoreStep); }

void SummarySectionStore::seeAll() {
  // Period, room and roomset are read before the filter is touched, and untracked, so a caller
  // inside a reaction does not come to depend on them.
  const Period inEffect = base::rx::untracked([&] { return period(); });
  const std::string identity = base::rx::untracked([&] { return roomIdentity(); });
  std::string roomsetLabel;
  if (room_)
    if (auto rs = base::rx::untracked([&] { return room_->roomset(); }))
      roomsetLabel = base::rx::untracked([&] { return rs->label(); }).value_or(std::string());
  if (auto filters = services_.filters) {
    base::rx::action("_SummarySectionState.seeAll", [&] {
      // Has to come first, or the filter saved would already be the narrowed one.
      filters->saveCurrentFilter();
      filters->setDateRange(inEffect.range);
      filters->setDateOption(inEffect.key);
      filters->filterRoomOnly(room_ ? base::rx::untracked([&] { return ulvi::AlertFilterStore::roomIdOf(*room_); })
                                    : identity);
      // Adds the room's roomset to the filter. The state takes its alert types and rooms from the
      // filter as it stands, so filterRoomOnly must have run before.
      if (!roomsetLabel.empty()) {
        ulvi::FilterState state;
        state.selectedAlertTypes = filters->selectedAlertTypes().values();
        state.selectedRoomsets = {roomsetLabel};
        state.selectedRooms = filters->selectedRooms().values();
        state.dateRange = inEffect.range;
        state.selectedDateOption = inEffect.key;
        filters->applyFilterState(state);
      }
    });
  }
  // Comes after the filter changes, so the alert list opens already narrowed. It happens without a
  // filter store too.
  if (services_.navigate) services_.navigate(std::string(kAlertListRoute));
  if (services_.selectEventsDrawerItem) services_.selectEventsDrawerItem();
}

int SummarySectionStore::videoCount(const ulvi::ObservableAlert& alert) {
  const auto& children = alert.children();
  // No children gives 1, three give 4.
  return static_cast<int>(children ? children->size() : 0) + 1;
}

AlertItemModel SummarySectionStore::itemModel(const ulvi::ObservableAlert& alert) const {
  AlertItemModel m = insights::alertItemModelOf(alert);
  // An alert that names no care unit is shown under its room's.
  if (m.careUnit.empty() && room_)
    if (auto rs = room_->roomset()) m.careUnit = rs->label().value_or(std::string());
  return m;
}

}  // namespace tevra::kiosk::summary
