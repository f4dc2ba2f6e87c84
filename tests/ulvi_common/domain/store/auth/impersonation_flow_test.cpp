/*
 * Follows an impersonation from the minted tokens to the finished resynchronisation, and checks
 * what remains when it is refused, fails halfway or overlaps with another one. The tests fix this
 * order: role check, request, exchange of tokens and user records on the three configured servers,
 * restart of the syncers, wait for their initial load. A refusal before the exchange leaves the
 * session as it was, while a failure after it is passed on and nothing is rolled back.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/json/json.h"
#include "tests/ulvi_common/domain/store/auth/session_fakes.h"

namespace tevra::test::session {
namespace {

// Entries held under this address show that the exchange does not empty the whole token store.
inline const std::string kElsewhere = "https://elsewhere.session.test";

// Supplies the two ends of an impersonation: the administrator's session that it starts from, and
// the answer with the minted tokens.
class ImpersonationTest : public SessionTest {
 protected:
  // The maker administrator on the three configured servers and on one more, with the kiosk account held.
  void holdAdministrator() {
    // holdUser also stores a token, "jwt-user-" followed by the address, by which the tests tell
    // an old token from a minted one. Role 5 is the one that may impersonate.
    for (const auto& url : {kBroker, kLogistic, kOpenapi, kElsewhere})
      holdUser(url, makeUser("admin@karvo", 5, "karvo"));
    holdKioskUser(kLogistic, makeUser("kiosk@home", 0, "home"));
  }

  // The impersonated nurse of "home", also of "annex"; minted by the open API and the broker instance.
  ulvi::ImpersonateResult mintedFor(std::string preferredUrl, std::string source) {
    // Of the five extra entries only the first adds an organization. The others repeat "home",
    // have an empty label, have no label, or repeat "annex" with another role, so the expected
    // list is home, annex.
    base::json::Json data{{"username", "nurse"},
                          {"email", "nurse@home.test"},
                          {"role", 2},
                          {"organizationLabel", "home"},
                          {"extraOrganization",
                           {{{"organizationLabel", "annex"}, {"role", 2}},
                            {{"organizationLabel", "home"}, {"role", 2}},
                            {{"organizationLabel", ""}, {"role", 2}},
                            {{"role", 3}},
                            {{"organizationLabel", "annex"}, {"role", 4}}}}};
    auto nurse = std::make_shared<User>(User::fromJson(data));
    ulvi::ImpersonateResult r;
    r.user = nurse;
    r.source = std::move(source);
    // Nothing is minted for kLogistic, which lets the tests see that the administrator's token
    // there is removed even without a replacement.
    r.jwts = {{kOpenapi, "jwt-minted-openapi"}, {kBroker, "jwt-minted-broker"}};
    // Puts the preferred server's token first, so the two rounds of the main test also cover both
    // orders of the list.
    if (preferredUrl == kBroker) std::swap(r.jwts[0], r.jwts[1]);
    r.users = {{preferredUrl, nurse}};
    return r;
  }
};

TEST_F(ImpersonationTest, TheMintedTokensReplaceTheAdministratorsAndTheSessionResynchronises) {
  struct Case {
    const char* source;
    std::string preferredUrl;
  };
  for (const auto& c : std::vector<Case>{{"openapi", kOpenapi}, {"ulvicore", kBroker}}) {
    SCOPED_TRACE(c.source);
    // Each round needs a new store on new fakes, because the recorded calls and counters add up.
    // The old store goes before the fakes it was built on are replaced, and makeStore() comes
    // after them so that it picks up the new ones.
    store_.reset();
    syncers_ = std::make_shared<FakeSyncers>();
    // Two updates for the same server. The second replaces the first, so a single "ready" status
    // is left at the end.
    syncers_->statusUpdates = {{base::json::Json{{"name", "Logistic"}, {"status", "waiting"}}},
                               {base::json::Json{{"name", "Logistic"}, {"status", "ready"}}}};
    fleet_ = std::make_shared<FakeFleetStore>();
    saveLoginStatus_->saved.clear();
    lines_.clear();
    auto& store = makeStore();
    holdAdministrator();
    impersonate_->answer.result = mintedFor(c.preferredUrl, c.source);
    std::vector<std::pair<std::string, double>> steps;
    const auto listener = store.addListener([&] { steps.emplace_back(store.syncCurrentStep(), store.syncProgress()); });

    run(store.impersonate("home", c.source, "nurse"));
    // The listener refers to steps, which ends with this round, so it must not stay registered
    // beyond it.
    store.removeListener(listener);

    ASSERT_EQ(impersonate_->calls.size(), 1u);
    EXPECT_EQ(impersonate_->calls.back().organizationLabel, "home");
    EXPECT_EQ(impersonate_->calls.back().source, c.source);
    EXPECT_EQ(impersonate_->calls.back().username, "nurse");
    // This fake is shared by both rounds; without the clear, the second would find two calls.
    impersonate_->calls.clear();

    // Tokens of every server that minted one; the record under the preferred server only.
    EXPECT_EQ(tokenStore_->getUserJWT(kOpenapi), "jwt-minted-openapi");
    EXPECT_EQ(tokenStore_->getUserJWT(kBroker), "jwt-minted-broker");
    EXPECT_EQ(tokenStore_->getUserJWT(kLogistic), std::nullopt);
    ASSERT_NE(tokenStore_->getUser(c.preferredUrl), nullptr);
    EXPECT_EQ(*tokenStore_->getUser(c.preferredUrl)->username(), "nurse");
    // The other minting server has a token but no user record.
    EXPECT_EQ(tokenStore_->getUser(c.preferredUrl == kOpenapi ? kBroker : kOpenapi), nullptr);
    EXPECT_EQ(tokenStore_->getUser(kLogistic), nullptr);
    // What lies outside the three configured servers, and the kiosk half, stays.
    ASSERT_NE(tokenStore_->getUser(kElsewhere), nullptr);
    EXPECT_EQ(*tokenStore_->getUser(kElsewhere)->username(), "admin@karvo");
    EXPECT_EQ(tokenStore_->getUserJWT(kElsewhere), "jwt-user-" + kElsewhere);
    EXPECT_NE(tokenStore_->getKioskUser(kLogistic), nullptr);
    EXPECT_TRUE(store.isLoggedIn());

    EXPECT_EQ(fleet_->cleared, 1);
    // The loop does not replace these two fakes, so their counts may carry over from the first
    // round and only a lower bound holds. The fleet fake is new each time, hence exactly 1 above.
    EXPECT_GE(alerts_->cleared, 1);
    EXPECT_GE(channels_->cleared, 1);
    EXPECT_EQ(saveLoginStatus_->saved, (std::vector<bool>{true}));
    // The impersonated organization first, then each other organization once.
    ASSERT_EQ(fleet_->populated.size(), 1u);
    const auto& organizations = fleet_->populated.front();
    ASSERT_EQ(organizations.size(), 2u);
    EXPECT_EQ(organizations[0].label, "home");
    EXPECT_EQ(organizations[1].label, "annex");
    for (const auto& o : organizations) {
      EXPECT_EQ(o.source, c.source);
      EXPECT_FALSE(o.displayName);
      EXPECT_FALSE(o.onboardingPhase);
    }

    // Taken from the nurse's e-mail field, not from the username.
    EXPECT_EQ(store.email(), "nurse@home.test");
    EXPECT_EQ(store.userOrgLabel(), "home");
    EXPECT_TRUE(store.success());
    EXPECT_FALSE(store.isSyncingAfterLogin());
    EXPECT_EQ(store.syncCurrentStep(), "complete");
    EXPECT_EQ(store.syncProgress(), 1.0);
    ASSERT_EQ(store.syncApiStatuses().size(), 1u);
    EXPECT_EQ(store.syncApiStatuses()[0]["status"], "ready");
    // The 0.6 step is seen three times: once when it is entered and once for each of the two
    // status updates, which notify the listeners without changing step or progress.
    const std::vector<std::pair<std::string, double>> expectedSteps{{"syncing_organizations", 0.4},
                                                                    {"loading_organizations", 0.6},
                                                                    {"loading_organizations", 0.6},
                                                                    {"loading_organizations", 0.6},
                                                                    {"complete", 1.0}};
    EXPECT_EQ(steps, expectedSteps);
    // The tokens are exchanged before the syncers restart on them.
    EXPECT_EQ(syncers_->calls, (std::vector<std::string>{"restartSyncers", "waitInitialLoad"}));
    EXPECT_TRUE(printed("\U0001F3AD IMPERSONATE: starting for nurse@home (source=" + std::string(c.source) + ")"));
    EXPECT_TRUE(printed("\U0001F3AD IMPERSONATE: about to restartSyncers (current syncers count: 0)"));
    EXPECT_TRUE(
        printed("\U0001F3AD IMPERSONATE: after restartSyncers, syncers count: 3, types: [FakeSyncer, "
                "FakeSyncer, FakeSyncer]"));
    EXPECT_TRUE(printed("\U0001F3AD IMPERSONATE: after waitInitialLoad, fleetStore.organizationList size: 2"));
    EXPECT_TRUE(printed("\U0001F3AD IMPERSONATE: complete"));
  }
}

TEST_F(ImpersonationTest, ARefusalChangesNothing) {
  auto& store = makeStore();
  holdAdministrator();
  impersonate_->answer.failure = "Impersonation rejected by every backend (broker=403, logistic=403, openapi=-1)";

  // EXPECT_THROW checks the type but not the text, so the inner handler compares the message and
  // throws the same exception on.
  EXPECT_THROW(
      {
        try {
          run(store.impersonate("home", "ulvicore", "nurse"));
        } catch (const std::runtime_error& e) {
          EXPECT_STREQ(e.what(), "Impersonation rejected by every backend (broker=403, logistic=403, openapi=-1)");
          throw;
        }
      },
      std::runtime_error);

  // Token and record are both checked on each server, since the exchange handles them separately.
  for (const auto& url : {kBroker, kLogistic, kOpenapi}) {
    EXPECT_EQ(tokenStore_->getUserJWT(url), "jwt-user-" + url);
    ASSERT_NE(tokenStore_->getUser(url), nullptr);
    EXPECT_EQ(*tokenStore_->getUser(url)->username(), "admin@karvo");
  }
  EXPECT_EQ(fleet_->cleared, 0);
  EXPECT_TRUE(saveLoginStatus_->saved.empty());
  EXPECT_TRUE(syncers_->calls.empty());
  EXPECT_FALSE(store.isSyncingAfterLogin());
}

TEST_F(ImpersonationTest, AFailedSyncerRestartIsPassedOnAfterTheTokensWereExchanged) {
  auto& store = makeStore();
  holdAdministrator();
  impersonate_->answer.result = mintedFor(kBroker, "ulvicore");
  syncers_->restartFailure = "clients could not be built";

  // The exception reaches the caller, yet the minted token and the nurse's record below are
  // already in place.
  EXPECT_THROW(run(store.impersonate("home", "ulvicore", "nurse")), std::runtime_error);

  EXPECT_EQ(tokenStore_->getUserJWT(kBroker), "jwt-minted-broker");
  EXPECT_EQ(*tokenStore_->getUser(kBroker)->username(), "nurse");
  // What was done stays done; the overlay goes, its step stays where it stopped.
  EXPECT_FALSE(store.isSyncingAfterLogin());
  EXPECT_EQ(store.syncCurrentStep(), "syncing_organizations");
  // The initial load is not waited for once the restart has failed.
  EXPECT_EQ(syncers_->calls, (std::vector<std::string>{"restartSyncers"}));
}

TEST_F(ImpersonationTest, OnlyAMakerAdministratorMayImpersonateAndOnlyOneAtATime) {
  auto& store = makeStore();
  // An organization's administrator (role 4) is refused before any request.
  for (const auto& url : {kBroker, kLogistic}) holdUser(url, makeUser("admin@home", 4, "home"));
  // A usable answer is ready, so the exception below can only come from the role check.
  impersonate_->answer.result = mintedFor(kBroker, "ulvicore");
  EXPECT_THROW(run(store.impersonate("home", "ulvicore", "nurse")), std::runtime_error);
  EXPECT_TRUE(impersonate_->calls.empty());
  EXPECT_EQ(*tokenStore_->getUser(kBroker)->username(), "admin@home");

  // Replaces the role 4 users on the same servers, so from here on the role check passes.
  holdAdministrator();
  // Keeps the first request open while the second call arrives; the second is meant to meet a
  // running impersonation.
  impersonate_->answer.delay = Millis(100);
  auto first = store.impersonate("home", "ulvicore", "nurse");
  // The overlapping call ends normally, without an exception and without a request of its own.
  run(store.impersonate("annex", "ulvicore", "other"));
  EXPECT_TRUE(printed("IMPERSONATE: A login or impersonation is running, this one is ignored"));
  run(std::move(first));
  // One request in all, and it is the nurse's: the ignored call did not disturb the first, nor was
  // it sent afterwards.
  ASSERT_EQ(impersonate_->calls.size(), 1u);
  EXPECT_EQ(impersonate_->calls[0].username, "nurse");
}

}  // namespace
}  // namespace tevra::test::session
