// The video and room links: the destination kept for the login screen, the login and organization listeners,
// the navigations and the change of organization they may need.
#include <algorithm>
#include <exception>

#include "base/async/combinators.h"
#include "base/net/url.h"
#include "base/rx/reaction.h"
#include "tevra/presentation/my_app/utils/deep_links/deep_link_handler.h"
#include "tevra/presentation/my_app/utils/routes/route_location.h"
#include "ulvi_common/domain/store/auth/interfaces/session_router_interface.h"
#include "ulvi_common/utils/logged_url.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace tevra::presentation::my_app {

using ulvi::smartLogError;
using ulvi::smartPrint;

namespace {

constexpr const char* kDestinationKey = "destination_url_after_login";

// Log text only: the labels "A" and "B" give "[A, B]", an empty list gives "[]".
std::string joined(const std::vector<std::string>& labels) {
  std::string out = "[";
  for (std::size_t i = 0; i < labels.size(); ++i) out += (i ? ", " : "") + labels[i];
  return out + "]";
}

}  // namespace

// The location is taken by value because callers detach this task: their own string may be gone by
// the time the preference write resumes.
base::async::Task<void> DeepLinkHandler::storeDestination(std::string location) {
  smartPrint("Stored destination URL: " + maskLink(location));
  if (!services_.setPreference) co_return;
  co_await services_.setPreference(kDestinationKey, location);
  smartPrint("Stored destination URL: " + maskLink(location));
}

// The target is recorded before the listeners are set up, since setupLoginListeners acts only on
// targets it finds pending. A second video link replaces the first. Without a login the task ends
// here and the target stays in pendingVideo_ for a later attempt.
base::async::Task<void> DeepLinkHandler::handleVideoLink(PendingTarget video) {
  // This copy of the shared flag lives in the coroutine's frame, so it can still be read when the
  // handler itself is gone. Once it reads false, no member may be touched.
  auto alive = alive_;
  smartPrint("Handling video link - Video ID: " + ulvi::logSafe(video.id) +
             ", Organization: " + ulvi::logSafe(video.organization.value_or("null")));
  pendingVideo_ = video;
  setupLoginListeners();
  // Escaped, so that an identifier cannot add query parameters to the location.
  std::string destination = "/video/" + base::net::encodePathSegment(video.id);
  // Id "42" with organization "north" gives "/video/42?o=north"; without an organization it stays
  // "/video/42".
  if (video.organization) destination += "?o=" + base::net::encodeQueryValue(*video.organization);
  // Detached, so navigation does not wait for the preference to be written.
  storeDestination(destination).detach();
  if (!*alive) co_return;
  if (!anyoneLoggedIn()) {
    smartPrint("User not logged in, video navigation will happen after login");
    co_return;
  }
  co_await tryNavigateToVideo();
}

// Same course as a video link, but with its own slot: a room and a video can be pending together,
// and neither replaces the other.
base::async::Task<void> DeepLinkHandler::handleRoomLink(PendingTarget room) {
  auto alive = alive_;
  smartPrint("Handling room link - Room ID: " + ulvi::logSafe(room.id) +
             ", Organization: " + ulvi::logSafe(room.organization.value_or("null")));
  pendingRoom_ = room;
  setupLoginListeners();
  // No page lives under "/room/": after the login the room link opens the kiosk view, so that is the place
  // the login screen should go back to.
  storeDestination("/kiosk").detach();
  if (!*alive) co_return;
  if (!anyoneLoggedIn()) {
    smartPrint("User not logged in, room navigation will happen after login");
    co_return;
  }
  co_await tryNavigateToRoom();
}

// Does its work once per handler: it tries the pending targets at once where login or
// organizations already allow it, then watches the organization list. Later links return at the
// first test, which is why the link handlers also try to navigate themselves.
void DeepLinkHandler::setupLoginListeners() {
  if (listenersInstalled_) {
    smartPrint("Listeners already setup, skipping...");
    return;
  }
  listenersInstalled_ = true;
  smartPrint("Setting up login and organization listeners...");
  if (anyoneLoggedIn()) {
    if (pendingVideo_) {
      smartPrint("User already logged in, attempting to navigate to video immediately...");
      tryNavigateToVideo().detach();
    }
    if (pendingRoom_) {
      smartPrint("User already logged in, attempting to navigate to room immediately...");
      tryNavigateToRoom().detach();
    }
  }
  const auto labels = services_.organizationLabels ? services_.organizationLabels() : std::vector<std::string>{};
  if (!labels.empty()) {
    const auto count = std::to_string(labels.size());
    if (pendingVideo_) {
      smartPrint("Organizations already available (" + count + "), attempting to navigate to video immediately...");
      tryNavigateToVideo().detach();
    }
    if (pendingRoom_) {
      smartPrint("Organizations already available (" + count + "), attempting to navigate to room immediately...");
      tryNavigateToRoom().detach();
    }
  }
  // Without a source of labels there is nothing to observe, and the reaction's first function
  // would call an empty std::function.
  if (!services_.organizationLabels) return;
  base::rx::ReactionOptions<std::vector<std::string>> options;
  options.name = "DeepLinkHandler.organizationList";
  // Only the organization list is read in the tracked function, so a login by itself does not run
  // this effect. Both functions use the handler through its pointer, so the reaction must not
  // outlive it.
  organizationReaction_ =
      base::rx::reaction([this] { return services_.organizationLabels(); },
                         [this](const std::vector<std::string>& now) {
                           smartPrint("Organization list changed, length: " + std::to_string(now.size()));
                           // An emptied list leaves the pending targets in place for the next time
                           // organizations arrive.
                           if (now.empty()) return;
                           if (pendingVideo_) {
                             smartPrint("Organizations loaded, attempting to navigate to pending video...");
                             tryNavigateToVideo().detach();
                           }
                           if (pendingRoom_) {
                             smartPrint("Organizations loaded, attempting to navigate to pending room...");
                             tryNavigateToRoom().detach();
                           }
                         },
                         options);
}

// Can be called at any time: with no target, no login or no organizations it returns and leaves
// the state as it was, so callers need not check first. After a successful navigation
// pendingVideo_ is still set, because the page opened is the alert list and the id is handed out
// separately by getPendingVideoParams.
base::async::Task<void> DeepLinkHandler::tryNavigateToVideo() {
  auto alive = alive_;
  try {
    if (!pendingVideo_) {
      smartPrint("No pending video to navigate to");
      co_return;
    }
    if (!anyoneLoggedIn()) {
      smartPrint("User not logged in, waiting...");
      co_return;
    }
    if (!services_.organizationLabels || services_.organizationLabels().empty()) {
      smartPrint("Organizations not loaded yet, waiting...");
      co_return;
    }
    try {
      auto router = services_.router ? services_.router() : nullptr;
      // With no router the location is empty, fails the prefix test below, and the navigation goes
      // on.
      const std::string location = router ? router->currentLocation() : std::string();
      if (location.starts_with("/video/")) {
        smartPrint("Already on video route (" + location + "), skipping DeepLinkHandler navigation");
        pendingVideo_.reset();
        co_return;
      }
    } catch (const std::exception& e) {
      // Failing to read the route does not cancel the navigation; it continues as if no video page
      // were open.
      smartLogError("Could not check current route: ", e);
    }
    smartPrint("User logged in and organizations loaded, proceeding with navigation");
    if (pendingVideo_->organization && !pendingVideo_->organization->empty()) {
      co_await changeOrganizationIfNeeded(*pendingVideo_->organization);
      // The organization change can wait on a timer, and the handler may be destroyed meanwhile;
      // go() below needs it alive.
      if (!*alive) co_return;
    }
    try {
      smartPrint("Navigating to events screen...");
      go("/insights/alert-list");
      smartPrint("Navigation to events screen completed");
    } catch (const std::exception& e) {
      smartLogError("Error navigating to events screen: ", e);
    }
  } catch (const std::exception& e) {
    smartLogError("Error trying to navigate to video: ", e);
  }
}

base::async::Task<void> DeepLinkHandler::tryNavigateToRoom() {
  auto alive = alive_;
  try {
    if (!pendingRoom_) {
      smartPrint("No pending room to navigate to");
      co_return;
    }
    if (!anyoneLoggedIn()) {
      smartPrint("User not logged in, waiting...");
      co_return;
    }
    if (!services_.organizationLabels || services_.organizationLabels().empty()) {
      smartPrint("Organizations not loaded yet, waiting...");
      co_return;
    }
    smartPrint("User logged in and organizations loaded, proceeding with room navigation");
    // A copy, because another room link can replace pendingRoom_ during the wait for the
    // organization change.
    const PendingTarget room = *pendingRoom_;
    if (room.organization && !room.organization->empty()) {
      co_await changeOrganizationIfNeeded(*room.organization);
      if (!*alive) co_return;
    }
    try {
      smartPrint("Navigating to kiosk with room: " + ulvi::logSafe(room.id));
      go("/kiosk");
      // Carried out: later login changes go to their own targets again.
      if (pendingRoom_ == room) pendingRoom_.reset();
      smartPrint("Navigation to kiosk completed");
    } catch (const std::exception& e) {
      smartLogError("Error navigating to kiosk: ", e);
    }
  } catch (const std::exception& e) {
    smartLogError("Error trying to navigate to room: ", e);
  }
}

// Failures are logged and not passed on, so the callers navigate even when the target is unknown
// or the change failed, staying in the current organization.
base::async::Task<void> DeepLinkHandler::changeOrganizationIfNeeded(std::string target) {
  try {
    const auto current = services_.currentOrganizationLabel ? services_.currentOrganizationLabel() : std::nullopt;
    const std::string currentLabel = current.value_or("null");
    smartPrint("Current organization: " + currentLabel + ", Target organization: " + target);
    // Compares the optional itself, not the "null" text made for the log: with no current
    // organization this is false for every target, even one labelled "null".
    if (current == target) {
      smartPrint("Already on correct organization: " + target);
      co_return;
    }
    smartPrint("Organization change needed. Current: " + currentLabel + ", Target: " + target);
    const auto labels = services_.organizationLabels ? services_.organizationLabels() : std::vector<std::string>{};
    if (labels.empty()) {
      smartPrint("Organizations not loaded yet, cannot change organization");
      co_return;
    }
    smartPrint("Organizations available, looking for target organization");
    // Labels must match exactly, including case and spaces.
    if (std::find(labels.begin(), labels.end(), target) == labels.end()) {
      smartPrint("Target organization not found: " + target);
      smartPrint("Available organizations: " + joined(labels));
      smartPrint("❌ Organization not found: " + target);
      co_return;
    }
    smartPrint("Found target organization: " + target);
    services_.setCurrentOrganization(target);
    const auto after = services_.currentOrganizationLabel ? services_.currentOrganizationLabel() : std::nullopt;
    smartPrint("Organization changed to: " + after.value_or("null"));
    // Reached only after a change was requested: a target that is already current, or not in the
    // list, costs no wait. The handler may go during these 500 ms, so nothing after this line uses
    // a member, and callers test their alive flag on return.
    co_await base::async::delay(kOrganizationChangeWait, {}, scheduler_);
  } catch (const std::exception& e) {
    smartLogError("Error changing organization: ", e);
    smartPrint("❌ Failed to load organizations");
  }
}

}  // namespace tevra::presentation::my_app
