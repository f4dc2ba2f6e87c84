// The deep-link handler over fakes: each link form, the tokens through the root view's listener, the video
// and room navigations with their organization change, the sources (platform and environment), and that no
// secret of a link reaches the log.
#include "tevra/presentation/my_app/utils/deep_links/deep_link_handler.h"

#include <gtest/gtest.h>

#include "tests/tevra/presentation/my_app/utils/deep_links/deep_link_world.h"
#include "tevra/presentation/my_app/utils/deep_links/deep_link_uri.h"

namespace tevra::presentation::my_app {
namespace {

using Target = DeepLinkHandler::PendingTarget;
using Strings = std::vector<std::string>;

// One link and the complete state expected after it. Empty fields are compared as well, so a case
// also states what the link must leave untouched; only an empty `log` means that nothing is
// checked.
struct FormCase {
  const char* name;
  const char* link;
  Strings tokens;                          // published on the token stream
  Strings visited;                         // routes gone to directly
  std::optional<Target> video;             // pending afterwards
  std::optional<Target> room;              // pending afterwards
  std::optional<std::string> destination;  // "destination_url_after_login"
  std::string log;                         // a line that must be there
};

TEST(DeepLinkHandler, EachLinkFormHasItsEffectWhileNobodyIsLoggedIn) {
  const std::optional<Target> none;
  const std::optional<std::string> nothing;
  // The identifier case shows the encoding at work: "a%3Fb%26c" is decoded to "a?b&c" for the
  // pending video and encoded again in the stored destination. Stored in plain form, its "?" would
  // begin a query. In the malformed case "%zz" is no valid percent escape, yet the token behind it
  // must still be masked in the log.
  const std::vector<FormCase> cases = {
      {"registration",
       "tevra://x/registration?token=R1",
       {"R1"},
       {},
       none,
       none,
       nothing,
       "Registration token received: ***"},
      {"registration, empty token", "tevra://x/registration?token=", {}, {}, none, none, nothing, ""},
      {"reset", "tevra://x/reset?token=T1&i=broker", {"T1"}, {}, none, none, nothing, "Reset token received: ***"},
      {"reset, empty token", "tevra://x/reset?token=", {}, {}, none, none, nothing, ""},
      {"video by path",
       "tevra://x/video/V?o=ORG",
       {},
       {},
       Target{"V", "ORG"},
       none,
       "/video/V?o=ORG",
       "User not logged in, video navigation will happen after login"},
      {"video by host", "tevra://video/V2", {}, {}, Target{"V2", std::nullopt}, none, "/video/V2", ""},
      {"video id cannot add query parameters",
       "tevra://x/video/a%3Fb%26c",
       {},
       {},
       Target{"a?b&c", std::nullopt},
       none,
       "/video/a%3Fb%26c",
       ""},
      {"room keeps the kiosk as destination",
       "tevra://x/room/R?o=ORG",
       {},
       {},
       none,
       Target{"R", "ORG"},
       "/kiosk",
       "User not logged in, room navigation will happen after login"},
      {"session invitation",
       "tevra://x/app/session?token=S1",
       {"S1"},
       {"/app/sessions/invitation?token=S1"},
       none,
       none,
       nothing,
       "Navigated to invitation landing page with token: ***"},
      {"demo while the switch is off",
       "tevra://demo?email=a@b.c&password=pw&autoLogin=true",
       {},
       {},
       none,
       none,
       nothing,
       "demo links are switched off"},
      {"unknown", "tevra://x/elsewhere?token=Z", {}, {}, none, none, nothing, "Unknown deep link path: /elsewhere"},
      {"malformed",
       "tevra://x/%zz?token=SECRET1",
       {},
       {},
       none,
       none,
       nothing,
       "Ignoring a link that does not parse: tevra://x/%zz?token=***"},
      {"video without identifier", "tevra://video", {}, {}, none, none, nothing, "Error in deep link stream: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world for each case, so that no pending target, preference or log line carries over.
    DeepLinkWorld w;
    Strings published;
    auto subscription = w.handler->tokenStream().listen(
        [&](const std::optional<std::string>& t) { published.push_back(t.value_or("<none>")); });
    w.link(c.link);
    EXPECT_EQ(published, c.tokens);
    EXPECT_EQ(w.router->visited, c.visited);
    EXPECT_EQ(w.handler->pendingVideo(), c.video);
    EXPECT_EQ(w.handler->pendingRoom(), c.room);
    // Uses find() because operator[] would insert an empty entry, and an absent destination could
    // no longer be told from an empty one.
    const auto stored = w.preferences.find("destination_url_after_login");
    EXPECT_EQ(stored == w.preferences.end() ? std::nullopt : std::optional<std::string>(stored->second), c.destination);
    if (!std::string(c.log).empty()) {
      EXPECT_TRUE(w.logged(c.log)) << w.logText();
    }
    EXPECT_EQ(w.logText().find("SECRET1"), std::string::npos);
  }
}

// On a kiosk machine an account link would take the alert grid away with no way back: it is refused, logged
// masked; the kiosk's own links (rooms, videos) still work.
TEST(DeepLinkHandler, AKioskMachineRefusesAccountLinks) {
  for (const char* link : {"tevra://x/registration?token=SECRET1", "tevra://x/reset?token=SECRET1&i=broker",
                           "tevra://x/app/session?token=SECRET1"}) {
    SCOPED_TRACE(link);
    DeepLinkWorld w;
    w.linuxKiosk = true;
    Strings published;
    auto subscription = w.handler->tokenStream().listen(
        [&](const std::optional<std::string>& t) { published.push_back(t.value_or("<none>")); });
    w.link(link);
    // A token can take effect in two ways, through the stream or by a direct navigation, and both
    // have to stay unused.
    EXPECT_TRUE(published.empty());
    EXPECT_TRUE(w.router->visited.empty());
    EXPECT_TRUE(w.logged("[deeplink] Account link refused on a kiosk machine: ")) << w.logText();
    EXPECT_EQ(w.logText().find("SECRET1"), std::string::npos);
  }
  // The counterpart on the same kind of machine: a room link is accepted and left pending.
  DeepLinkWorld w;
  w.linuxKiosk = true;
  w.link("tevra://x/room/R?o=ORG");
  EXPECT_EQ(w.handler->pendingRoom(), (Target{"R", "ORG"}));
}

TEST(DeepLinkHandler, TheStreamListenerOpensTheLandingPageOfTheLatestToken) {
  DeepLinkWorld w;
  // As the root view does: subscribed before any link is handled.
  auto subscription = w.handler->subscribeTokenListener();

  w.link("tevra://x/reset?token=T1&i=https%3A%2F%2Fbroker");
  // The issuer stays percent-encoded in the route, so its "://" cannot be mistaken for part of the
  // route itself.
  EXPECT_EQ(w.router->visited, Strings{"/app/sessions/reset?token=T1&i=https%3A%2F%2Fbroker"});
  // The listener uses the token up when it opens the page. Without a listener it stays available,
  // as the environment test further down shows.
  EXPECT_FALSE(w.handler->lastResetToken());

  // Two registrations before the listener runs: the first no longer matches, the second opens the page.
  w.router->visited.clear();
  // Both links are started before the scheduler runs. By the time the listener sees R1, the latest
  // registration token is already R2, so R1 is only logged and R2 alone opens a page.
  auto first = w.handler->handleLink("tevra://x/registration?token=R1");
  auto second = w.handler->handleLink("tevra://x/registration?token=R2");
  w.scheduler.runUntilIdle();
  EXPECT_EQ(w.router->visited, Strings{"/app/sessions/invitation?token=R2"});
  EXPECT_TRUE(w.logged("didn't match last registration or reset token"));

  // An invitation opens its page directly, then again through the stream.
  w.router->visited.clear();
  // The plural path "/app/sessions" is accepted like "/app/session" in the table above.
  w.link("tevra://x/app/sessions?token=S1");
  EXPECT_EQ(w.router->visited, (Strings{"/app/sessions/invitation?token=S1", "/app/sessions/invitation?token=S1"}));

  // A reset link without "i" opens the page with the token alone.
  w.router->visited.clear();
  w.link("tevra://x/reset?token=T2");
  EXPECT_EQ(w.router->visited, Strings{"/app/sessions/reset?token=T2"});

  // Searches for "token=" plus the value, because two characters such as "T1" could also turn up
  // in unrelated log text.
  for (const char* secret : {"T1", "R1", "R2", "S1", "T2"})
    EXPECT_EQ(w.logText().find(std::string("token=") + secret), std::string::npos) << secret;

  // Closed: nothing more is published.
  w.handler->dispose();
  w.router->visited.clear();
  // With the listener still served, this link would open the invitation page for R3.
  w.link("tevra://x/registration?token=R3");
  EXPECT_TRUE(w.router->visited.empty());
}

TEST(DeepLinkHandler, VideoFromTheEnvironmentWaitsForTheLoginThenSwitchesOrganizationAndOpensTheEvents) {
  DeepLinkWorld w;
  w.environment.set("TEVRA_DEEPLINK", "tevra://x/video/V?o=ORG");
  // Nobody is logged in yet, so the link only leaves a stored destination and a pending video.
  tevra::test::drive(w.scheduler, w.handler->handleCommandLineArgs());
  EXPECT_EQ(w.preferences["destination_url_after_login"], "/video/V?o=ORG");
  EXPECT_TRUE(w.router->visited.empty());
  EXPECT_TRUE(w.handler->hasPendingNavigation());

  // The organizations arrive (the organization reaction tries, and waits for the session), then the login
  // reaction asks for the pending navigation.
  w.current.set("OTHER");
  w.organizations.replaceAll({"OTHER", "ORG"});
  w.scheduler.runUntilIdle();
  EXPECT_TRUE(w.logged("User not logged in, waiting..."));
  w.user.set(true);
  // The task is kept because it ends only after the wait, which lets the test look at the state in
  // between.
  auto pending = w.handler->processPendingNavigation();
  w.scheduler.advance(base::async::Millis(499));
  // The organization has already changed at 499 ms while the navigation is still held back, so the
  // order is change first, then navigate.
  EXPECT_EQ(w.current.get(), std::optional<std::string>("ORG"));
  EXPECT_TRUE(w.router->visited.empty()) << "the organization change is given 500 ms";
  w.scheduler.advance(base::async::Millis(1));
  ASSERT_TRUE(pending.isReady());
  // The route is the alert list, not "/video/V": the identifier travels separately, through
  // getPendingVideoParams().
  EXPECT_EQ(w.router->visited, Strings{"/insights/alert-list"});

  // The events screen takes the video; it is then gone.
  const auto params = w.handler->getPendingVideoParams();
  // The lines below dereference the result, which is undefined for an empty optional, so the test
  // has to stop here if there is none.
  ASSERT_TRUE(params);
  EXPECT_EQ(params->at("videoId"), "V");
  EXPECT_EQ(params->at("organization"), "ORG");
  // The first call took the video out. A second one finds nothing, so the same link cannot open it
  // twice.
  EXPECT_FALSE(w.handler->getPendingVideoParams());
  EXPECT_FALSE(w.handler->hasPendingNavigation());
}

TEST(DeepLinkHandler, AVideoLinkOnAVideoRouteOnlyForgetsTheVideo) {
  DeepLinkWorld w;
  w.user.set(true);
  w.organizations.replaceAll({"ORG"});
  // The router already shows a video, which is the condition that turns the new link into a no-op
  // for navigation.
  w.router->location = "/video/OLD";
  w.link("tevra://x/video/V");
  EXPECT_TRUE(w.router->visited.empty());
  EXPECT_FALSE(w.handler->pendingVideo());
  EXPECT_TRUE(w.logged("Already on video route (/video/OLD)"));
}

TEST(DeepLinkHandler, ARoomLinkOpensTheKioskOnceAndIsThenForgotten) {
  DeepLinkWorld w;
  // No user is set here: the kiosk session alone is enough for the room link to navigate at once.
  // It is a different value from `linuxKiosk`, which describes the machine.
  w.kiosk.set(true);
  w.current.set("ORG");
  w.organizations.replaceAll({"ORG", "OTHER"});
  w.link("tevra://x/room/R?o=OTHER");
  EXPECT_EQ(w.current.get(), std::optional<std::string>("OTHER"));
  // back() on an empty vector is undefined, so an absent navigation must end the test here.
  ASSERT_FALSE(w.router->visited.empty());
  EXPECT_EQ(w.router->visited.back(), "/kiosk");
  EXPECT_FALSE(w.handler->pendingRoom());
  EXPECT_FALSE(w.handler->hasPendingNavigation()) << "later logins go to their own targets";
  // The stored preference remains although the pending room is cleared; the two are kept
  // separately.
  EXPECT_EQ(w.preferences["destination_url_after_login"], "/kiosk");

  // A target organization the user does not have: logged, and the navigation happens where we are.
  w.router->visited.clear();
  w.link("tevra://x/room/R2?o=MISSING");
  EXPECT_EQ(w.router->visited.back(), "/kiosk");
  // Still OTHER from the first link: an unknown target leaves the current organization as it was.
  EXPECT_EQ(w.current.get(), std::optional<std::string>("OTHER"));
  EXPECT_TRUE(w.logged("Target organization not found: MISSING"));
  EXPECT_TRUE(w.logged("Available organizations: [ORG, OTHER]"));
}

TEST(DeepLinkHandler, TheInitialLinkAndTheStreamOfThePlatformAreHandled) {
  DeepLinkWorld w;
  w.listener.initial = "tevra://x/video/V1";
  tevra::test::drive(w.scheduler, w.handler->initDeepLinks());
  EXPECT_EQ(w.handler->pendingVideo(), (Target{"V1", std::nullopt}));

  // Four events are queued before the scheduler runs: a good link, one that does not parse, an
  // error of the stream itself and another good link. Neither fault may keep the last one from
  // being handled.
  w.listener.stream.add("tevra://x/room/R1");
  w.listener.stream.add("tevra://x/%zz?password=SECRET2");
  w.listener.stream.addError(std::make_exception_ptr(std::runtime_error("platform fault")));
  w.listener.stream.add("tevra://x/video/V2");
  w.scheduler.runUntilIdle();
  EXPECT_EQ(w.handler->pendingRoom(), (Target{"R1", std::nullopt}));
  // There is one place for a pending video, so V2 replaces the V1 of the initial link, while the
  // room is held beside it.
  EXPECT_EQ(w.handler->pendingVideo(), (Target{"V2", std::nullopt})) << "the stream goes on after a bad link";
  EXPECT_TRUE(w.logged("Error in deep link stream: "));
  EXPECT_TRUE(w.logged("password=***"));
  EXPECT_EQ(w.logText().find("SECRET2"), std::string::npos);

  // No initial link only logs.
  DeepLinkWorld other;
  tevra::test::drive(other.scheduler, other.handler->initDeepLinks());
  EXPECT_TRUE(other.logged("[deeplink] Deep link URI is null"));
}

TEST(DeepLinkHandler, TheEnvironmentIsLoggedByNameAndOnlyTheLinkValueMasked) {
  DeepLinkWorld w;
  w.environment.set("TEVRA_DEEPLINK", "tevra://x/reset?token=SECRET3&i=b");
  // The first three variables must be listed by name and HOME must not. Their values are chosen so
  // that each can be searched for in the log.
  w.environment.set("MY_DEEP_VAR", "VALUE_OF_DEEP");
  w.environment.set("TEVRA_UPDATE_PASSWORD", "VALUE_OF_TEVRA");
  w.environment.set("HOME", "/home/someone");
  tevra::test::drive(w.scheduler, w.handler->handleCommandLineArgs());
  const auto log = w.logText();
  EXPECT_TRUE(w.logged("[deeplink]   MY_DEEP_VAR"));
  EXPECT_TRUE(w.logged("[deeplink]   TEVRA_UPDATE_PASSWORD"));
  EXPECT_FALSE(w.logged("[deeplink]   HOME"));
  // This is the one variable whose value is shown, and there only the token is replaced; "i=b"
  // stays readable.
  EXPECT_TRUE(w.logged("TEVRA_DEEPLINK = \"tevra://x/reset?token=***&i=b\""));
  for (const char* secret : {"SECRET3", "VALUE_OF_DEEP", "VALUE_OF_TEVRA", "/home/someone"})
    EXPECT_EQ(log.find(secret), std::string::npos) << secret;
  // Masking concerns the log alone: the handler keeps the real token, since nobody is subscribed
  // here to use it.
  EXPECT_EQ(w.handler->lastResetToken(), std::optional<std::string>("SECRET3"));
}

TEST(DeepLinkHandler, OnAKioskAnUnparsableEnvironmentLinkIsTriedAsAnArgumentTooThenGivenUp) {
  DeepLinkWorld w;
  w.linuxKiosk = true;
  // The text "port" stands where a URI needs a number, so the link does not parse although the
  // rest is a normal video link.
  w.environment.set("TEVRA_DEEPLINK", "tevra://x:port/video/V?token=SECRET4");
  tevra::test::drive(w.scheduler, w.handler->handleCommandLineArgs());
  // The same link fails twice, once as an environment value and once as an argument, and each
  // attempt logs its own error before the handler gives up.
  EXPECT_TRUE(w.logged("Error handling deep link from environment: "));
  EXPECT_TRUE(w.logged("Error parsing deep link from command line: "));
  EXPECT_TRUE(w.logged("[deeplink] No deep link found in command line args"));
  EXPECT_TRUE(w.logged("[deeplink] No deep link found in any source"));
  EXPECT_EQ(w.logText().find("SECRET4"), std::string::npos);
  EXPECT_FALSE(w.handler->pendingVideo());

  // A desktop skips the argument step.
  DeepLinkWorld desktop;
  tevra::test::drive(desktop.scheduler, desktop.handler->handleCommandLineArgs());
  // The absent line proves that the step was skipped, not merely that it found nothing.
  EXPECT_FALSE(desktop.logged("Trying Linux command line args"));
  EXPECT_TRUE(desktop.logged("[deeplink] No deep link found in any source"));
}

TEST(MaskLink, HidesTokenAndPasswordValuesOnly) {
  // Names are compared without regard to case and after decoding: "%74" is "t", so "%74oken"
  // counts as token, yet the name is printed as it was written. A bare "token" still gets "=***".
  // Masking works on the raw text, so it also covers the "%zz" link, and it stops at "#". Control
  // characters come out as visible escapes, such as a line break as "\n" and the escape character
  // as "\x1b".
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"tevra://x/reset?token=abc&i=1", "tevra://x/reset?token=***&i=1"},
      {"tevra://demo?email=a@b.c&password=pw&autoLogin=true", "tevra://demo?email=a@b.c&password=***&autoLogin=true"},
      {"tevra://x?PassWord=pw&%74oken=t", "tevra://x?PassWord=***&%74oken=***"},
      {"tevra://x/%zz?token=t#frag", "tevra://x/%zz?token=***#frag"},
      {"tevra://x/video/V?o=ORG", "tevra://x/video/V?o=ORG"},
      {"tevra://x/path", "tevra://x/path"},
      {"tevra://x?token", "tevra://x?token=***"},
      // A line break cannot forge a log line of its own, in the path or in the query.
      {"tevra://x/video/V\n[00:00:00] [UI] forged", "tevra://x/video/V\\n[00:00:00] [UI] forged"},
      {"tevra://x?o=a\r\nb&token=t\n", "tevra://x?o=a\\r\\nb&token=***"},
      {"tevra://x/\x1b[31mred", "tevra://x/\\x1b[31mred"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(maskLink(in), out) << in;
}

}  // namespace
}  // namespace tevra::presentation::my_app
