#include "tevra/presentation/my_app/kiosk_page.h"

#include <gtkmm/widget.h>

#include <chrono>
#include <ctime>
#include <limits>
#include <memory>

#include "base/rx/batch.h"
#include "base/sys/clock.h"
#include "tevra/presentation/features/kiosk/follow_up/follow_up_flow.h"
#include "tevra/presentation/features/kiosk/kiosk/components/kiosk_page_facts.h"
#include "tevra/presentation/features/kiosk/kiosk/components/new_events_row.h"
#include "tevra/presentation/features/kiosk/kiosk/view/kiosk_view.h"
#include "tevra/presentation/features/kiosk/message_banner/organization_message_banner.h"
#include "tevra/presentation/features/kiosk/room_details/alerts_configuration_widget.h"
#include "tevra/presentation/features/kiosk/room_details/store/room_details_store.h"
#include "tevra/presentation/features/kiosk/room_details_dialog/room_details_dialog_body.h"
#include "tevra/presentation/features/kiosk/room_details_dialog/store/room_sensor_switch.h"
#include "tevra/presentation/my_app/app_router.h"
#include "ulvi_common/core/extensions/date_range_extension.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/alert/alert_filter_store.h"
#include "ulvi_common/domain/store/alert/alert_store.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/presentation/login/smart/smart_login_wiring.h"
#include "ulvi_common/presentation/ui/karvo_scaffold.h"
#include "ulvi_common/presentation/ui/navigator.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/widgets/floating_window/floating_window_service.h"
#include "ulvi_common/presentation/widgets/floating_window/multi_follow_up_store_interface.h"
#include "ulvi_common/presentation/widgets/multi_follow_up_badge.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace tevra::presentation::my_app {

namespace {

using base::async::Task;

// The "admin" entry of the roles.
constexpr std::int64_t kAdminRole = 4;
constexpr int kRoomAlertsDays = 30;

// Local midnight `days` days before today.
std::chrono::system_clock::time_point midnightDaysAgo(std::chrono::system_clock::time_point now, int days) {
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  local.tm_mday -= days;
  local.tm_hour = local.tm_min = local.tm_sec = 0;
  local.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

}  // namespace

// The room details of a room: a personal login first on a kiosk; while it is open the alert list shows the
// room's last 30 days, and the filters from before come back when it closes, however it closes.
Task<void> openKioskRoomDetails(ui::OverlayHost& host, std::shared_ptr<ulvi::ObservableRoom> room,
                                std::function<Task<bool>()> checkRights) {
  if (checkRights) {
    auto asking = checkRights();
    if (!co_await asking) co_return;
  }
  auto& locator = ulvi::di::ServiceLocator::current();
  auto fleet = locator.get<ulvi::FleetStore>();
  auto filters = locator.tryGet<ulvi::AlertFilterStore>();
  auto alerts = locator.tryGet<ulvi::AlertStore>();
  if (filters) filters->saveCurrentFilter();
  fleet->setCurrentRoom(room);
  if (filters) {
    ulvi::FilterState state;
    for (const auto& type : filters->defaultAlertTypes()) state.selectedAlertTypes.emplace_back(type.name());
    const auto roomset = room->roomset();
    state.selectedRoomsets = {roomset ? roomset->label().value_or("") : std::string()};
    state.selectedRooms = {room->label().value_or(room->oid().value_or(""))};
    const auto now = base::sys::Clock::current().now();
    state.dateRange = ulvi::DateRange::between(midnightDaysAgo(now, kRoomAlertsDays), now);
    state.selectedDateOption = "Last 30 days";
    filters->applyFilterState(state);
  }
  if (alerts) alerts->getRoomAlerts();

  tevra::kiosk::details::RoomDetailsDialogOptions options;
  options.showSummary = true;
  options.showSpokenTexts = false;
  // One room details store for the detection settings and the header's sensor switch.
  if (auto store = locator.tryGet<tevra::kiosk::RoomDetailsStore>()) {
    options.services.sensorSwitch =
        std::make_shared<tevra::kiosk::details::SensorSwitchOf<tevra::kiosk::RoomDetailsStore>>(store);
    options.detectionSettings = [store](tevra::kiosk::RoomPtr r, ulvi::PopupStore& popup) {
      tevra::kiosk::AlertsConfigurationWidgetOptions o;
      o.store = store;
      return tevra::kiosk::makeAlertsConfigurationWidget(std::move(r), popup, std::move(o));
    };
  }
  // Named, not a temporary of the co_await expression (g++ 12 destroys such temporaries twice).
  auto showing = tevra::kiosk::details::showRoomDetailsDialog(host, room, std::move(options));
  co_await showing;
  fleet->setCurrentRoom(nullptr);
  if (filters) filters->popLastFilter();
}

std::unique_ptr<Gtk::Widget> makeKioskPage() {
  auto& locator = ulvi::di::ServiceLocator::current();
  auto fleet = locator.get<ulvi::FleetStore>();
  tevra::kiosk::KioskViewOptions options;
  options.facts = tevra::kiosk::kioskViewFactsFrom(locator);
  options.actions = tevra::kiosk::kioskViewActionsFrom(locator);
  // The count is logged when it changes: what a run's log shows of the grid without a screenshot.
  options.grid.groups = [fleet, shown = std::make_shared<std::size_t>(std::numeric_limits<std::size_t>::max())] {
    auto groups = fleet->roomsGroupedByRoomset();
    std::size_t rooms = 0;
    for (const auto& group : groups) rooms += group.rooms.size();
    if (rooms != *shown) {
      *shown = rooms;
      ulvi::smartPrint(rooms == 0 ? std::string("KioskPage: no rooms to show")
                                  : "KioskPage: showing " + std::to_string(rooms) + " rooms in " +
                                        std::to_string(groups.size()) + " care units");
    }
    return groups;
  };
  options.grid.actions = tevra::kiosk::SensorCardActions::fromLocator();

  // The follow-up of a room: a personal login first on a kiosk, refused to the admin role, a floating window
  // while another one is open.
  auto router = locator.get<AppRouter>();
  ui::OverlayHost& host = router->navigator().host();
  auto flow = tevra::kiosk::follow_up::FollowUpFlow::fromLocator();
  flow.checkRights = ulvi::makeSmartLoginWiring(locator, host).checkRights;
  flow.isAdmin = [users = locator.get<ulvi::UserStore>()] {
    auto user = users->user();
    return user && user->role() == kAdminRole;
  };
  flow.multiAvailable = [fleet] { return fleet->currentOrganization() != nullptr; };
  auto checkRights = flow.checkRights;
  auto roomDetails = [&host, checkRights](const tevra::kiosk::RoomPtr& room) {
    openKioskRoomDetails(host, room, checkRights).detach();
  };
  flow.onViewRoomDetails = roomDetails;
  options.grid.onRoomTap = roomDetails;
  auto facts = tevra::kiosk::KioskPageFacts::fromLocator();
  facts.openRoom = roomDetails;
  options.grid.context = tevra::kiosk::cardContextOf(facts);
  options.banner = [] { return tevra::kiosk::banner::makeOrganizationMessageBanner(); };
  options.newEventCards = [facts] { return tevra::kiosk::makeNewEventsRow(facts); };
  // Multiple follow-up is offered while an organization is current; the badge follows that.
  if (auto windows = locator.tryGet<ulvi::FloatingWindowService>()) {
    auto watched = locator.get<ulvi::MultiFollowUpStoreInterface>();
    options.followUpBadge = [fleet, watched, windows]() -> std::unique_ptr<Gtk::Widget> {
      return std::make_unique<ui::Observer>([fleet, watched, windows] {
        const bool enabled = fleet->currentOrganization() != nullptr;
        return base::rx::untracked([&] { return ulvi::makeMultiFollowUpBadge(*watched, *windows, enabled); });
      });
    };
  }
  options.grid.onFollowUp = [&host, flow](const tevra::kiosk::RoomPtr& room) {
    tevra::kiosk::follow_up::openRoomFollowUp(host, room, flow).detach();
  };
  options.actions.restoreFloatingWindows = [flow, fleet]() -> base::async::Task<void> {
    if (!fleet->currentOrganization()) co_return;
    co_await tevra::kiosk::follow_up::restoreFloatingFollowUps(flow, fleet->allRooms());
  };
  options.actions.closeFloatingWindows = [flow] { tevra::kiosk::follow_up::closeFloatingFollowUps(flow); };
  return ui::makeKarvoScaffold(tevra::kiosk::makeKioskView(std::move(options)),
                               {.title = "tevra.page.title.kiosk", .backgroundClass = ""});
}

}  // namespace tevra::presentation::my_app
