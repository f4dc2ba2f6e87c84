/*
 * Drives the home screen store with a fake session and a manual scheduler, and checks which screen
 * it chooses, when it navigates and how it moves a kiosk account to another organization. Work
 * that the store defers waits for runUntilIdle, so a check placed before that call shows what must
 * not have happened yet. Outcomes are read from the recorded routes, snacks, moves and logouts.
 * The automatic move needs start() and a signed-in person, while changeKioskOrganization begins a
 * move directly.
 */
#include "tevra/presentation/features/home/store/home_screen_store.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/manual_scheduler.h"
#include "base/rx/batch.h"
#include "tests/tevra/presentation/features/home/store/home_fakes.h"

namespace tevra::home {
namespace {

using test::FakeHomeSession;
using test::makeUser;
using Result = ulvi::usecase::UpdateKioskDefaultOrganizationResult;

struct Home {
  // The members below are initialized before this body runs, so the scoped scheduler is already in
  // place when the store is created. The callbacks capture this, so a Home has to stay where it
  // was built.
  explicit Home(bool kioskMachine = true) {
    session = std::make_shared<FakeHomeSession>();
    store = HomeScreenStore::create({.session = session,
                                     .isLinuxKiosk = [kioskMachine] { return kioskMachine; },
                                     .navigate = [this](std::string route) { visited.push_back(route); },
                                     .scheduler = &scheduler});
    store->setSnackListener([this](const HomeSnack& s) { snacks.push_back(s); });
  }
  // Sets the cell directly and bypasses login(): no login is recorded and newLogin stays as the
  // test left it.
  void signIn(std::shared_ptr<ulvi::User> user) { session->person.set(std::move(user)); }

  // Declared ahead of the scope and the store that point to it, so it is destroyed after both.
  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler scoped{scheduler};
  std::shared_ptr<FakeHomeSession> session;
  std::shared_ptr<HomeScreenStore> store;
  std::vector<std::string> visited;
  std::vector<HomeSnack> snacks;
};

TEST(HomeScreenStoreTest, ChoosesTheScreenFromTheSession) {
  struct Case {
    const char* name;
    bool kioskMachine;
    std::optional<std::optional<std::string>> kioskLabel;  // none: no kiosk account
    std::optional<int> personRole;                         // none: nobody signed in
    HomeScreenChoice expected;
  };
  using C = HomeScreenChoice;
  const std::optional<std::string> karvo = "karvo";
  const std::optional<std::string> clinic = "clinic";
  // Typed as the inner optional, so in the table it becomes a kiosk account without a label. A
  // bare std::nullopt in the same column means that there is no account at all.
  const std::optional<std::string> none = std::nullopt;
  // In these rows the screen differs from kioskView only on a kiosk machine whose account is
  // labelled karvo. The person then decides: nobody gives the invitation, role 5 the change, role
  // 4 the client configuration.
  const Case cases[] = {
      {"unconfigured kiosk, nobody", true, karvo, std::nullopt, C::adminInvitation},
      {"unconfigured kiosk, maker administrator", true, karvo, 5, C::organizationChange},
      {"unconfigured kiosk, client person", true, karvo, 4, C::clientConfiguration},
      {"configured kiosk", true, clinic, std::nullopt, C::kioskView},
      {"kiosk account without label", true, none, std::nullopt, C::kioskView},
      {"no kiosk account", true, std::nullopt, 4, C::kioskView},
      {"desktop with a karvo kiosk account", false, karvo, std::nullopt, C::kioskView},
      {"desktop maker administrator", false, karvo, 5, C::kioskView},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Home h(c.kioskMachine);
    if (c.kioskLabel) h.session->holdKiosk(*c.kioskLabel);
    if (c.personRole) h.signIn(makeUser("someone", "clinic", *c.personRole));
    EXPECT_EQ(h.store->choice(), c.expected);
  }
}

TEST(HomeScreenStoreTest, MakerAdministratorGoesToTheSelectorOnceAfterTheFrame) {
  Home h(false);
  h.session->newLogin.set(true);
  h.signIn(makeUser("admin@karvo", "karvo", 5));
  h.store->start();
  // The flag is consumed inside start(), while the navigation itself waits for the scheduler.
  // Clearing it is what limits a login to one redirect.
  EXPECT_FALSE(h.session->newLogin.peek());
  EXPECT_TRUE(h.visited.empty());  // not during the build
  h.scheduler.runUntilIdle();
  EXPECT_EQ(h.visited, std::vector<std::string>{"/organization-selector"});
  // Later changes of the session do not send the administrator there again, until the next login.
  h.signIn(makeUser("admin@karvo", "karvo", 5, "oid-2"));
  h.scheduler.runUntilIdle();
  EXPECT_EQ(h.visited.size(), 1u);
  // Raising the flag is enough for a second redirect; the person does not have to change.
  h.session->newLogin.set(true);
  h.scheduler.runUntilIdle();
  EXPECT_EQ(h.visited.size(), 2u);
}

TEST(HomeScreenStoreTest, MakerAdministratorOnAnUnconfiguredKioskStaysForTheChange) {
  Home h;
  h.session->holdKiosk("karvo");
  h.session->newLogin.set(true);
  h.signIn(makeUser("admin@karvo", "karvo", 5));
  h.store->start();
  h.scheduler.runUntilIdle();
  EXPECT_EQ(h.store->choice(), HomeScreenChoice::organizationChange);
  // The flag stays raised because no redirect used it up: this administrator has to remain on the
  // screen that changes the kiosk's organization.
  EXPECT_TRUE(h.session->newLogin.peek());
  EXPECT_TRUE(h.visited.empty());
}

TEST(HomeScreenStoreTest, ClientAdministratorMovesTheKioskOncePerScreen) {
  // Roles 4 and 11 may both configure the kiosk; the refusal test below covers 2, 6 and a missing
  // role.
  for (int role : {4, 11}) {
    SCOPED_TRACE(role);
    Home h;
    h.session->holdKiosk("karvo");
    h.store->start();
    h.signIn(makeUser("boss@clinic", "clinic", role));
    EXPECT_TRUE(h.session->moves.empty());  // after the frame
    h.scheduler.runUntilIdle();
    // The first instance's answer moved every server; the others are not asked again.
    ASSERT_EQ(h.session->moves.size(), 1u);
    EXPECT_EQ(h.session->moves[0].kioskEmail, "kiosk@karvo.test");
    // The email and oid come from the kiosk account on the instance that is asked, the target
    // label from the signed-in person.
    EXPECT_EQ(h.session->moves[0].kioskOid, "kiosk-logistic");
    EXPECT_EQ(h.session->moves[0].organizationLabel, "clinic");
    EXPECT_EQ(h.session->moves[0].instanceUrl, "https://logistic.test");
    EXPECT_EQ(h.snacks,
              (std::vector<HomeSnack>{{true, "tevra.home.kiosk_configured", {{"organization", "clinic"}}, {}}}));
    EXPECT_EQ(h.session->logouts, 1);
    // Where the process goes on, the same person on the same screen does not start a second move.
    h.signIn(makeUser("boss@clinic", "clinic", role));
    h.scheduler.runUntilIdle();
    EXPECT_EQ(h.session->moves.size(), 1u);
  }
}

TEST(HomeScreenStoreTest, ClientWithoutAdministratorRoleIsRefusedAndLoggedOut) {
  for (std::optional<int> role : {std::optional<int>(2), std::optional<int>(6), std::optional<int>()}) {
    Home h;
    h.session->holdKiosk("karvo");
    h.store->start();
    h.signIn(makeUser("nurse@clinic", "clinic", role));
    // Choice and refusal follow from the session at once, before the scheduler runs; the logout
    // and the snack are checked after it.
    EXPECT_EQ(h.store->choice(), HomeScreenChoice::clientConfiguration);
    EXPECT_TRUE(h.store->clientRefused());
    h.scheduler.runUntilIdle();
    EXPECT_TRUE(h.session->moves.empty());
    EXPECT_EQ(h.session->logouts, 1);
    EXPECT_EQ(h.snacks, (std::vector<HomeSnack>{{false, "tevra.home.configuration_needs_admin", {}, {}}}));
    // The logout removed the person, so the unconfigured kiosk is back at the invitation.
    EXPECT_EQ(h.store->choice(), HomeScreenChoice::adminInvitation);
    // An administrator who logs in next on the same screen configures the kiosk.
    h.signIn(makeUser("boss@clinic", "clinic", 4));
    h.scheduler.runUntilIdle();
    EXPECT_FALSE(h.store->clientRefused());
    // A refusal does not use up the screen's one automatic move.
    EXPECT_EQ(h.session->moves.size(), 1u);
  }
}

TEST(HomeScreenStoreTest, AutomaticMoveFailuresShowTheirErrors) {
  struct Case {
    const char* name;
    std::optional<std::string> personLabel;
    // Runs after holdKiosk and before start() and the sign-in, so it can overrule the default
    // session before the store acts on it.
    std::function<void(FakeHomeSession&)> arrange;
    HomeSnack expected;
    std::size_t moves;
  };
  const Case cases[] = {
      {"no organization label",
       std::nullopt,
       [](FakeHomeSession&) {},
       {false, "tevra.home.error_no_target", {}, {}},
       0},
      {"no person token",
       "clinic",
       [](FakeHomeSession& s) { s.userJwts.clear(); },
       {false, "tevra.home.error_token_not_found", {}, {}},
       0},
      {"no kiosk instance",
       "clinic",
       [](FakeHomeSession& s) { s.kioskInstances.clear(); },
       {false, "tevra.home.error_no_kiosk_instances", {}, {}},
       0},
      {"no kiosk account on any instance",
       "clinic",
       [](FakeHomeSession& s) {
         // The instances stay listed but have no account to move, so the error differs from that
         // of an empty list and no request goes out.
         for (auto& [url, user] : s.kioskInstances) user = nullptr;
       },
       {false, "tevra.home.error_configure_all_failed", {}, {}},
       0},
      {"every instance refused",
       "clinic",
       [](FakeHomeSession& s) {
         // Index 1 is the broker. It is skipped without a request, so the two scripted answers go
         // to the logistic and open servers: two moves, and two detail lines that name just those
         // servers.
         s.kioskInstances[1].second = nullptr;
         s.results = {Result::failure("Logistic: FAILED with status 403"), Result{false, "refused", std::nullopt}};
       },
       {false,
        "tevra.home.error_configure_all_failed",
        {},
        {"Instance https://logistic.test: Logistic: FAILED with status 403", "Instance https://open.test: refused"}},
       2},
      {"the move throws",
       "clinic",
       [](FakeHomeSession& s) { s.moveThrows = "socket closed"; },
       {false, "tevra.home.error_exception", {{"error", "socket closed"}}, {}},
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Home h;
    h.session->holdKiosk("karvo");
    c.arrange(*h.session);
    h.store->start();
    h.signIn(makeUser("boss@clinic", c.personLabel, 4));
    h.scheduler.runUntilIdle();
    EXPECT_EQ(h.snacks, std::vector<HomeSnack>{c.expected});
    // Separates errors found before any request (0) from those that come out of the requests
    // themselves (1 or 2).
    EXPECT_EQ(h.session->moves.size(), c.moves);
    EXPECT_EQ(h.session->logouts, 0);  // nothing moved: the person stays to read the error
  }
}

TEST(HomeScreenStoreTest, ManualChangeRunsOnceAtATime) {
  Home h;
  h.session->holdKiosk("karvo");
  h.signIn(makeUser("admin@karvo", "karvo", 5));
  h.session->holdMoves = true;
  h.store->start();
  // The call runs as far as the held move before it returns, so the busy state and the first move
  // are visible without running the scheduler.
  auto first = h.store->changeKioskOrganization("hospital");
  EXPECT_TRUE(h.store->isChangingOrganization());
  ASSERT_EQ(h.session->moves.size(), 1u);
  // Copied because completing it makes the store ask the next instance, and that held move
  // replaces pendingMove during the call.
  auto pending = h.session->pendingMove;
  // A second change while one runs is ignored.
  h.store->changeKioskOrganization("clinic").detach();
  EXPECT_EQ(h.session->moves.size(), 1u);
  pending->complete(Result::failure("no server"));
  // The next instance is tried.
  ASSERT_EQ(h.session->moves.size(), 2u);
  EXPECT_EQ(h.session->moves[1].instanceUrl, "https://broker.test");
  EXPECT_EQ(h.session->moves[1].kioskOid, "kiosk-broker");
  h.session->pendingMove->complete(Result::succeeded("moved"));
  first.detach();
  h.scheduler.runUntilIdle();
  EXPECT_FALSE(h.store->isChangingOrganization());
  // One snack for the whole change: the first server's failure is not reported once a later one
  // succeeds.
  EXPECT_EQ(h.snacks,
            (std::vector<HomeSnack>{{true, "tevra.home.organization_changed", {{"organization", "hospital"}}, {}}}));
  EXPECT_EQ(h.session->logouts, 1);
}

TEST(HomeScreenStoreTest, ManualChangeToAVanishedOrganizationChangesNothing) {
  Home h;
  h.session->holdKiosk("karvo");
  h.signIn(makeUser("admin@karvo", "karvo", 5));
  // The fake knows clinic and hospital only, so hasOrganization is false for this label and the
  // change ends before any move.
  h.store->changeKioskOrganization("closed-clinic").detach();
  h.scheduler.runUntilIdle();
  EXPECT_TRUE(h.session->moves.empty());
  EXPECT_FALSE(h.store->isChangingOrganization());
  EXPECT_EQ(h.snacks,
            (std::vector<HomeSnack>{
                {false, "tevra.home.error_organization_not_found", {{"organization", "closed-clinic"}}, {}}}));
}

TEST(HomeScreenStoreTest, SnacksAfterTheScreenWentAreDropped) {
  Home h;
  h.session->holdKiosk("karvo");
  h.signIn(makeUser("admin@karvo", "karvo", 5));
  h.session->holdMoves = true;
  h.store->changeKioskOrganization("hospital").detach();
  h.store->setSnackListener(nullptr);  // the view went
  // Held weakly, so the test can watch the store's lifetime without extending it.
  std::weak_ptr<HomeScreenStore> weak = h.store;
  h.store.reset();
  ASSERT_FALSE(weak.expired());  // the running move keeps its store
  h.session->pendingMove->complete(Result::succeeded("moved"));
  // Completing the move resumes the coroutine right here; when it ends, the last reference to the
  // store goes with it.
  EXPECT_TRUE(weak.expired());
  EXPECT_TRUE(h.snacks.empty());
  // The person is still signed out although no view is left: only the snack depends on the
  // listener.
  EXPECT_EQ(h.session->logouts, 1);
}

}  // namespace
}  // namespace tevra::home
