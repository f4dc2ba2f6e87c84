#include "tevra/presentation/my_app/app_router.h"

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <charconv>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include "base/rx/batch.h"
#include "tevra/presentation/my_app/localization_test_widget.h"
#include "tevra/presentation/my_app/modern_permission_disclaimer_screen.h"
#include "tevra/presentation/my_app/utils/routes/route_table.h"
#include "ulvi_common/presentation/ui/karvo_scaffold.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/navigator.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/utils/logger.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace tevra::presentation::my_app {

namespace {

using base::async::Task;

std::string describe(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

// Runs a started task to its end without anybody waiting; a failure becomes one debug line.
Task<void> logFailure(Task<void> task, std::string prefix) {
  try {
    co_await std::move(task);
  } catch (...) {
    ulvi::smartPrint(prefix + describe(std::current_exception()));
  }
}

void startLogged(const std::function<Task<void>(std::string)>& start, std::string argument, std::string prefix) {
  if (!start) return;
  try {
    logFailure(start(std::move(argument)), std::move(prefix)).detach();
  } catch (...) {
    ulvi::smartPrint(prefix + describe(std::current_exception()));
  }
}

using Fields = std::vector<std::pair<std::string, std::string>>;

// A screen not built yet: named after its route pattern, showing what it was given (as plain text).
std::unique_ptr<Gtk::Widget> placeholder(const std::string& pattern, const Fields& fields = {}) {
  auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  box->set_name(pattern);
  box->get_style_context()->add_class("route-placeholder");
  box->pack_start(*ui::named<Gtk::Label>("placeholderTitle", ui::tr("common.page_not_available")), Gtk::PACK_SHRINK);
  for (const auto& [name, value] : fields) box->pack_start(*ui::named<Gtk::Label>(name, value), Gtk::PACK_SHRINK);
  box->show_all();
  // In the shell's frame: its top bar and drawer lead on, so a page not built yet is no dead end.
  return ui::makeKarvoScaffold(std::move(box), {});
}

std::string integerOrZero(const std::string& text) {
  long long value = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || ptr != text.data() + text.size()) value = 0;
  return std::to_string(value);
}

void addQuery(Fields& fields, const RouteLocation& location, const char* name) {
  if (auto value = location.queryParameter(name)) fields.emplace_back(name, *value);
}

// Shows the kiosk view and, 100 ms after it came on screen, asks once for a user login; a user who logs in
// gets the protected page and then the home page, anybody else goes back to the kiosk.
class KioskProtectedPage final : public Gtk::Box {
 public:
  using Builder = std::function<std::unique_ptr<Gtk::Widget>()>;

  KioskProtectedPage(AppRouter& router, Builder page) : router_(router), page_(std::move(page)) {
    set_name("kioskProtectedPage");
    const auto& kioskView = router_.services().kioskView;
    install(kioskView ? kioskView() : placeholder("KioskView"));
    scope_.keep(router_.scheduler().after(AppRouter::kLoginRequestDelay, [this] { requestLogin().detach(); }));
  }

 private:
  void install(std::unique_ptr<Gtk::Widget> child) {
    shown_.reset();  // the old child goes before the new one is packed
    shown_ = std::move(child);
    if (!shown_) return;
    pack_start(*shown_, Gtk::PACK_EXPAND_WIDGET);
    shown_->show();
  }

  Task<void> requestLogin() {
    if (dialogShown_) co_return;
    dialogShown_ = true;
    auto alive = scope_.token();
    bool answer = false;
    try {
      const auto& ask = router_.services().showSmartLoginDialog;
      if (!ask) throw std::runtime_error("no smart login dialog");
      answer = co_await ask();
    } catch (...) {
      ulvi::smartPrint("[_KioskProtectedPageWrapper] Erreur lors du login: " + describe(std::current_exception()));
      answer = false;
    }
    if (!alive) co_return;  // left the screen meanwhile: no navigation
    scope_.keep(ui::afterNextFrame(router_.scheduler(), [this, answer] {
      const auto& session = router_.services().session;
      if (answer && session && session->isLoggedIn()) {
        authenticated_ = true;
        install(page_());
        router_.goLater("/home");
      } else {
        router_.goLater("/kiosk");
      }
    }));
  }

  AppRouter& router_;
  Builder page_;
  std::unique_ptr<Gtk::Widget> shown_;
  bool dialogShown_ = false;
  bool authenticated_ = false;
  ui::Scope scope_;  // last
};

}  // namespace

AppRouter::AppRouter(ui::Navigator& navigator, Services services, base::async::Scheduler& scheduler)
    : navigator_(navigator), services_(std::move(services)), scheduler_(scheduler) {
  if (!services_.session) throw std::invalid_argument("AppRouter needs the session");
}

AppRouter::~AppRouter() = default;

void AppRouter::initializePermissions() { initializeRoutePermissions(); }

void AppRouter::setPage(const std::string& pattern, PageBuilder builder) { pages_[pattern] = std::move(builder); }

void AppRouter::track(const std::string& path, const std::string& failurePrefix) {
  startLogged(services_.trackRouteChange, path, failurePrefix);
}

void AppRouter::go(const std::string& requested) {
  RedirectHooks hooks;
  hooks.trackRouteChange = [this](const std::string& path) {
    track(path, "[AppRouter] ❌ Erreur lors du traçage de la route: ");
  };
  hooks.storeDestination = [this](const std::string& location) {
    // Not awaited; a failed write is not reported.
    if (services_.storeDestination) startLogged(services_.storeDestination, location, "");
  };
  std::string current = requested;
  bool denied = false;
  for (int hops = 0;; ++hops) {
    const auto location = RouteLocation::parse(current);
    const auto decision = appRedirect(location, *services_.session, hooks);
    denied = denied || decision.accessDenied;
    std::optional<std::string> next = decision.location;
    if (!next && location.path == "/") next = rootRedirect(*services_.session);
    if (!next || *next == current) break;
    if (hops + 1 > kRedirectLimit) {
      location_ = current;
      const std::string message = ui::tr("common.route.too_many_redirects") + ": " + requested;
      ulvi::Logger::instance().ui("[AppRouter] " + message);
      navigator_.show(current, [this, message] { return errorPage(message); });
      return;
    }
    current = *next;
  }

  location_ = current;
  const auto location = RouteLocation::parse(current);
  const auto match = matchRoute(location.path);
  if (!match) {
    const std::string message = ui::tr("common.route.not_found") + ": " + current;
    ulvi::Logger::instance().ui("[AppRouter] " + message);
    navigator_.show(current, [this, message] { return errorPage(message); });
  } else {
    const std::string pattern(match->route->pattern);
    const bool guarded = match->route->guarded;
    RouteState state{location, match->params};
    navigator_.show(current, [this, pattern, state, guarded] { return buildPage(pattern, state, guarded); });
  }
  if (denied) {
    pendingDenied_ = ui::afterNextFrame(scheduler_, [this] {
      try {
        auto& host = navigator_.host();
        host.showSnackBar("common.access_denied", ui::SnackBarKind::error);
        if (auto* bar = host.snackBar()) bar->get_style_context()->add_class("access-denied");
      } catch (...) {
        ulvi::smartPrint("[AppRouter] Error showing access denied snackbar: " + describe(std::current_exception()));
      }
    });
  }
}

void AppRouter::closeScreens() { navigator_.closePage(); }

void AppRouter::goLater(std::string location) {
  std::weak_ptr<int> alive = alive_;
  scheduler_
      .post([this, alive, location = std::move(location)] {
        if (alive.lock()) go(location);
      })
      .detach();
}

std::unique_ptr<Gtk::Widget> AppRouter::buildPage(const std::string& pattern, const RouteState& state, bool guarded) {
  if (guarded && needsKioskLogin(state.location, *services_.session)) {
    return std::make_unique<KioskProtectedPage>(*this, [this, pattern, state] { return buildRoute(pattern, state); });
  }
  return buildRoute(pattern, state);
}

std::unique_ptr<Gtk::Widget> AppRouter::buildRoute(const std::string& pattern, const RouteState& state) {
  if (auto it = pages_.find(pattern); it != pages_.end() && it->second) return it->second(state);
  const auto& location = state.location;
  Fields fields;
  if (pattern == "/login") {
    track("/login", "[AppRouter] ❌ Erreur lors du traçage de la route login: ");
  } else if (pattern == "/permissions-disclaimer") {
    auto onAccepted = [this] { onDisclaimerAccepted(); };
    if (services_.disclaimerScreen) return services_.disclaimerScreen(onAccepted);
    return makeModernPermissionDisclaimerScreen(onAccepted);
  } else if (pattern == "/home") {
    track("/home", "[AppRouter] ❌ Erreur lors du traçage de la route home: ");
    // Rebuilt when the values of the choice change; the chosen screen's own reads do not rebuild it.
    return std::make_unique<ui::Observer>([this, state]() -> std::unique_ptr<Gtk::Widget> {
      const bool setup = services_.homeShowsSotraSetup && services_.homeShowsSotraSetup();
      return base::rx::untracked([&] { return buildRoute(setup ? "/admin/sotra/setup" : "/kiosk", state); });
    });
  } else if (pattern == "/admin/user-management") {
    track("/admin/user-management", "[AppRouter] ❌ Erreur lors du traçage de la route userManagement: ");
  } else if (pattern == "/admin/ticketing/:id") {
    fields.emplace_back("id", integerOrZero(state.params.count("id") ? state.params.at("id") : std::string()));
  } else if (pattern == "/video/:videoId") {
    fields.emplace_back("videoId", state.params.count("videoId") ? state.params.at("videoId") : std::string());
    addQuery(fields, location, "o");
  } else if (pattern == "/app/sessions/invitation") {
    addQuery(fields, location, "token");
  } else if (pattern == "/app/sessions/reset") {
    addQuery(fields, location, "token");
    addQuery(fields, location, "i");
  } else if (pattern == "/admin/sotra/sensors") {
    addQuery(fields, location, "filter");
  } else if (pattern == "/test-localization") {
    return makeLocalizationTestWidget([this] { goLater("/login"); });
  } else if (pattern == "/") {
    return nullptr;  // always redirected
  }
  return placeholder(pattern, fields);
}

std::unique_ptr<Gtk::Widget> AppRouter::errorPage(const std::string& message) {
  startLogged(services_.trackSystemError, "Page not found: " + message,
              "[AppRouter] ❌ Erreur lors du traçage de l'erreur de route: ");
  auto page = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  page->set_name("errorPage");
  auto* text = ui::named<Gtk::Label>("errorPageText", ui::tr("common.page_not_found") + message);
  text->set_halign(Gtk::ALIGN_CENTER);
  text->set_valign(Gtk::ALIGN_CENTER);
  page->pack_start(*text, Gtk::PACK_EXPAND_WIDGET);
  page->show_all();
  return page;
}

void AppRouter::onDisclaimerAccepted() {
  ulvi::smartPrint("🔐 Disclaimer Tevra: Permissions acceptées, marquage du disclaimer et redirection vers le login");
  if (services_.acceptDisclaimer) services_.acceptDisclaimer();
  pendingLeave_ = scheduler_.after(kDisclaimerLeaveDelay, [this] { go("/login"); });
}

}  // namespace tevra::presentation::my_app
