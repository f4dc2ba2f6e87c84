#include "tevra/presentation/features/chat/chat_overlay.h"

#include <gdkmm/rectangle.h>
#include <gtkmm/container.h>
#include <gtkmm/overlay.h>

#include <exception>
#include <utility>

#include "base/async/scheduler.h"
#include "tevra/presentation/features/chat/state/chat_panel_state.h"
#include "tevra/services/desktop/url_launcher.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/domain/store/chat/chat_store.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/presentation/ui/navigator.h"
#include "ulvi_common/presentation/ui/panel_controller.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/utils/karvo_app.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::presentation::features::chat {

namespace {

using ulvi::di::ServiceLocator;

constexpr int kButtonInset = 8;

// The height of the shown page's bottom bar ("bottomBar" of the scaffold), 0 when it has none on screen.
int shownBottomBarHeight(Gtk::Widget& widget) {
  if (!widget.get_mapped()) return 0;
  if (widget.get_name() == "bottomBar") return widget.get_allocated_height();
  auto* container = dynamic_cast<Gtk::Container*>(&widget);
  if (!container) return 0;
  int found = 0;
  container->forall([&found](Gtk::Widget& child) {
    if (found == 0) found = shownBottomBarHeight(child);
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
      // Beside an open dialog's actions the button goes to the left. It stands above the page's bottom bar, whose
      // version is the maker's tap gesture.
      const bool left = panels_ && panels_->hasBlockingOverlay();
      const int bottom = kButtonInset + shownBottomBarHeight(*page_);
      where = Gdk::Rectangle(left ? kButtonInset : width - kButtonInset - natural, height - bottom - naturalHeight,
                             natural, naturalHeight);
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
  ui::Scope scope_;  // last
};

}  // namespace

std::unique_ptr<Gtk::Widget> makeChatOverlay(std::unique_ptr<Gtk::Widget> page, ChatOverlayOptions options) {
  return std::make_unique<ChatOverlayView>(std::move(page), std::move(options));
}

}  // namespace tevra::presentation::features::chat
