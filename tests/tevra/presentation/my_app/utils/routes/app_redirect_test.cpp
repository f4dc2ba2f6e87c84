// The redirect over the cases that decide where a navigation ends, one row each, after start-up installed
// the permission table; and the route table's matching and permission locations.
#include "tevra/presentation/my_app/utils/routes/app_redirect.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/async/manual_scheduler.h"
#include "base/sys/environment.h"
#include "tevra/presentation/my_app/utils/routes/route_table.h"
#include "ulvi_common/services/route_permissions.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::presentation::my_app {
namespace {

// By default nobody is logged in, but an organization is current, so a test meets the organization
// selector only if it clears that flag.
struct FakeSession final : RedirectSession {
  bool user = false;
  bool kiosk = false;
  bool syncing = false;
  bool karvoAdmin = false;
  bool linuxKiosk = false;
  bool organization = true;
  std::optional<std::string> roleCode;
  bool isLoggedIn() const override { return user; }
  bool isKioskLoggedIn() const override { return kiosk; }
  bool isSyncingAfterLogin() const override { return syncing; }
  bool isKarvoAdmin() const override { return karvoAdmin; }
  bool isLinuxKiosk() const override { return linuxKiosk; }
  bool hasCurrentOrganization() const override { return organization; }
  std::optional<std::string> role() const override { return roleCode; }
};

enum Who { nobody, userOnly, kioskOnly, both };

// One navigation: the location, the session it meets, and what must come out of it.
struct Case {
  const char* name;
  const char* location;
  Who who;
  std::optional<std::string> role;
  bool linuxKiosk;
  bool organization;
  bool syncing;
  // An empty decision lets the navigation go on. {"/home", true} sends the user home with the
  // refusal message, {"/home"} sends them there without one.
  RedirectDecision expected;
  // No value means that the hook must not be called.
  std::optional<std::string> stored;  // destination written
};

// The permission table is shared by the process. It is reset before the start-up code fills it, so
// entries from an earlier test cannot decide a case, and again afterwards, so these entries do not
// reach later tests.
struct AppRedirectTest : ::testing::Test {
  void SetUp() override {
    ulvi::RoutePermissions::resetForTesting();
    initializeRoutePermissions();
  }
  void TearDown() override { ulvi::RoutePermissions::resetForTesting(); }
};

// Several rows come in pairs that differ in one input, which shows what decides. On a Linux kiosk
// with nobody logged in, /admin/care-units is not kept as a destination while /video/v1?o=org is.
// A maker admin without an organization stays on /home?o=abc but goes to the selector from
// /home?o=, since an empty parameter counts as none.
TEST_F(AppRedirectTest, DecidesByLocationSessionRoleMachineAndOrganization) {
  using D = RedirectDecision;
  // Serves both as "no role" and as "no destination stored", depending on its place in the row.
  const std::optional<std::string> none;
  const std::vector<Case> cases = {
      {"desktop, nobody: login, destination kept", "/admin/care-units", nobody, none, false, true, false, D{"/login"},
       "/admin/care-units"},
      {"linux kiosk, nobody: login, nothing kept", "/admin/care-units", nobody, none, true, true, false, D{"/login"},
       none},
      {"linux kiosk keeps a video link with its query", "/video/v1?o=org", nobody, none, true, true, false, D{"/login"},
       "/video/v1?o=org"},
      {"reset landing is public", "/app/sessions/reset?token=t&i=1", nobody, none, false, true, false, D{}, none},
      {"login while synchronising stays", "/login", userOnly, "2", false, true, true, D{}, none},
      {"login after synchronising: home", "/login", userOnly, "2", false, true, false, D{"/home"}, none},
      {"login with a kiosk account alone: kiosk", "/login", kioskOnly, "0", false, true, false, D{"/kiosk"}, none},
      {"nurse refused an admin page", "/admin/user-management", userOnly, "2", false, true, false, D{"/home", true},
       none},
      {"the path decides, not the query", "/admin/user-management?x=1", userOnly, "2", false, true, false,
       D{"/home", true}, none},
      {"role without a level on home: home, no message", "/home", userOnly, "7", false, true, false, D{"/home"}, none},
      {"doctor stays on kiosk before any permission check", "/kiosk", userOnly, "3", false, true, false, D{}, none},
      {"ticket inherits the ticket list's levels", "/admin/ticketing/12", userOnly, "2", false, true, false,
       D{"/home", true}, none},
      {"admin opens a ticket", "/admin/ticketing/12", userOnly, "4", false, true, false, D{}, none},
      {"video inherits the event list's levels", "/video/v1", userOnly, "2", false, true, false, D{"/home", true},
       none},
      {"kiosk provisioning goes through the table", "/kiosk-provisioning", userOnly, "2", false, true, false,
       D{"/home", true}, none},
      {"kiosk provisioning for an admin", "/kiosk-provisioning", userOnly, "4", false, true, false, D{}, none},
      {"maker admin without organization: selector", "/home", userOnly, "5", false, false, false,
       D{"/organization-selector"}, none},
      {"maker admin with an o parameter stays", "/home?o=abc", userOnly, "5", false, false, false, D{}, none},
      {"maker admin with an empty o parameter: selector", "/home?o=", userOnly, "5", false, false, false,
       D{"/organization-selector"}, none},
      {"maker admin on a linux kiosk: no selector", "/home", both, "5", true, false, false, D{}, none},
      {"nurse refused the set-up screen", "/admin/sotra/setup", userOnly, "2", false, true, false, D{"/home", true},
       none},
      {"doctor refused the set-up screen", "/admin/sotra/setup", userOnly, "3", false, true, false, D{"/home", true},
       none},
      {"admin opens the set-up screen", "/admin/sotra/setup", userOnly, "4", false, true, false, D{}, none},
      {"a nurse opens her notification preferences", "/notification-preferences", userOnly, "2", false, true, false,
       D{}, none},
      {"a location without a route or entry is closed", "/admin/unknown", userOnly, "4", false, true, false,
       D{"/home", true}, none},
      {"entry without route: an admin stays (error page)", "/user_edit", userOnly, "4", false, true, false, D{}, none},
      {"entry without route: a nurse goes home", "/user_edit", userOnly, "2", false, true, false, D{"/home", true},
       none},
      {"kiosk account alone stays on a guarded page", "/insights/statistics", kioskOnly, "0", false, true, false, D{},
       none},
      {"user without a role refused", "/insights/statistics", userOnly, none, false, true, false, D{"/home", true},
       none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSession session;
    session.user = c.who == userOnly || c.who == both;
    session.kiosk = c.who == kioskOnly || c.who == both;
    // Derived from the role so that the two cannot disagree in a row; a missing role compares
    // unequal to "5" and gives false.
    session.karvoAdmin = c.role == "5";
    session.roleCode = c.role;
    session.linuxKiosk = c.linuxKiosk;
    session.organization = c.organization;
    session.syncing = c.syncing;
    // Declared inside the loop so that a destination from an earlier row cannot satisfy this one.
    std::optional<std::string> stored;
    std::vector<std::string> tracked;
    RedirectHooks hooks;
    hooks.storeDestination = [&](const std::string& l) { stored = l; };
    hooks.trackRouteChange = [&](const std::string& p) { tracked.push_back(p); };
    const auto location = RouteLocation::parse(c.location);
    EXPECT_EQ(appRedirect(location, session, hooks), c.expected);
    EXPECT_EQ(stored, c.stored);
    // The vector must hold exactly one entry, so each of these navigations is tracked once,
    // whether it is allowed or redirected. For /video/v1?o=org that entry is /video/v1.
    EXPECT_EQ(tracked, std::vector<std::string>{location.path});  // the path only
  }
}

// The router logs every location it decides on: an invitation's or a reset's token never in clear.
TEST_F(AppRedirectTest, ItsLogLinesMaskTokens) {
  base::async::ManualScheduler scheduler;
  base::sys::FakeEnvironment environment{{{"ENABLE_SMART_PRINT", "true"}}};
  base::sys::ScopedEnvironment scopedEnvironment{environment};
  ulvi::Logger logger{scheduler};
  // Declared after the logger, so it is destroyed first and the logger is no longer installed when
  // it goes away itself.
  ulvi::ScopedLogger scopedLogger{logger};
  // Nobody is logged in and both calls pass default hooks, so the redirect must work without a
  // caller who stores or tracks anything.
  FakeSession session;
  (void)appRedirect(RouteLocation::parse("/app/sessions/invitation?token=s3cret-token&lang=fr"), session, {});
  (void)appRedirect(RouteLocation::parse("/admin/users?token=s3cret-token"), session, {});
  std::string text;
  for (const auto& entry : logger.logHistory()) text += entry.fullMessage + "\n";
  // Only the token's value is replaced; its name and the lang parameter stay readable. The search
  // for "s3cret" then covers both locations, including the one without a special page.
  EXPECT_NE(text.find("/app/sessions/invitation?token=***&lang=fr"), std::string::npos) << text;
  EXPECT_EQ(text.find("s3cret"), std::string::npos) << text;
}

// Walks one session through nobody, a kiosk account alone, and both accounts. With both, the user
// wins over the kiosk and the result is /home.
TEST_F(AppRedirectTest, RootRedirectsByWhoIsLoggedIn) {
  FakeSession s;
  std::vector<std::string> tracked;
  RedirectHooks hooks;
  hooks.trackRouteChange = [&](const std::string& p) { tracked.push_back(p); };
  EXPECT_EQ(appRedirect(RouteLocation::parse("/"), s, hooks), RedirectDecision{"/login"});
  // Unlike the locations in the table test, the root is not tracked when it redirects.
  EXPECT_TRUE(tracked.empty());
  EXPECT_EQ(rootRedirect(s), "/login");
  s.kiosk = true;
  EXPECT_EQ(rootRedirect(s), "/kiosk");
  s.user = true;
  EXPECT_EQ(rootRedirect(s), "/home");
}

// Every route has the entry that decides who opens it (closed without one): those of the permission table with
// exactly its levels, the set-up screen the administrators' like the other set-up screens, and the pages shown
// before sign-in open to all.
TEST_F(AppRedirectTest, EveryRouteIsGuardedByItsEntry) {
  using L = ulvi::PermissionLevel;
  using Levels = std::set<L>;
  const Levels home{L::nurse, L::doctor, L::admin, L::medAdmin, L::karvoAdmin};
  const Levels admin{L::admin, L::karvoAdmin, L::medAdmin};
  const Levels insights{L::doctor, L::medAdmin, L::karvoAdmin};
  // Leaves out the public level, so a visitor without a role is still refused.
  const Levels signedIn{L::basic, L::nurse, L::doctor, L::admin, L::medAdmin, L::karvoAdmin, L::kiosk};
  // Keyed by permission location, not by route: /user_edit is listed here although no route
  // matches it.
  const std::map<std::string, Levels> table = {
      {"/login", {L::public_}},
      {"/home", home},
      {"/admin/user-management", admin},
      {"/admin/notification-management", admin},
      {"/admin/care-units", admin},
      {"/admin/ticketing", admin},
      {"/admin/sotra/setup", admin},
      {"/admin/sotra/sensors", admin},
      {"/admin/sotra/network", admin},
      {"/admin/sotra/troubleshooting", admin},
      {"/user_edit", admin},
      {"/user_invite", admin},
      {"/notification_edit", admin},
      {"/insights/alert-list", insights},
      {"/insights/statistics", insights},
      {"/kiosk", {L::nurse, L::medAdmin, L::karvoAdmin, L::kiosk, L::admin}},
      {"/kiosk-provisioning", {L::medAdmin, L::karvoAdmin, L::kiosk, L::admin}},
      {"/organization-selector", {L::karvoAdmin, L::admin}},
      {"/notification-preferences", signedIn},
  };
  // No value stands for a visitor without a role. Crossing these 9 with the 19 locations gives 171
  // checks, so a level added by mistake is caught as well as a missing one.
  const std::vector<std::optional<std::string>> roles = {std::nullopt, "0", "1", "2", "3", "4", "5", "10", "11"};
  // Works out the expected answer independently of the code under test. A public entry opens even
  // without a role, and the missing role must be ruled out before it is dereferenced. Role "5"
  // opens each listed entry whatever its levels. For role "2" on /insights/statistics the nurse
  // level is not in the set, so the answer is false.
  auto opens = [](const Levels& levels, const std::optional<std::string>& role) {
    if (levels.count(L::public_)) return true;
    if (!role) return false;
    return *role == "5" || levels.count(ulvi::RoutePermissions::getRolePermissionLevel(*role)) > 0;
  };
  for (const auto& [location, levels] : table) {
    for (const auto& role : roles) {
      SCOPED_TRACE(location + " " + role.value_or("none"));
      EXPECT_EQ(ulvi::RoutePermissions::hasPermission(location, role), opens(levels, role));
    }
  }
  // Goes the other way, from the routes to the entries, so a route added without a permission
  // entry fails here even if nobody extends the map above.
  for (const auto& route : routeTable()) {
    SCOPED_TRACE(std::string(route.pattern));
    EXPECT_TRUE(ulvi::RoutePermissions::hasEntry(route.permissionLocation));
    // A guarded route is never open to a role the table does not name.
    if (route.guarded) EXPECT_FALSE(ulvi::RoutePermissions::hasPermission(route.permissionLocation, std::nullopt));
  }
  // Role "5" passes wherever there is an entry, so this refusal shows that a location without one
  // is closed to everybody tested here.
  EXPECT_FALSE(ulvi::RoutePermissions::hasPermission("/admin/unknown", "5"));
}

TEST(RouteTable, MatchesInOrderAndPassesParametersAsText) {
  auto ticket = matchRoute("/admin/ticketing/12");
  ASSERT_TRUE(ticket);
  EXPECT_EQ(ticket->route->pattern, "/admin/ticketing/:id");
  EXPECT_EQ(ticket->params.at("id"), "12");
  // An escaped slash stays inside the parameter: it is never read as more of the route.
  auto video = matchRoute("/video/a%2F..%2Fhome");
  ASSERT_TRUE(video);
  // The path has to be split before it is decoded. Decoded first, it would have three segments
  // after /video and would not match.
  EXPECT_EQ(video->params.at("videoId"), "a/../home");
  // The pattern with :id does not take the plain list, which has no segment for the parameter.
  EXPECT_EQ(matchRoute("/admin/ticketing")->route->pattern, "/admin/ticketing");
  EXPECT_EQ(matchRoute("/")->route->pattern, "/");
  EXPECT_FALSE(matchRoute("/user_edit"));
  // A parameter takes exactly one segment, so two segments after /admin/ticketing match nothing.
  EXPECT_FALSE(matchRoute("/admin/ticketing/1/2"));
  // Without a route the location stands for itself. That is how the redirect still finds the entry
  // for /user_edit and lets an admin through to the error page.
  EXPECT_EQ(permissionLocation("/user_edit"), "/user_edit");

  // Both %20 and + become a space in a query value, and a parameter that is absent gives no value.
  const auto l = RouteLocation::parse("/app/sessions/reset?token=a%20b&i=3+4");
  EXPECT_EQ(l.path, "/app/sessions/reset");
  EXPECT_EQ(l.queryParameter("token"), "a b");
  EXPECT_EQ(l.queryParameter("i"), "3 4");
  EXPECT_EQ(l.queryParameter("o"), std::nullopt);
}

// Three conditions must hold together: a kiosk account, no user, and a path other than /kiosk. The
// steps below break them one at a time.
TEST(NeedsKioskLogin, OnlyAKioskAccountAloneAwayFromTheKiosk) {
  FakeSession s;
  s.kiosk = true;
  EXPECT_TRUE(needsKioskLogin(RouteLocation::parse("/insights/statistics"), s));
  EXPECT_FALSE(needsKioskLogin(RouteLocation::parse("/kiosk"), s));
  s.user = true;
  EXPECT_FALSE(needsKioskLogin(RouteLocation::parse("/insights/statistics"), s));
  // With the user still set and the kiosk account gone, a user alone is never asked for the kiosk
  // login.
  s.kiosk = false;
  EXPECT_FALSE(needsKioskLogin(RouteLocation::parse("/video/1"), s));
}

}  // namespace
}  // namespace tevra::presentation::my_app
