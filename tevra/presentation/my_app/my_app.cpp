#include "tevra/presentation/my_app/my_app.h"

#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/stack.h>

#include <utility>

#include "ulvi_common/presentation/login/store/splash_store.h"
#include "ulvi_common/presentation/ui/global_tap_handler.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/widgets/floating_window/floating_window_service.h"
#include "ulvi_common/presentation/widgets/floating_window/floating_window_session_guard.h"
#include "ulvi_common/presentation/widgets/floating_window/multi_follow_up_store_interface.h"
#include "ulvi_common/presentation/widgets/floating_window_host.h"
#include "ulvi_common/presentation/widgets/user_inactivity_detector.h"
#include "ulvi_common/presentation/widgets/virtual_keyboard_detector.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace tevra::presentation::my_app {

namespace {

std::unique_ptr<Gtk::Widget> defaultSplashPage() {
  auto page = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  page->set_name("SplashScreen");
  page->get_style_context()->add_class("splash-screen");
  page->show_all();
  return page;
}

std::unique_ptr<Gtk::Widget> defaultFollowUpContent(const std::string& identifier, const std::string& label) {
  auto content = std::make_unique<Gtk::Label>(label.empty() ? identifier : label);
  content->set_name("floatingFollowUp_" + identifier);
  content->show();
  return content;
}

class MyAppView final : public Gtk::Stack {
 public:
  explicit MyAppView(MyAppViewParts parts)
      : splash_(*parts.splash), kiosk_(parts.isLinuxKiosk), onShown_(std::move(parts.onApplicationShown)) {
    set_name("myApp");
    set_transition_type(Gtk::STACK_TRANSITION_TYPE_NONE);
    splashPage_ = parts.splashPage ? parts.splashPage() : defaultSplashPage();
    add(*splashPage_, "splash");
    buildApplication(parts);
    add(*application_, "application");
    show_all();
    scope_.react([this] { return splash_.isLoading(); },
                 [this](bool loading) {
                   if (kiosk_) ulvi::smartPrint("🖥️ MyApp: build() appelé en mode kiosk");
                   if (loading && kiosk_) ulvi::smartPrint("🖥️ MyApp: Affichage du splash screen");
                   pendingShow_.disconnect();
                   if (loading || !kiosk_) {
                     showPage(loading);
                     return;
                   }
                   // A kiosk's splash gives way to the kiosk check's page, whose making holds the loop for
                   // 10-20 ms. The check's first request, made in the same batch, goes out on the loop's next
                   // turns (the connection's writes, at default priority): the page is made once they are
                   // done, so the answer travels while it is built and is read before the page's first paint.
                   pendingShow_ = Glib::signal_idle().connect(
                       [this] {
                         showPage(false);
                         return false;
                       },
                       G_PRIORITY_HIGH_IDLE);
                 });
  }
  ~MyAppView() override { pendingShow_.disconnect(); }

 private:
  void showPage(bool loading) {
    set_visible_child(loading ? *splashPage_ : *application_);
    if (!loading && onShown_) std::exchange(onShown_, nullptr)();
  }

  void buildApplication(MyAppViewParts& parts) {
    ui::OverlayHost* overlay = parts.overlay.get();
    if (parts.popup) overlay->addPopup(*parts.popup);
    std::unique_ptr<Gtk::Widget> routed = std::move(parts.overlay);
    if (parts.chatOverlay) routed = parts.chatOverlay(std::move(routed));
    if (parts.floatingWindows) {
      if (parts.session) {
        guard_ =
            std::make_unique<ulvi::FloatingWindowSessionGuard>(*parts.session, *parts.floatingWindows, parts.followUps);
      }
      auto* followUps = parts.followUps;
      auto content = parts.followUpContent ? parts.followUpContent : defaultFollowUpContent;
      routed = ulvi::makeFloatingWindowHost(
          std::move(routed), *parts.floatingWindows,
          [followUps](const std::string& identifier) {
            if (followUps) followUps->unwatch(identifier);
          },
          [followUps, content](const ulvi::FloatingWindowState& window) -> std::unique_ptr<Gtk::Widget> {
            if (!followUps) return nullptr;
            for (const auto& room : followUps->watchedRooms()) {
              if (room.identifier == window.identifier) return content(room.identifier, room.label);
            }
            return nullptr;  // no longer watched: the window closes
          });
    }
    inner_ = ulvi::makeVirtualKeyboardDetector(std::move(routed));
    // The tap handler is a managed box around the (owned) inner tree; a plain box holds it for the detector.
    auto holder = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    holder->pack_start(*ui::globalTapHandler(*inner_), Gtk::PACK_EXPAND_WIDGET);
    application_ = parts.activity ? ulvi::makeUserInactivityDetector(std::move(holder), *parts.activity)
                                  : std::unique_ptr<Gtk::Widget>(std::move(holder));
    application_->set_name("myAppApplication");
  }

  ulvi::SplashStore& splash_;
  const bool kiosk_;
  std::function<void()> onShown_;
  sigc::connection pendingShow_;  // a kiosk's switch to the application, on the loop's next idle turn
  std::unique_ptr<ulvi::FloatingWindowSessionGuard> guard_;
  // Declared before what holds it, so that it goes last.
  std::unique_ptr<Gtk::Widget> inner_;
  std::unique_ptr<Gtk::Widget> application_;
  std::unique_ptr<Gtk::Widget> splashPage_;
  ui::Scope scope_;  // last
};

}  // namespace

std::unique_ptr<Gtk::Widget> makeMyAppView(MyAppViewParts parts) {
  return std::make_unique<MyAppView>(std::move(parts));
}

}  // namespace tevra::presentation::my_app
