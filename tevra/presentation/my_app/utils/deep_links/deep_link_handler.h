#pragma once

// DeepLinkHandler: the process's receiver of "tevra://" links, from the platform's deep-link listener and
// from "TEVRA_DEEPLINK". A link publishes a token (registration, password reset, session invitation),
// navigates, or leaves a pending navigation (event video, room, the demo scenario's page) that the root
// view's login reaction carries out once someone is logged in and the organizations are loaded.
//
// The root view: subscribes `handleStreamToken` to `tokenStream()` first (`subscribeTokenListener`, so that
// links of the start-up open their pages too), then awaits `initDeepLinks()` and `handleCommandLineArgs()`;
// after every login change it asks `hasPendingNavigation()` and runs `processPendingNavigation()` instead of
// its default target.
//
// No token or password reaches a log line: tokens show as "***", links with their "token" and "password"
// values masked; of the environment only variable names are logged, and "TEVRA_DEEPLINK"'s value masked.
// Loop thread only.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/broadcast.h"
#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "base/rx/disposer.h"

namespace ulvi {
class SessionRouterInterface;
namespace di {
class ServiceLocator;
}
}  // namespace ulvi

namespace tevra::presentation::my_app {

class DeepLinkListener;
struct DeepLinkUri;

// What the handler reads and changes of the rest of the application. Each is looked up when used.
struct DeepLinkServices {
  // The platform's listener. Default: DeepLinkListener::process().
  std::function<DeepLinkListener&()> listener{};
  // UserStore.isLoggedIn and isKioskLoggedIn.
  std::function<bool()> isLoggedIn{};
  std::function<bool()> isKioskLoggedIn{};
  // The labels of FleetStore.organizationList, in order; a tracked read (the organization reaction runs on it).
  std::function<std::vector<std::string>()> organizationLabels{};
  // The label of FleetStore.currentOrganization, or none.
  std::function<std::optional<std::string>()> currentOrganizationLabel{};
  // FleetStore.setCurrentOrganization with the first organization of the list labelled so.
  std::function<void(const std::string& label)> setCurrentOrganization{};
  // The application's router, or null while there is none.
  std::function<std::shared_ptr<ulvi::SessionRouterInterface>()> router{};
  // A plain preference write ("destination_url_after_login", "demo_email").
  std::function<base::async::Task<void>(std::string key, std::string value)> setPreference{};
  // UserStore.login.
  std::function<base::async::Task<void>(std::string email, std::string password, std::string organization)> login{};
  // KarvoApp::isLinuxKiosk. Default: it.
  std::function<bool()> isLinuxKiosk{};
  // The deployment's demo switch. Default: ulvi::demoScenarioEnabled.
  std::function<bool()> demoScenarioEnabled{};
  // CommandLinePlugin::getCommandLineArgs. Default: it.
  std::function<base::async::Task<std::vector<std::string>>()> commandLineArgs{};
  // The waits after an organization change. Default: Scheduler::current() at construction.
  base::async::Scheduler* scheduler = nullptr;
};

class DeepLinkHandler {
 public:
  static constexpr base::async::Millis kOrganizationChangeWait{500};

  // The pending target of a video or room link.
  struct PendingTarget {
    std::string id;
    std::optional<std::string> organization;
    bool operator==(const PendingTarget&) const = default;
  };

  // The installed handler, else the process's one (created on first use over the process's service locator,
  // never destroyed).
  static DeepLinkHandler& instance();
  // Installs `handler` (nullptr restores the process's one) and returns the previous one (tests).
  static DeepLinkHandler* setInstance(DeepLinkHandler* handler);
  // The services over `locator`'s UserStore, FleetStore, SharedPreferenceHelper and session router.
  static DeepLinkServices productionServices(ulvi::di::ServiceLocator& locator);

  explicit DeepLinkHandler(DeepLinkServices services);
  ~DeepLinkHandler();
  DeepLinkHandler(const DeepLinkHandler&) = delete;
  DeepLinkHandler& operator=(const DeepLinkHandler&) = delete;

  // Handles the platform's initial link, then every link of its stream. Never throws.
  base::async::Task<void> initDeepLinks();
  // Handles "TEVRA_DEEPLINK", and on a kiosk machine the command-line arguments. Never throws.
  base::async::Task<void> handleCommandLineArgs();
  // One link text from any source: parsed (a link that does not parse is logged masked and ignored) and
  // handled. Never throws.
  base::async::Task<void> handleLink(std::string text);
  // A parsed link; throws what its handling throws.
  base::async::Task<void> handleDeepLink(const DeepLinkUri& uri);

  // Registration, reset and invitation tokens, as published; closed by dispose.
  base::async::Broadcast<std::optional<std::string>>& tokenStream() { return tokens_; }
  // The root view's listener of tokenStream(): opens the invitation or reset landing page of the token
  // remembered last, and forgets it.
  void handleStreamToken(const std::optional<std::string>& token);
  // tokenStream() listened to by handleStreamToken: the subscription the root view keeps.
  base::async::Subscription subscribeTokenListener();

  // A post-login redirect, a video or a room is pending.
  bool hasPendingNavigation() const;
  // The pending redirect, else the video navigation, else the room navigation. Never throws.
  base::async::Task<void> processPendingNavigation();
  // Runs and forgets the pending post-login redirect. Never throws.
  void processPendingDeepLink();
  // {"videoId", "organization"} of the pending video, which is forgotten; none when there is none.
  std::optional<std::map<std::string, std::string>> getPendingVideoParams();
  // Closes the token stream.
  void dispose();

  // ---- state (root view, tests) ----
  const std::optional<std::string>& lastRegistrationToken() const { return lastRegistrationToken_; }
  const std::optional<std::string>& lastResetToken() const { return lastResetToken_; }
  const std::optional<PendingTarget>& pendingVideo() const { return pendingVideo_; }
  const std::optional<PendingTarget>& pendingRoom() const { return pendingRoom_; }
  const std::optional<std::string>& pendingRedirect() const { return pendingRedirect_; }

  // The location a demo link's "redirect" stands for: short names mapped, locations kept.
  static std::string demoRedirectLocation(const std::string& redirect);

 private:
  void handleRegistrationToken(const std::string& token);
  void handleResetToken(const std::string& token, std::optional<std::string> instance);
  void handleSessionInvitation(const std::string& token);
  base::async::Task<void> handleVideoLink(PendingTarget video);
  base::async::Task<void> handleRoomLink(PendingTarget room);
  base::async::Task<void> handleDemoLink(const DeepLinkUri& uri);
  base::async::Task<void> runDemoLogin(std::string email, std::string password);
  base::async::Task<void> storeDestination(std::string location);
  void setupLoginListeners();
  base::async::Task<void> tryNavigateToVideo();
  base::async::Task<void> tryNavigateToRoom();
  base::async::Task<void> changeOrganizationIfNeeded(std::string target);
  void runPostLoginRedirect(const std::optional<std::string>& redirect);
  void navigate(const std::string& location, const char* before, const char* failurePrefix);
  void go(const std::string& location);
  bool anyoneLoggedIn() const;
  bool demoSwitchOn() const;
  bool linuxKiosk() const;
  DeepLinkListener& listener();

  DeepLinkServices services_;
  base::async::Scheduler& scheduler_;
  std::optional<std::string> lastRegistrationToken_;
  std::optional<std::string> lastResetToken_;
  std::optional<std::string> lastResetInstance_;
  std::optional<PendingTarget> pendingVideo_;
  std::optional<PendingTarget> pendingRoom_;
  std::optional<std::string> pendingRedirect_;
  bool listenersInstalled_ = false;
  base::async::Broadcast<std::optional<std::string>> tokens_;
  base::async::Subscription linkSubscription_;
  base::rx::Disposer organizationReaction_;
  // Turned false when the handler goes, so that a navigation waiting on a timer stops there.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tevra::presentation::my_app
