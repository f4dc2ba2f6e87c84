#include "tevra/presentation/my_app/kiosk_page.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>
#include <gtkmm/revealer.h>
#include <gtkmm/widget.h>

#include <chrono>
#include <limits>
#include <memory>

#include "base/async/scheduler.h"
#include "base/rx/batch.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/sensor_edit_panel.h"
#include "tevra/presentation/features/insights/utils/insights_dialog_utils.h"
#include "tevra/presentation/features/kiosk/follow_up/follow_up_flow.h"
#include "tevra/presentation/features/kiosk/kiosk/components/kiosk_page_facts.h"
#include "tevra/presentation/features/kiosk/kiosk/components/new_events_row.h"
#include "tevra/presentation/features/kiosk/kiosk/view/kiosk_view.h"
#include "tevra/presentation/features/kiosk/message_banner/organization_message_banner.h"
#include "tevra/presentation/my_app/app_router.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/presentation/login/smart/smart_login_wiring.h"
#include "ulvi_common/presentation/ui/karvo_scaffold.h"
#include "ulvi_common/presentation/ui/named.h"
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

// A failed card action's message, in a strip of its own under the grid: the grid's view gets shorter while it
// shows, so the message lies over no card, no top-bar control and no drawer. Two sentences to read: 8 s.
class ActionMessageStrip final : public Gtk::Revealer {
 public:
  ActionMessageStrip() {
    set_name("kioskActionMessage");
    set_transition_type(Gtk::REVEALER_TRANSITION_TYPE_NONE);
    auto* bar = Gtk::make_managed<Gtk::EventBox>();
    // Read out when it comes, as a snack bar is.
    bar->get_accessible()->set_role(Atk::ROLE_NOTIFICATION);
    bar->get_style_context()->add_class("snack-bar");
    bar->get_style_context()->add_class("error");
    text_ = ui::named<Gtk::Label>("kioskActionMessageText");
    text_->set_line_wrap(true);
    text_->set_margin_top(8);
    text_->set_margin_bottom(8);
    bar->add(*text_);
    add(*bar);
    show_all();
    set_reveal_child(false);
  }

  void say(const std::string& text) {
    if (text.empty()) {
      hide_.cancel();
      set_reveal_child(false);
      return;
    }
    text_->set_text(text);
    set_reveal_child(true);
    hide_ = base::async::Scheduler::current().after(std::chrono::seconds(8), [this] { set_reveal_child(false); });
  }

 private:
  Gtk::Label* text_ = nullptr;
  base::async::TimerHandle hide_;
};

}  // namespace

// The room details of a room: a personal login first on a kiosk; the shared opening keeps the room's last
// 30 days on the alert list while it is open and brings the filters back when it closes. After the login the
// details show the room the grid shows again, as the follow-up does: a switch made in them reaches its card.
Task<void> openKioskRoomDetails(ui::OverlayHost& host, std::shared_ptr<ulvi::ObservableRoom> room,
                                std::function<Task<bool>()> checkRights,
                                std::function<std::shared_ptr<ulvi::ObservableRoom>(const std::string&)> currentRoom) {
  if (!room) co_return;
  if (checkRights) {
    auto asking = checkRights();
    if (!co_await asking) co_return;
  }
  if (const auto oid = room->oid(); oid && currentRoom) {
    auto shown = tevra::kiosk::follow_up::roomAsShown(*oid, std::move(currentRoom), host.scheduler());
    room = co_await shown;
    if (!room) {
      ulvi::smartPrint("Room details: room " + *oid + " is no longer shown, nothing opened");
      co_return;
    }
  }
  auto form = tevra::insights::kioskRoomDetailsForm({});  // the rights were checked above
  // The maker's administrators' settings button: the sensor's edit panel, once the details have closed.
  form.options.openSensorAdmin = [&host](const std::shared_ptr<ulvi::ObservableRoom>& r) {
    tevra::admin::sotra::openSensorEditPanel(host, r, "SensorEdit").detach();
  };
  auto opening = tevra::insights::openRoomDetails(host, std::move(room), std::move(form));
  co_await opening;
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
  // Made before the grid: a card only speaks to it while both are on the page.
  auto* strip = Gtk::make_managed<ActionMessageStrip>();
  options.grid.actions.sayFailure = [strip](const std::string& text) { strip->say(text); };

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
  flow.currentRoom = [fleet](const std::string& oid) -> std::shared_ptr<ulvi::ObservableRoom> {
    for (const auto& r : fleet->allRooms())
      if (r && r->oid() == oid) return r;
    return nullptr;
  };
  auto checkRights = flow.checkRights;
  auto roomDetails = [&host, checkRights, currentRoom = flow.currentRoom](const tevra::kiosk::RoomPtr& room) {
    openKioskRoomDetails(host, room, checkRights, currentRoom).detach();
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
  auto page = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  page->pack_start(*Gtk::manage(tevra::kiosk::makeKioskView(std::move(options)).release()), Gtk::PACK_EXPAND_WIDGET);
  page->pack_start(*strip, Gtk::PACK_SHRINK);
  page->show();
  return ui::makeKarvoScaffold(std::move(page), {.title = "tevra.page.title.kiosk", .backgroundClass = ""});
}

}  // namespace tevra::presentation::my_app
