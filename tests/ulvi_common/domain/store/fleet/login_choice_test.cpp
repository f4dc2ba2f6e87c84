/*
 * Checks how the fleet store chooses its current organization at login and how
 * waitForOrganizations gets it there. The candidates are the user's own organization, the one
 * saved for that user, the kiosk's organization or the machine's default, and a candidate is taken
 * if the list holds it. Tests set up the session and the saved values first, then fill the list,
 * then either finish the initialization by hand or drive the wait on the manual scheduler. Changes
 * that follow asynchronously need a settle() before they can be checked.
 */
#include <gtest/gtest.h>

#include "base/rx/reaction.h"
#include "fleet_fixture.h"
#include "tests/support/drive.h"

namespace ulvi::test {
namespace {

using tevra::test::drive;

// The text "none" stands for no current organization, so a test can compare plain strings. Used
// inside a reaction, the read of the current organization is what makes the reaction follow it.
std::string currentLabel(FleetStore& store) {
  auto o = store.currentOrganization();
  return o ? o->organizationLabel() : std::string("none");
}

TEST(FleetStoreLogin, InitializationChoosesTheUsersOrganizationThenTheSavedOne) {
  FleetWorld w;
  w.logIn({{"oid", "u"}, {"role", 5}, {"organizationLabel", "A"}, {"email", "n@care.test"}});
  // The saved choice differs from the user's own organization, so the two steps can be told apart
  // in the recorded order.
  w.history->saved["n@care.test"] = "B";
  auto& store = w.store();

  store.setInitializationDone();  // empty list: nothing
  EXPECT_FALSE(store.initialized());

  std::vector<std::string> seen;
  // The reaction reports changes and not the starting value, so "none" does not appear in the
  // result: first A from the user, then B from the saved choice.
  auto watch =
      base::rx::reaction([&] { return currentLabel(store); }, [&](const std::string& l) { seen.push_back(l); });
  store.setOrganizationList({w.org("C"), w.org("A"), w.org("B")});
  store.setInitializationDone();
  w.settle();
  EXPECT_TRUE(store.initialized());
  EXPECT_EQ(seen, (std::vector<std::string>{"A", "B"}));
}

TEST(FleetStoreLogin, UserOrganizationMissingFromTheListInitializesWithoutChoosing) {
  FleetWorld w;
  w.logIn({{"oid", "u"}, {"role", 5}, {"organizationLabel", "Z"}});
  auto& store = w.store();
  store.setOrganizationList({w.org("A")});
  store.setInitializationDone();
  w.settle();
  // The store still counts as initialized. Otherwise a user whose organization is not in the list
  // would hold up whatever waits for that state.
  EXPECT_TRUE(store.initialized());
  EXPECT_EQ(store.currentOrganization(), nullptr);
}

TEST(FleetStoreLogin, KioskWithoutUserFallsBackToTheMachinesDefault) {
  // "B" is in the list and is taken; "gone" is not, so the first organization, A, is used instead.
  for (const std::string saved : {"B", "gone"}) {
    SCOPED_TRACE(saved);
    FleetWorld w(true);
    w.logInKiosk("*");
    w.storage->values["defaultOrg"] = saved;
    auto& store = w.store();
    // The kiosk account with "*" sees nothing through the filter: fill the list directly as the light list does.
    store.populateOrganizationsLight({OrganizationSummary{"A", std::nullopt, "ulvicore", std::nullopt},
                                      OrganizationSummary{"B", std::nullopt, "ulvicore", std::nullopt}});
    store.setInitializationDone();
    w.settle();
    EXPECT_EQ(currentLabel(store), saved == "B" ? "B" : "A");
  }
}

TEST(FleetStoreLogin, FromUserOnlyWhenNothingIsCurrent) {
  FleetWorld w;
  w.logIn({{"oid", "u"}, {"role", 5}, {"organizationLabel", "A"}});
  // The session's label differs from the one in the user's record, which shows that the session's
  // label decides here.
  w.session->orgLabel.set("B");
  auto& store = w.store();
  store.setOrganizationList({w.org("A"), w.org("B")});
  store.setCurrentOrganizationFromUser();
  EXPECT_EQ(currentLabel(store), "B");
  store.setCurrentOrganization(store.organizationList().peek()[0]);
  // The session still says B, but a current organization exists, so the second call leaves A in
  // place.
  store.setCurrentOrganizationFromUser();
  EXPECT_EQ(currentLabel(store), "A");
}

TEST(FleetStoreWait, NobodyLoggedInCompletesAtOnce) {
  FleetWorld w;
  auto task = w.store().waitForOrganizations();
  // The scheduler has not run at all, so the task must be complete when the call returns.
  EXPECT_TRUE(task.isReady());
  task.get();
}

TEST(FleetStoreWait, LoginLabelGivesATemporaryOrganizationBeforeAnySyncer) {
  FleetWorld w;
  w.logIn({{"oid", "u"}, {"role", 2}, {"organizationLabel", "X"}});
  w.session->orgLabel.set("X");
  auto& store = w.store();
  // The manual clock would show any waiting; an equal time afterwards means the label alone was
  // enough.
  const auto start = w.scheduler.now();
  drive(w.scheduler, store.waitForOrganizations());
  EXPECT_EQ(w.scheduler.now(), start);  // the wait stage passed at once
  ASSERT_EQ(store.organizationList().size(), 1u);
  // The temporary record has no server data to take an id from, so the label serves as its oid.
  EXPECT_EQ(store.organizationList().peek()[0]->oid(), "X");
  EXPECT_EQ(currentLabel(store), "X");
  EXPECT_TRUE(store.initialized());
}

TEST(FleetStoreWait, KioskTokenOrganizationUnblocksTheKiosk) {
  FleetWorld w(true);
  w.logInKiosk("care");
  auto& store = w.store();
  drive(w.scheduler, store.waitForOrganizations());
  EXPECT_EQ(currentLabel(store), "care");
}

TEST(FleetStoreWait, UnusableKioskLabelWaitsForTheSyncersOrTimesOut) {
  {
    FleetWorld w(true);
    // "*" names no single organization, so no temporary record can be made from it and the wait
    // really has to run. Each block has its own world, so the time spent in the first does not
    // count in the second.
    w.logInKiosk("*");
    auto& store = w.store();
    const auto start = w.scheduler.now();
    auto task = store.waitForOrganizations();
    try {
      drive(w.scheduler, task);
      // Reached if the wait ends normally, which would otherwise let the test pass without
      // checking the error.
      ADD_FAILURE() << "no time-out";
    } catch (const OrganizationsTimeoutError& e) {
      EXPECT_STREQ(e.what(), "Timeout waiting for organizations to load");
      EXPECT_EQ(e.duration(), std::chrono::milliseconds(30'000));
    }
    EXPECT_GE(w.scheduler.now() - start, std::chrono::milliseconds(30'000));
    // The upper bound leaves 200 ms for the step in which the wait notices that its 30 seconds are
    // over.
    EXPECT_LE(w.scheduler.now() - start, std::chrono::milliseconds(30'200));
    EXPECT_TRUE(store.organizationList().empty());
  }
  {
    FleetWorld w(true);
    w.logInKiosk("*");
    auto& store = w.store();
    auto task = store.waitForOrganizations();
    // Five seconds is well within the 30-second limit, so the task must still be pending and not
    // failed when the list arrives.
    w.scheduler.advance(std::chrono::seconds(5));
    EXPECT_FALSE(task.isReady());
    store.populateOrganizationsLight({OrganizationSummary{"late", std::nullopt, "ulvicore", std::nullopt}});
    drive(w.scheduler, task);
    EXPECT_EQ(currentLabel(store), "late");  // the restore stage's last rule: the first organization
  }
}

TEST(FleetStoreWait, InitializedStoreGoesStraightToTheRestore) {
  FleetWorld w;
  w.logIn({{"oid", "u"}, {"role", 5}, {"organizationLabel", "A"}, {"email", "n@care.test"}});
  w.history->saved["n@care.test"] = "B";
  auto& store = w.store();
  store.setOrganizationList({w.org("A"), w.org("B")});
  store.setCurrentOrganization(store.organizationList().peek()[0]);
  // The switch to A has to finish first, because it saves A for this user and would overwrite the
  // value set next.
  w.settle();
  w.history->saved["n@care.test"] = "B";  // chosen on another machine meanwhile
  store.populateOrganizationsLight({OrganizationSummary{"A", std::nullopt, "ulvicore", std::nullopt},
                                    OrganizationSummary{"B", std::nullopt, "ulvicore", std::nullopt}});
  // Filling the light list has marked the store as initialized, so there is nothing to wait for;
  // the restore then replaces the current A with the saved B.
  drive(w.scheduler, store.waitForOrganizations());
  EXPECT_EQ(currentLabel(store), "B");
}

}  // namespace
}  // namespace ulvi::test
