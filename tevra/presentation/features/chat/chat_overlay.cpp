#include "tevra/presentation/features/chat/chat_overlay.h"

#include <gdkmm/rectangle.h>
#include <gtkmm/container.h>
#include <gtkmm/overlay.h>

#include <algorithm>
#include <exception>
#include <utility>

#include "base/async/scheduler.h"
#include "tevra/presentation/features/chat/state/chat_panel_state.h"
#include "tevra/services/desktop/url_launcher.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/domain/store/chat/chat_store.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/presentation/ui/floating_button_room.h"
#include "ulvi_common/presentation/ui/karvo_scaffold.h"
#include "ulvi_common/presentation/ui/navigator.h"
#include "ulvi_common/presentation/ui/panel_controller.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/utils/karvo_app.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::presentation::features::chat {

namespace {

using ulvi::di::ServiceLocator;

constexpr int kButtonInset = 8;

// The widget named `name` in `widget` that is on screen, else null: the shown page's bottom bar ("bottomBar" of
// the scaffold) and its version.
Gtk::Widget* shownNamed(Gtk::Widget& widget, const char* name) {
  if (!widget.get_mapped()) return nullptr;
  if (widget.get_name() == name) return &widget;
  auto* container = dynamic_cast<Gtk::Container*>(&widget);
  if (!container) return nullptr;
  Gtk::Widget* found = nullptr;
  container->forall([&found, name](Gtk::Widget& child) {
    if (!found) found = shownNamed(child, name);
  });
  return found;
}

class ChatOverlayView final : public Gtk::Overlay {
 public:
  ChatOverlayView(std::unique_ptr<Gtk::Widget> page, ChatOverlayOptions options)
      : page_(std::move(page)),
        locator_(options.locator ? *options.locator : ServiceLocator::current()),
        kiosk_(options.linuxKiosk ? *options.linuxKiosk : ulvi::KarvoApp::isLinuxKiosk()),
        scheduler_(options.scheduler ? *options.scheduler : base::async::Scheduler::current()),
        users_(options.session ? options.session : locator_.tryGet<ulvi::UserStore>()),
        fleet_(options.organization ? options.organization : locator_.tryGet<ulvi::FleetStore>()),
        panels_(options.panels ? options.panels : locator_.tryGet<ui::PanelController>()),
        currentLocation_(std::move(options.currentLocation)),
        links_(std::move(options.links)) {
    set_name("chatOverlay");
    add(*page_);
    page_->show();
    ui::Navigator* navigator = options.navigator;
    if (!links_.browser) links_.browser = openInBrowser;
    // Before the default placement, which would stop the emission.
    scope_.keep(signal_get_child_position().connect(sigc::mem_fun(*this, &ChatOverlayView::placeChild), false));
    if (navigator) {
      scope_.connect(navigator->signalRouteChanged(), [this](const std::string&) {
        recordLocation();
        if (button_) queue_resize();  // the new page may have a bottom bar, or none
      });
    }
    scope_.react([this] { return available(); }, [this](bool on) { on ? install() : uninstall(); });
    if (panels_) {
      scope_.react([this] { return panels_->hasBlockingOverlay(); },
                   [this](bool) {
                     if (button_) queue_resize();
                   });
    }
  }

  // The button goes with the overlay, and so does its room (a room still to be published is cancelled).
  ~ChatOverlayView() override { ui::floatingButtonRoom().set({}); }

 private:
  static void openInBrowser(const std::string& url) {
    try {
      services::desktop::UrlLauncher::instance()->launch(url).detach();
    } catch (const std::exception& e) {
      ulvi::Logger::instance().debug(std::string("Chat: no url launcher (") + e.what() + ")");
    }
  }

  // Read in a reaction: the session values it depends on rebuild the layer.
  bool available() const {
    ChatAvailabilityInputs in;
    in.kioskMachine = kiosk_;
    in.loggedIn = users_ && users_->isLoggedIn();
    in.kioskLoggedIn = users_ && users_->isKioskLoggedIn();
    in.hasOrganization = fleet_ && fleet_->currentOrganization() != nullptr;
    in.hasChatStore = locator_.isRegistered<ulvi::ChatStore>();
    return chatAvailability(in) == ChatUnavailable::none;
  }

  void install() {
    if (panel_) return;
    store_ = locator_.get<ulvi::ChatStore>();
    button_ = makeChatFloatingButton(*store_);
    add_overlay(*button_);
    panel_ = makeChatPanel(*store_, links_, &scheduler_);
    add_overlay(*panel_);
    recordLocation();
  }

  void uninstall() {
    panel_.reset();
    button_.reset();
    store_.reset();
    publishRoom({});
  }

  // Told after the allocation that found it: the bar and a sheet then make their room on the next layout.
  void publishRoom(ui::FloatingButtonRoom room) {
    if (room == room_) return;
    room_ = room;
    publishing_ = scheduler_.post([room] { ui::floatingButtonRoom().set(room); });
  }

  void recordLocation() {
    if (!store_ || !currentLocation_) return;
    try {
      const std::string location = currentLocation_();
      if (!location.empty()) store_->setCurrentRoute(location);
    } catch (...) {
      // The last location recorded stays.
    }
  }

  bool placeChild(Gtk::Widget* child, Gdk::Rectangle& where) {
    const int width = get_allocated_width();
    const int height = get_allocated_height();
    if (button_ && child == button_.get()) {
      int minimum = 0;
      int natural = 0;
      int minimumHeight = 0;
      int naturalHeight = 0;
      child->get_preferred_width(minimum, natural);
      child->get_preferred_height_for_width(natural, minimumHeight, naturalHeight);
      // Beside an open dialog's actions the button goes to the left.
      const bool left = panels_ && panels_->hasBlockingOverlay();
      int x = left ? kButtonInset : width - kButtonInset - natural;
      int y = height - kButtonInset - naturalHeight;
      // Over a page with a bottom bar it stands in the strip of the bar and the page's margin above it, in the
      // room the bar keeps before its version (the maker's tap gesture): over the page's content it would
      // cover a row's last buttons. A bottom sheet keeps the same strip empty below its content.
      if (auto* bar = shownNamed(*page_, "bottomBar")) {
        int barX = 0, barY = 0;
        bar->translate_coordinates(*this, 0, 0, barX, barY);
        const int strip = height - barY + ui::kScaffoldContentMargin;
        y = height - naturalHeight - std::max((strip - naturalHeight) / 2, 0);
        int versionX = 0, versionY = 0;
        auto* version = shownNamed(*bar, "bottomBarVersionTapArea");
        if (!left && version && version->translate_coordinates(*this, 0, 0, versionX, versionY))
          x = std::min(x, versionX - kButtonInset - natural);
      }
      where = Gdk::Rectangle(x, y, natural, naturalHeight);
      publishRoom(natural > 0 ? ui::FloatingButtonRoom{natural + kButtonInset, height - y, left}
                              : ui::FloatingButtonRoom{});
      return true;
    }
    if (panel_ && child == panel_.get()) {
      const auto g = chatPanelGeometry(width, height);
      const int w = static_cast<int>(g.width);
      const int h = static_cast<int>(g.height);
      const int x = g.compact ? static_cast<int>(g.left) : width - static_cast<int>(g.right) - w;
      where = Gdk::Rectangle(x, height - static_cast<int>(g.bottom) - h, w, h);
      return true;
    }
    return false;
  }

  std::unique_ptr<Gtk::Widget> page_;
  ServiceLocator& locator_;
  const bool kiosk_;
  base::async::Scheduler& scheduler_;
  std::shared_ptr<ulvi::UserStoreInterface> users_;
  std::shared_ptr<ulvi::CurrentOrganizationInterface> fleet_;
  std::shared_ptr<ui::PanelController> panels_;
  std::function<std::string()> currentLocation_;
  ChatLinkTargets links_;
  std::shared_ptr<ulvi::ChatStore> store_;
  std::unique_ptr<Gtk::Widget> button_;
  std::unique_ptr<Gtk::Widget> panel_;
  ui::FloatingButtonRoom room_;
  base::async::TimerHandle publishing_;
  ui::Scope scope_;  // last
};

}  // namespace

std::unique_ptr<Gtk::Widget> makeChatOverlay(std::unique_ptr<Gtk::Widget> page, ChatOverlayOptions options) {
  return std::make_unique<ChatOverlayView>(std::move(page), std::move(options));
}

}  // namespace tevra::presentation::features::chat
