/*
 * Takes links from the listener, the environment and, on a kiosk, the argument list, and sends
 * them all through handleDeepLink(), which picks the action by path or host. Account tokens are
 * remembered in a field and then put on the token stream, whose subscriber opens the matching
 * page. Redirects, videos and rooms can wait as pending targets until processPendingNavigation()
 * is called. Coroutines copy alive_ and test it after a suspension before they go on using the
 * object. The service hooks may be empty, and the small accessors supply the fallback.
 */
#include "tevra/presentation/my_app/utils/deep_links/deep_link_handler.h"

#include <algorithm>
#include <exception>

#include "base/net/url.h"
#include "base/sys/environment.h"
#include "tevra/presentation/my_app/utils/deep_links/command_line_plugin.h"
#include "tevra/presentation/my_app/utils/deep_links/deep_link_listener.h"
#include "tevra/presentation/my_app/utils/deep_links/deep_link_uri.h"
#include "tevra/presentation/my_app/utils/routes/route_location.h"
#include "ulvi_common/constants/demo_mode.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/data/sharedpref/shared_preference_helper.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/auth/interfaces/session_router_interface.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/utils/karvo_app.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace tevra::presentation::my_app {

using ulvi::smartLogError;
using ulvi::smartPrint;

namespace {

// A replacement set by setInstance(), not owned here; null selects the process-wide handler.
DeepLinkHandler* installed = nullptr;

constexpr const char* kInvitationPage = "/app/sessions/invitation";
constexpr const char* kResetPage = "/app/sessions/reset";

std::string withQuery(const char* page, const std::vector<std::pair<std::string, std::string>>& query) {
  return std::string(page) + "?" + base::net::buildQuery(query);
}

// A missing value and an empty one count as the same thing wherever this is used.
bool nonEmpty(const std::optional<std::string>& text) { return text && !text->empty(); }

}  // namespace

// ---- process instance and services ----

DeepLinkHandler& DeepLinkHandler::instance() {
  // Checked first, so the production handler is not built while a replacement is installed.
  if (installed) return *installed;
  // Built once, on first use, with the locator that is current at that moment. It is never
  // deleted, so its destructor does not run at process exit.
  static DeepLinkHandler* process = new DeepLinkHandler(productionServices(ulvi::di::ServiceLocator::current()));
  return *process;
}

// Returns the former replacement so that a caller can put it back; passing null returns to the
// process-wide handler. Ownership does not change in either direction.
DeepLinkHandler* DeepLinkHandler::setInstance(DeepLinkHandler* handler) {
  auto* previous = installed;
  installed = handler;
  return previous;
}

// Each hook keeps a pointer to the locator and looks its service up when called, so the locator
// must outlive the handler, but a service may be registered later than the handler is built. The
// scheduler, listener, demo switch, kiosk test and argument hooks are left empty here, which
// selects the defaults in the methods below.
DeepLinkServices DeepLinkHandler::productionServices(ulvi::di::ServiceLocator& locator) {
  auto* l = &locator;
  DeepLinkServices s;
  s.isLoggedIn = [l] { return l->get<ulvi::UserStore>()->isLoggedIn(); };
  s.isKioskLoggedIn = [l] { return l->get<ulvi::UserStore>()->isKioskLoggedIn(); };
  s.organizationLabels = [l] {
    std::vector<std::string> labels;
    // The list may hold null entries, which are skipped here as in setCurrentOrganization.
    for (const auto& organization : l->get<ulvi::FleetStore>()->organizationList())
      if (organization) labels.push_back(organization->organizationLabel());
    return labels;
  };
  s.currentOrganizationLabel = [l]() -> std::optional<std::string> {
    if (auto current = l->get<ulvi::FleetStore>()->currentOrganization()) return current->organizationLabel();
    return std::nullopt;
  };
  // The first organization with this label wins. When none matches, the current one stays as it is
  // and the caller is not told.
  s.setCurrentOrganization = [l](const std::string& label) {
    auto fleet = l->get<ulvi::FleetStore>();
    for (const auto& organization : fleet->organizationList()) {
      if (organization && organization->organizationLabel() == label) {
        fleet->setCurrentOrganization(organization);
        return;
      }
    }
  };
  // Uses tryGet, unlike the other lookups: a router may not be there yet, and the users of this
  // hook test for null.
  s.router = [l] { return l->tryGet<ulvi::SessionRouterInterface>(); };
  s.setPreference = [l](std::string key, std::string value) {
    return l->get<ulvi::SharedPreferenceHelper>()->setString(std::move(key), std::move(value));
  };
  s.login = [l](std::string email, std::string password, std::string organization) {
    return l->get<ulvi::UserStore>()->login(std::move(email), std::move(password), std::move(organization));
  };
  return s;
}

// The scheduler is read from the member services_, because the parameter has already been moved
// from. Members are initialised in their order of declaration, so services_, scheduler_ and
// tokens_ must stay declared in that order.
DeepLinkHandler::DeepLinkHandler(DeepLinkServices services)
    : services_(std::move(services)),
      scheduler_(services_.scheduler ? *services_.scheduler : base::async::Scheduler::current()),
      tokens_(scheduler_) {}

// Suspended coroutines hold their own copy of alive_, so they can still read this false after the
// object is gone and stop before touching a member.
DeepLinkHandler::~DeepLinkHandler() { *alive_ = false; }

DeepLinkListener& DeepLinkHandler::listener() {
  return services_.listener ? services_.listener() : DeepLinkListener::process();
}

// An empty hook counts as nobody logged in; a user session and a kiosk session weigh the same.
bool DeepLinkHandler::anyoneLoggedIn() const {
  return (services_.isLoggedIn && services_.isLoggedIn()) || (services_.isKioskLoggedIn && services_.isKioskLoggedIn());
}

bool DeepLinkHandler::demoSwitchOn() const {
  return services_.demoScenarioEnabled ? services_.demoScenarioEnabled() : ulvi::demoScenarioEnabled();
}

bool DeepLinkHandler::linuxKiosk() const {
  return services_.isLinuxKiosk ? services_.isLinuxKiosk() : ulvi::KarvoApp::isLinuxKiosk();
}

// Throws when there is no router, so that a lost navigation is not taken for a success; navigate()
// and handleStreamToken() catch it and log it.
void DeepLinkHandler::go(const std::string& location) {
  auto router = services_.router ? services_.router() : nullptr;
  if (!router) throw std::runtime_error("no router to navigate with");
  router->go(location);
}

// ---- sources ----

base::async::Task<void> DeepLinkHandler::initDeepLinks() {
  // A copy, not the member: once the handler is destroyed, alive_ itself can no longer be read.
  auto alive = alive_;
  try {
    auto initial = co_await listener().initialLink();
    if (!*alive) co_return;
    if (!initial) {
      smartPrint("[deeplink] Deep link URI is null");
    } else {
      // A parse error ends up in the catch below like any other failure, and the subscription is
      // still made afterwards.
      co_await handleDeepLink(DeepLinkUri::parse(*initial));
    }
  } catch (const std::exception& e) {
    smartLogError("Error handling initial deep link: ", maskLink(e.what()));
  }
  // A second call handles the initial link again but does not subscribe twice, which would run
  // each later link two times.
  if (!*alive || linkSubscription_.active()) co_return;
  // The callback is an ordinary function and cannot await, so each link runs as a detached task;
  // handleLink() therefore catches and logs its own errors.
  linkSubscription_ =
      listener().links().listen([this](const std::string& link) { handleLink(link).detach(); },
                                [](std::exception_ptr error) { smartLogError("Error in deep link stream: ", error); });
}

// The text is taken by value because the task is detached: a reference to the listener's string
// could dangle after the first suspension.
base::async::Task<void> DeepLinkHandler::handleLink(std::string text) {
  // Declared outside the first try so that a parse error and a handling error get different log
  // lines. It also has to live until handleDeepLink() ends, which takes it by reference.
  DeepLinkUri uri;
  try {
    uri = DeepLinkUri::parse(text);
  } catch (const DeepLinkParseError& e) {
    smartLogError("[deeplink] Ignoring a link that does not parse: " + maskLink(text) + ": ", e);
    co_return;
  }
  try {
    co_await handleDeepLink(uri);
  } catch (const std::exception& e) {
    smartLogError("Error in deep link stream: ", e);
  }
}

// Tries the environment variable first and then, on a kiosk, the argument list. A link handled
// from the first source ends the search; one that threw lets the search go on.
base::async::Task<void> DeepLinkHandler::handleCommandLineArgs() {
  auto alive = alive_;
  auto& environment = base::sys::Environment::current();
  smartPrint("[deeplink] Trying to handle command line args...");
  smartPrint("[deeplink] Environment variables (names only):");
  auto names = environment.names();
  std::sort(names.begin(), names.end());
  // Lists the names of related variables without their values, since a value may carry a token or
  // a password.
  for (const auto& name : names)
    if (name.find("TEVRA") != std::string::npos || name.find("DEEP") != std::string::npos)
      smartPrint("[deeplink]   " + name);
  smartPrint("[deeplink] Build-time deep link definition is empty");

  const auto value = environment.get(kDeepLinkVariable);
  smartPrint(std::string("[deeplink] ") + kDeepLinkVariable + " = \"" + maskLink(value.value_or("")) + "\"");
  if (nonEmpty(value)) {
    smartPrint(std::string("[deeplink] Found deep link in environment variable ") + kDeepLinkVariable);
    bool handled = false;
    try {
      const auto uri = DeepLinkUri::parse(*value);
      smartPrint("[deeplink] Parsed URI from environment: " + maskLink(uri.text));
      co_await handleDeepLink(uri);
      // Set after the await, so it stays false when parsing or handling threw.
      handled = true;
    } catch (const std::exception& e) {
      smartLogError("[deeplink] Error handling deep link from environment: ", e);
    }
    if (handled || !*alive) co_return;
  }

  if (linuxKiosk()) {
    try {
      smartPrint("[deeplink] Trying Linux command line args...");
      std::vector<std::string> args;
      if (services_.commandLineArgs) {
        args = co_await services_.commandLineArgs();
      } else {
        args = co_await CommandLinePlugin::getCommandLineArgs();
      }
      if (!*alive) co_return;
      std::string list;
      // Puts the separator before each entry except the first: two arguments a and b give "a, b".
      for (const auto& arg : args) list += (list.empty() ? "" : ", ") + maskLink(arg);
      smartPrint("[deeplink] Command line args received: [" + list + "]");
      for (const auto& arg : args) {
        if (!arg.starts_with("tevra://")) continue;
        smartPrint("[deeplink] Found deep link in command line args: " + maskLink(arg));
        std::optional<DeepLinkUri> uri;
        try {
          uri = DeepLinkUri::parse(arg);
        } catch (const DeepLinkParseError& e) {
          smartLogError("[deeplink] Error parsing deep link from command line: ", e);
          continue;
        }
        smartPrint("[deeplink] Parsed URI from command line: " + maskLink(uri->text));
        // An exception from the handling leaves the loop for the outer catch, so later arguments
        // are not tried after it.
        co_await handleDeepLink(*uri);
        co_return;
      }
      smartPrint(args.empty() ? "[deeplink] No command line args found"
                              : "[deeplink] No deep link found in command line args");
    } catch (const std::exception& e) {
      smartLogError("[deeplink] Error handling command line args: ", e);
    }
  }
  smartPrint("[deeplink] No deep link found in any source");
}

// ---- link forms ----

base::async::Task<void> DeepLinkHandler::handleDeepLink(const DeepLinkUri& uri) {
  const auto token = uri.queryParameter("token");
  const auto organization = uri.queryParameter("o");
  // Account links (registration, password reset, invitation) open public pages that leave the alert grid and
  // offer no way back; any process of the kiosk user can hand one over. A kiosk machine refuses them, as it
  // refuses demo links.
  const bool accountLink =
      token && (uri.path == "/registration" || uri.path == "/reset" || uri.path.starts_with("/app/session"));
  // Refused before the dispatch below, so the token is neither remembered nor put on the stream.
  if (accountLink && linuxKiosk()) {
    smartPrint("[deeplink] Account link refused on a kiosk machine: " + maskLink(uri.text));
    co_return;
  }
  // An empty token ends here without a trace, while a link with no token at all falls through to
  // the tests below.
  if (uri.path == "/registration" && token) {
    if (!token->empty()) handleRegistrationToken(*token);
    co_return;
  }
  if (uri.path == "/reset" && token) {
    if (!token->empty()) handleResetToken(*token, uri.queryParameter("i"));
    co_return;
  }
  const bool video = uri.path.starts_with("/video/") || uri.host.starts_with("video");
  const bool room = !video && (uri.path.starts_with("/room/") || uri.host.starts_with("room"));
  if (video || room) {
    const auto segments = uri.pathSegments();
    // back() on an empty list would be undefined behaviour. The callers in this file catch the
    // exception and log it.
    if (segments.empty()) throw std::invalid_argument("the link names no identifier: " + uri.path);
    if (segments.back().empty()) co_return;
    PendingTarget target{segments.back(), organization};
    if (video) {
      co_await handleVideoLink(std::move(target));
    } else {
      co_await handleRoomLink(std::move(target));
    }
    co_return;
  }
  // A prefix test, so it covers the invitation page /app/sessions/invitation as well.
  if (uri.path.starts_with("/app/session") && token) {
    if (!token->empty()) handleSessionInvitation(*token);
    co_return;
  }
  // Tested after the path forms, so a demo host with the path /reset and a token is handled as a
  // reset link.
  if (uri.host == "demo") {
    co_await handleDemoLink(uri);
    co_return;
  }
  smartPrint("Unknown deep link path: " + uri.path);
}

void DeepLinkHandler::handleRegistrationToken(const std::string& token) {
  // Remembered before it goes on the stream, because handleStreamToken() recognises a token by
  // comparing it with this field.
  lastRegistrationToken_ = token;
  tokens_.add(token);
  smartPrint("Registration token received: ***");
}

// The instance is overwritten even when the link has none, so that an instance from an earlier
// link is not sent along with the new token.
void DeepLinkHandler::handleResetToken(const std::string& token, std::optional<std::string> instance) {
  lastResetToken_ = token;
  // The reset page needs the server instance the token belongs to; the link carries it in "i".
  lastResetInstance_ = std::move(instance);
  tokens_.add(token);
  smartPrint("Reset token received: ***");
}

// Shares the registration field and the stream with handleRegistrationToken(), but also opens the
// page at once. With no router the token stays remembered, so a stream subscriber can still match
// it.
void DeepLinkHandler::handleSessionInvitation(const std::string& token) {
  smartPrint("Session invitation token received: ***");
  lastRegistrationToken_ = token;
  tokens_.add(token);
  try {
    auto router = services_.router ? services_.router() : nullptr;
    if (!router) {
      smartPrint("No context available for navigation");
      return;
    }
    router->go(withQuery(kInvitationPage, {{"token", token}}));
    smartPrint("Navigated to invitation landing page with token: ***");
  } catch (const std::exception& e) {
    smartLogError("Error navigating to invitation landing: ", e);
  }
}

// Decides the page by which remembered token the value equals. Registration is compared first, so
// a token equal to both opens the invitation page.
void DeepLinkHandler::handleStreamToken(const std::optional<std::string>& token) {
  if (!nonEmpty(token)) return;
  try {
    if (token == lastRegistrationToken_) {
      smartPrint("MyApp: Detected registration token from stream: ***");
      smartPrint("Processing registration token with router: ***");
      go(withQuery(kInvitationPage, {{"token", *token}}));
      // Cleared after go() has returned: if that throws, the token stays remembered and a repeated
      // delivery can try again. After a success the same token no longer matches and ends at the
      // last log line.
      lastRegistrationToken_.reset();
      return;
    }
    if (token == lastResetToken_) {
      smartPrint("MyApp: Detected reset token from stream: ***");
      smartPrint("Processing reset token with router: ***");
      std::vector<std::pair<std::string, std::string>> query{{"token", *token}};
      // The instance is added when there is one: token abc with instance 7 gives the pairs
      // token=abc and i=7, without it just token=abc.
      if (nonEmpty(lastResetInstance_)) query.emplace_back("i", *lastResetInstance_);
      go(withQuery(kResetPage, query));
      lastResetToken_.reset();
      lastResetInstance_.reset();
      return;
    }
  } catch (const std::exception& e) {
    smartLogError("Error opening the landing page of a token: ", e);
    return;
  }
  smartPrint(
      "MyApp: Token from stream (***) didn't match last registration or reset token. It might be a duplicate or an "
      "unknown type from the stream's perspective.");
}

// The callback holds this, so the caller has to keep the returned subscription no longer than the
// handler lives.
base::async::Subscription DeepLinkHandler::subscribeTokenListener() {
  return tokens_.listen([this](const std::optional<std::string>& token) { handleStreamToken(token); });
}

// ---- pending navigation ----

bool DeepLinkHandler::hasPendingNavigation() const {
  // An empty redirect does not count as pending, in line with the test in
  // processPendingNavigation().
  return nonEmpty(pendingRedirect_) || pendingVideo_.has_value() || pendingRoom_.has_value();
}

// Handles one target per call, the redirect before the video and the video before the room. With a
// redirect and a room both waiting, the first call takes the redirect and the room stays for
// another call.
base::async::Task<void> DeepLinkHandler::processPendingNavigation() {
  smartPrint("[deeplink] processPendingNavigation called");
  if (nonEmpty(pendingRedirect_)) {
    processPendingDeepLink();
  } else if (pendingVideo_) {
    smartPrint("[deeplink] Processing pending video: " + pendingVideo_->id);
    co_await tryNavigateToVideo();
  } else if (pendingRoom_) {
    smartPrint("[deeplink] Processing pending room: " + pendingRoom_->id);
    co_await tryNavigateToRoom();
  } else {
    smartPrint("[deeplink] No pending navigation to process");
  }
}

void DeepLinkHandler::processPendingDeepLink() {
  smartPrint("[deeplink] processPendingDeepLink called");
  smartPrint("[deeplink] Current pending deep link: " + maskLink(pendingRedirect_.value_or("null")));
  if (!pendingRedirect_) {
    smartPrint("[deeplink] No pending deep link to process");
    return;
  }
  // Taken out before the navigation, so a redirect is used once, even when opening its page fails.
  const auto redirect = std::exchange(pendingRedirect_, std::nullopt);
  smartPrint("[deeplink] Processing pending deep link: " + maskLink(*redirect));
  runPostLoginRedirect(redirect);
}

// Hands the pending video over and forgets it, so a second call returns nothing. A missing
// organization becomes an empty string: video 42 without one gives videoId=42 and organization="".
std::optional<std::map<std::string, std::string>> DeepLinkHandler::getPendingVideoParams() {
  if (!pendingVideo_) return std::nullopt;
  std::map<std::string, std::string> params{{"videoId", pendingVideo_->id},
                                            {"organization", pendingVideo_->organization.value_or("")}};
  pendingVideo_.reset();
  return params;
}

void DeepLinkHandler::dispose() {
  // The source of links is cut first, so that the listener brings no new token to a stream that is
  // being closed.
  linkSubscription_.cancel();
  tokens_.close();
}

// ---- post-login redirect ----

void DeepLinkHandler::navigate(const std::string& location, const char* before, const char* failurePrefix) {
  // The message is printed before the attempt, so it also appears when the navigation fails; the
  // error line that follows tells the two apart.
  try {
    smartPrint(before);
    go(location);
  } catch (const std::exception& e) {
    smartLogError(failurePrefix, e);
  }
}

// Opens a page from a fixed list, given either as a path or as a short name. Other values are
// logged and leave the user on the current page, so a link cannot choose an arbitrary location.
void DeepLinkHandler::runPostLoginRedirect(const std::optional<std::string>& redirect) {
  if (!nonEmpty(redirect)) {
    smartPrint("No redirect URL specified, staying on home page");
    return;
  }
  const std::string& d = *redirect;
  try {
    smartPrint("Processing post-login redirect to: " + maskLink(d));
    if (d.starts_with("/")) {
      const auto location = RouteLocation::parse(d);
      const std::string& path = location.path;
      smartPrint("Redirect path: " + path + ", query params: " + maskedQueryMap(location.query));
      smartPrint("[deeplink] Case: " + path);
      if (path == "/home") {
        navigate("/home", "🏠 Navigating to Home page", "Error navigating to Home: ");
      } else if (path == "/kiosk") {
        navigate("/kiosk", "🎯 Navigating to Kiosk page", "Error navigating to Kiosk: ");
      } else if (path == "/insights/statistics") {
        navigate(path, "📊 Navigating to Statistics page", "Error navigating to Statistics: ");
      } else if (path == "/insights/alert-list") {
        // The parameter changes the log lines, not the target: path carries no query, so both
        // branches open /insights/alert-list.
        if (location.queryParameter("first-video") == "true") {
          navigate(path, "🎥 Navigating to First Alert Video", "Error navigating to First Alert Video: ");
        } else {
          navigate(path, "🚨 Navigating to Alerts List page", "Error navigating to Alerts: ");
        }
      } else if (path == "/admin/user-management") {
        navigate(path, "👥 Navigating to Admin Users page", "Error navigating to Admin Users: ");
      } else if (path == "/admin/care-units") {
        navigate(path, "🏥 Navigating to Admin Care Units page", "Error navigating to Admin Care Units: ");
      } else {
        smartPrint("[deeplink] Unknown redirect path: " + path + ", staying on home page");
      }
      return;
    }
    smartPrint("[deeplink] Converting simple redirect: " + d);
    // Short names are matched whole and case-sensitively. "home" and "kiosk" are not among them,
    // but demoRedirectLocation() turns those into paths before they are stored.
    if (d == "statistics") {
      smartPrint("[deeplink] Case: statistics -> /insights/statistics");
      navigate("/insights/statistics", "📊 Navigating to Statistics page", "Error navigating to Statistics: ");
    } else if (d == "alerts") {
      smartPrint("[deeplink] Case: alerts -> /insights/alert-list");
      navigate("/insights/alert-list", "🚨 Navigating to Alerts List page", "Error navigating to Alerts: ");
    } else if (d == "admin-users") {
      smartPrint("[deeplink] Case: admin-users -> /admin/user-management");
      navigate("/admin/user-management", "👥 Navigating to Admin Users page", "Error navigating to Admin Users: ");
    } else if (d == "admin-care-units") {
      smartPrint("[deeplink] Case: admin-care-units -> /admin/care-units");
      navigate("/admin/care-units", "🏥 Navigating to Admin Care Units page", "Error navigating to Admin Care Units: ");
    } else {
      smartPrint("[deeplink] Unknown simple redirect: " + d + ", staying on home page");
    }
  } catch (const std::exception& e) {
    smartLogError("Error processing redirect URL: ", e);
  }
}

// Turns a short name into the path that runPostLoginRedirect() knows: "alerts" is stored as
// /insights/alert-list and later takes the branch for paths.
std::string DeepLinkHandler::demoRedirectLocation(const std::string& redirect) {
  if (redirect.starts_with("/")) return redirect;
  static const std::map<std::string, std::string> kShortNames{{"home", "/home"},
                                                              {"kiosk", "/kiosk"},
                                                              {"statistics", "/insights/statistics"},
                                                              {"alerts", "/insights/alert-list"},
                                                              {"admin-users", "/admin/user-management"},
                                                              {"admin-care-units", "/admin/care-units"}};
  if (auto it = kShortNames.find(redirect); it != kShortNames.end()) return it->second;
  // An unknown name is kept unchanged and is turned down later, when the redirect is processed.
  return redirect;
}

}  // namespace tevra::presentation::my_app
