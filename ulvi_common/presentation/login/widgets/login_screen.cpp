#include "ulvi_common/presentation/login/widgets/login_screen.h"

#include <gtkmm/box.h>
#include <gtkmm/entry.h>
#include <gtkmm/overlay.h>

#include <exception>
#include <map>

#include "base/rx/batch.h"
#include "ulvi_common/constants/package_info.h"
#include "ulvi_common/core/localization/language_store.h"
#include "ulvi_common/core/localization/localization_extension.h"
#include "ulvi_common/core/stores/form_store.h"
#include "ulvi_common/core/stores/popup_store.h"
#include "ulvi_common/data/sharedpref/shared_preference_helper.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/auth/interfaces/session_router_interface.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/domain/store/login/fields_validator_store.h"
#include "ulvi_common/domain/store/login/login_history_store.h"
#include "ulvi_common/domain/store/login/pin_attempt_limiter.h"
#include "ulvi_common/presentation/login/store/login_screen_store.h"
#include "ulvi_common/presentation/login/widgets/login_body.h"
#include "ulvi_common/presentation/login/widgets/pin_setup_service.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/styles.h"
#include "ulvi_common/presentation/ui/tevra_popup.h"
#include "ulvi_common/presentation/ui/ui_kit.h"
#include "ulvi_common/security/karvo_secure_storage.h"
#include "ulvi_common/services/login/badge_login_service.h"
#include "ulvi_common/utils/karvo_app.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi {
namespace {

constexpr std::string_view kDestinationKey = "destination_url_after_login";

// The login screen whose handler the badge service holds: a screen that goes after a newer one took over (the
// router builds the next page before the previous one goes) leaves the newer one's handler in place.
const void* badgeHandlerOwner = nullptr;

// What is typed in the named fields of a form, by field name.
void collectTyped(Gtk::Widget& widget, std::map<std::string, std::string>& typed) {
  if (auto* entry = dynamic_cast<Gtk::Entry*>(&widget)) {
    if (!entry->get_name().empty() && entry->get_text_length() > 0) typed[entry->get_name()] = entry->get_text();
    return;
  }
  if (auto* container = dynamic_cast<Gtk::Container*>(&widget))
    for (Gtk::Widget* child : container->get_children()) collectTyped(*child, typed);
}

std::map<std::string, std::string> typedTexts(Gtk::Widget& form) {
  std::map<std::string, std::string> typed;
  collectTyped(form, typed);
  return typed;
}

void restoreTypedTexts(Gtk::Widget& widget, const std::map<std::string, std::string>& typed) {
  if (typed.empty()) return;
  if (auto* entry = dynamic_cast<Gtk::Entry*>(&widget)) {
    if (auto it = typed.find(entry->get_name()); it != typed.end()) entry->set_text(it->second);
    return;
  }
  if (auto* container = dynamic_cast<Gtk::Container*>(&widget))
    for (Gtk::Widget* child : container->get_children()) restoreTypedTexts(*child, typed);
}

base::async::Task<std::string> packageVersionText() {
  try {
    const PackageInfo info = co_await PackageInfoSource::current().load();
    co_return ui::versionText(info.version, info.buildNumber);
  } catch (const std::exception&) {
    co_return std::string("v?.?.?");
  }
}

class LoginScreen final : public Gtk::Overlay {
 public:
  explicit LoginScreen(LoginScreenServices services) : s_(std::move(services)) {
    set_name("loginScreen");
    get_style_context()->add_class("login-screen");
    if (!s_.isLinuxKiosk) s_.isLinuxKiosk = [] { return KarvoApp::isLinuxKiosk(); };
    LoginScreenDeps deps;
    deps.users = s_.users.get();
    deps.history = s_.history.get();
    deps.popup = s_.popup.get();
    deps.takeDestination = s_.takeDestination;
    deps.markLoggedIn = s_.markLoggedIn;
    deps.navigate = s_.navigate;
    deps.hideKeyboard = s_.options.hideKeyboard;
    deps.showDebugOverlay = s_.options.showDebugOverlay;
    deps.scheduler = s_.scheduler;
    // The offers need the window's overlay; the screen is in it by the time a password was checked.
    deps.offerSetup = [this, pin = s_.offerPinSetup, pattern = s_.options.offerPatternSetup](
                          std::string account, std::string username, std::string password) {
      return offerSetups(ui::OverlayHost::of(*this), pin, pattern, std::move(account), std::move(username),
                         std::move(password));
    };
    store_ = std::make_shared<LoginScreenStore>(std::move(deps));

    UserStore& users = *s_.users;
    main_ = std::make_unique<ui::Observer>(
        ui::Observer::Updater([this, &users](Gtk::Widget* current) -> std::unique_ptr<Gtk::Widget> {
          const bool startupCheck = s_.isLinuxKiosk() && !users.isKioskLoggedIn() && !users.isLoggedIn();
          // The form is built once with its texts: a switch of language (the footer's choice) and the landing of
          // its table build it again in the new language, with what was typed kept. A text read here, tracked,
          // follows both.
          if (!startupCheck) (void)tr("tevra.welcome_back");
          return base::rx::untracked([&] {
            if (startupCheck) return buildStartupCheck();
            if (current)
              for (auto& [field, text] : typedTexts(*current)) typed_[field] = std::move(text);
            // The form's fields are made by the body's own reactions, after this one: filled on the next turn.
            if (!typed_.empty()) {
              auto& scheduler = s_.scheduler ? *s_.scheduler : base::async::Scheduler::current();
              refill_ = scheduler.post([this] {
                if (main_ && main_->child()) restoreTypedTexts(*main_->child(), typed_);
                typed_.clear();
              });
            }
            return buildBody();
          });
        }));
    main_->set_name("loginScreenContent");
    add(*main_);
    if (s_.popup) {
      popup_ = ui::makeBoundTevraPopup(*s_.popup);
      popup_->set_halign(Gtk::ALIGN_END);
      popup_->set_valign(Gtk::ALIGN_START);
      add_overlay(*popup_);
    }
    sync_ = std::make_unique<ui::Observer>([this]() -> std::unique_ptr<Gtk::Widget> {
      if (!store_->showSyncOverlay()) return nullptr;
      return base::rx::untracked([&] { return buildSyncLayer(); });
    });
    sync_->set_name("loginSyncOverlay");
    add_overlay(*sync_);
    show_all();
    // An overlay child takes every press over its area, empty or not: the layer is shown only while it
    // holds the synchronisation screen, or the form under it gets no input at all.
    sync_->set_no_show_all(true);
    scope_.react([this] { return store_->showSyncOverlay(); }, [this](bool shown) { sync_->set_visible(shown); });
    scope_.connect(signal_size_allocate(), [this](Gtk::Allocation& a) { placePopup(a.get_width()); });

    if (s_.badgeLogin) {
      badgeHandlerOwner = this;
      std::weak_ptr<LoginScreenStore> weak = store_;
      s_.badgeLogin->setScreenLoginHandler([weak](std::string username, std::string password, bool flag) {
        return badgeLogin(weak, std::move(username), std::move(password), flag);
      });
    }
    loadVersion().detach();
  }

  ~LoginScreen() override {
    // Badge logins go the service's own way again.
    if (s_.badgeLogin && badgeHandlerOwner == this) {
      s_.badgeLogin->clearScreenLoginHandler();
      badgeHandlerOwner = nullptr;
    }
    store_->dispose();
  }

 private:
  // A plain function, not a capturing lambda: the badge service may drop its handler while this runs.
  static base::async::Task<void> badgeLogin(std::weak_ptr<LoginScreenStore> weak, std::string username,
                                            std::string password, bool flag) {
    auto store = weak.lock();
    if (!store) co_return;
    co_await store->badgeLogin(std::move(username), std::move(password), flag);
  }

  static base::async::Task<void> offerSetups(ui::OverlayHost* host, LoginSetupOffer pin, LoginSetupOffer pattern,
                                             std::string account, std::string username, std::string password) {
    if (!host) co_return;
    if (pin) co_await pin(*host, account, username, password);
    if (pattern) co_await pattern(*host, account, username, password);
  }

  base::async::Task<void> loadVersion() {
    auto alive = scope_.token();
    // Named, not a conditional inside the co_await (g++ 12 miscompiles that).
    base::async::Task<std::string> lookup = s_.versionText ? s_.versionText() : packageVersionText();
    std::string text = co_await std::move(lookup);
    if (!alive) co_return;  // the screen went during the lookup
    base::rx::action("_LoginScreenState.versionText", [&] { versionText_.set(std::move(text)); });
  }

  std::unique_ptr<Gtk::Widget> buildStartupCheck() {
    auto slot = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    slot->set_name("loginKioskStartupCheck");
    std::weak_ptr<LoginScreenStore> weak = store_;
    auto onVersionTap = [weak] {
      if (auto store = weak.lock()) store->versionTap();
    };
    if (s_.options.kioskStartupCheck) {
      if (auto check = s_.options.kioskStartupCheck(onVersionTap)) {
        startupCheck_ = std::move(check);
        slot->pack_start(*startupCheck_, Gtk::PACK_EXPAND_WIDGET);
      }
    }
    slot->show_all();
    return slot;
  }

  std::unique_ptr<Gtk::Widget> buildBody() {
    startupCheck_.reset();
    LoginBodyParams body;
    body.form.screen = store_;
    body.form.users = s_.users.get();
    body.form.form = s_.form.get();
    body.form.validator = s_.validator.get();
    body.form.history = s_.history.get();
    body.form.pinLimiter = s_.pinLimiter.get();
    body.form.kiosk = s_.isLinuxKiosk();
    body.languages = s_.languages.get();
    body.versionText = [this] { return versionText_.get(); };
    std::weak_ptr<LoginScreenStore> weak = store_;
    body.onVersionTap = [weak] {
      if (auto store = weak.lock()) store->versionTap();
    };
    return makeLoginBody(std::move(body));
  }

  std::unique_ptr<Gtk::Widget> buildSyncLayer() {
    auto layer = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    layer->get_style_context()->add_class("login-sync-layer");
    if (s_.options.syncScreen) {
      std::weak_ptr<LoginScreenStore> weak = store_;
      // Completion may come from a button or a timer of the sync screen: the layer goes on a later turn.
      auto onComplete = [weak, scheduler = s_.scheduler] {
        auto& sched = scheduler ? *scheduler : base::async::Scheduler::current();
        sched
            .post([weak] {
              if (auto store = weak.lock()) store->onSyncComplete();
            })
            .detach();
      };
      if (auto screen = s_.options.syncScreen(onComplete)) {
        syncScreen_ = std::move(screen);
        layer->pack_start(*syncScreen_, Gtk::PACK_EXPAND_WIDGET);
      }
    }
    layer->show_all();
    return layer;
  }

  // 40 from the top on narrow windows; 20 from the top and right edges on wider ones.
  void placePopup(int width) {
    if (!popup_) return;
    const bool narrow = ui::widthClass(width) == ui::WidthClass::sizeM;
    popup_->set_margin_top(narrow ? 40 : 20);
    popup_->set_margin_end(narrow ? 0 : 20);
  }

  LoginScreenServices s_;
  std::shared_ptr<LoginScreenStore> store_;
  base::rx::Observable<std::string> versionText_{std::string(), "_LoginScreenState.versionText"};
  std::map<std::string, std::string> typed_;  // what was typed in the form built before, until refilled
  base::async::TimerHandle refill_;
  std::unique_ptr<ui::Observer> main_;
  std::unique_ptr<Gtk::Widget> startupCheck_;
  std::unique_ptr<Gtk::Widget> popup_;
  std::unique_ptr<ui::Observer> sync_;
  std::unique_ptr<Gtk::Widget> syncScreen_;
  ui::Scope scope_;  // last
};

}  // namespace

std::unique_ptr<Gtk::Widget> makeLoginScreen(LoginScreenServices services) {
  return std::make_unique<LoginScreen>(std::move(services));
}

LoginScreenServices loginScreenServices(di::ServiceLocator& locator, LoginScreenOptions options) {
  LoginScreenServices s;
  s.users = locator.get<UserStore>();
  if (locator.isRegistered<LoginHistoryStore>()) s.history = locator.get<LoginHistoryStore>();
  s.form = locator.isRegistered<FormStore>() ? locator.get<FormStore>() : std::make_shared<FormStore>();
  s.validator = locator.isRegistered<FieldsValidatorStore>() ? locator.get<FieldsValidatorStore>()
                                                             : std::make_shared<FieldsValidatorStore>();
  s.popup = locator.isRegistered<PopupStore>() ? locator.get<PopupStore>() : std::make_shared<PopupStore>();
  if (locator.isRegistered<LanguageStore>()) s.languages = locator.get<LanguageStore>();
  if (locator.isRegistered<BadgeLoginService>()) s.badgeLogin = locator.get<BadgeLoginService>();
  s.pinLimiter = std::make_shared<PinAttemptLimiter>(KarvoSecureStorage::instance());
  if (locator.isRegistered<SharedPreferenceHelper>()) {
    auto preferences = locator.get<SharedPreferenceHelper>();
    s.takeDestination = [preferences]() -> base::async::Task<std::optional<std::string>> {
      std::optional<std::string> destination = preferences->getString(kDestinationKey);
      if (destination) co_await preferences->remove(std::string(kDestinationKey));
      co_return destination;
    };
    s.markLoggedIn = [preferences] { preferences->saveIsLoggedIn(true).detach(); };
  }
  if (locator.isRegistered<SessionRouterInterface>()) {
    auto router = locator.get<SessionRouterInterface>();
    s.navigate = [router](std::string location) {
      try {
        router->go(location);
      } catch (const std::exception& e) {
        logger().userError("LoginScreen: navigation to " + location + " failed", LogError(e));
      }
    };
  }
  // The application's registered one (the profile menu's change of PIN uses it too), else one of our own.
  auto service = locator.tryGet<PinSetupService>();
  if (!service) service = makePinSetupService(locator);
  s.offerPinSetup = [service](ui::OverlayHost& host, std::string account, std::string username, std::string password) {
    return service->requestPinSetupAfterLogin(host, std::move(account), std::move(username), std::move(password));
  };
  s.options = std::move(options);
  return s;
}

std::unique_ptr<Gtk::Widget> makeLoginScreen(di::ServiceLocator& locator, LoginScreenOptions options) {
  return makeLoginScreen(loginScreenServices(locator, std::move(options)));
}

}  // namespace ulvi
