/*
 * Exercises biometric login at two levels: the session store, which decides at start-up whether to
 * prompt and log in by itself, and the service that reads the stored entries and asks the
 * platform. Tests of start-up behaviour fill the fake vault, the permission service and the
 * platform first and call makeStore() afterwards, because the values are read while the store
 * starts. Outcomes are read from the getters, from the calls the fakes record and from the printed
 * log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ulvi_common/data/sharedpref/memory_secure_backend.h"
#include "tests/ulvi_common/domain/store/auth/session_fakes.h"
#include "ulvi_common/core/localization/localization_extension.h"
#include "ulvi_common/domain/store/auth/biometric_service.h"
#include "ulvi_common/domain/store/auth/unavailable_local_authentication.h"
#include "ulvi_common/domain/store/login/login_history_store.h"

namespace tevra::test::session {
namespace {

// One JSON object with all three keys. An entry that holds the username alone reads as no
// credentials.
const char* kCredentials = R"({"username":"nurse@home","password":"secret","organizationLabel":"home"})";

// Adds a biometric platform that accepts unless told otherwise. It is not connected by itself: a
// store uses it only if the test assigns it to localAuthentication_ before makeStore().
class BiometricTest : public SessionTest {
 protected:
  // Writes straight into the vault, past the code under test, so that the value is there before
  // start-up reads it.
  void store(const std::string& key, const std::string& value) { vault_->values[key] = value; }

  // Its reasons list gets one text per prompt, so an empty list means that nobody was asked.
  std::shared_ptr<FakeLocalAuthentication> platform_ = std::make_shared<FakeLocalAuthentication>();
};

TEST_F(BiometricTest, TheDisclaimerFlagIsReadAtStartUp) {
  struct Case {
    const char* name;
    std::optional<std::string> stored;
    bool failing;
    bool disclaimer, permissions;
  };
  const std::vector<Case> cases{
      {"accepted", "true", false, true, true},
      {"absent", std::nullopt, false, false, true},
      {"another text", "yes", false, false, true},
      // A failed read leaves both flags false, whatever the permission service says.
      {"unreadable", std::nullopt, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one vault: without the erase, "absent" would still find the "true" left by
    // "accepted".
    vault_->values.erase("ulvi_disclaimer_accepted");
    if (c.stored) store("ulvi_disclaimer_accepted", *c.stored);
    vault_->failingKeys.clear();
    if (c.failing) vault_->failingKeys.insert("ulvi_disclaimer_accepted");
    auto& s = makeStore();
    EXPECT_EQ(s.ulvi_disclaimer_accepted(), c.disclaimer);
    EXPECT_EQ(s.areAllPermissionsAccepted(), c.permissions);
  }
}

TEST_F(BiometricTest, PermissionsComeFromThePermissionServiceAndAFailureCountsAsRefused) {
  permissions_->accepted = false;
  EXPECT_FALSE(makeStore().areAllPermissionsAccepted());
  permissions_->accepted = true;
  // The service would still accept here, so the false below can only come from the failure.
  permissions_->failure = "no secure storage";
  EXPECT_FALSE(makeStore().areAllPermissionsAccepted());
  EXPECT_TRUE(printed("Error checking permissions status"));
}

TEST_F(BiometricTest, ThePermissionDisclaimerShowsUnlessBothFlagsAreSet) {
  struct Case {
    bool disclaimer, permissions, shows;
  };
  // All four combinations, since one missing flag is enough to show the disclaimer. A flag that is
  // not accepted is an absent entry, not a stored "false".
  for (const auto& c :
       std::vector<Case>{{false, false, true}, {true, false, true}, {false, true, true}, {true, true, false}}) {
    SCOPED_TRACE(std::to_string(c.disclaimer) + "/" + std::to_string(c.permissions));
    vault_->values.erase("ulvi_disclaimer_accepted");
    if (c.disclaimer) store("ulvi_disclaimer_accepted", "true");
    permissions_->accepted = c.permissions;
    EXPECT_EQ(makeStore().shouldShowPermissionDisclaimer(), c.shows);
  }
}

TEST_F(BiometricTest, AcceptingTheDisclaimerPersistsItAndIgnoresAFailedWrite) {
  permissions_->accepted = true;
  auto& s = makeStore();
  s.acceptDisclaimer();
  // Lets the write finish before the vault is looked at.
  scheduler_.runUntilIdle();
  EXPECT_TRUE(s.ulvi_disclaimer_accepted());
  EXPECT_FALSE(s.shouldShowPermissionDisclaimer());
  EXPECT_EQ(vault_->values["ulvi_disclaimer_accepted"], "true");

  vault_->values.erase("ulvi_disclaimer_accepted");
  // The failing key also hits the read at start-up, so this store begins with the flag false. The
  // true below therefore comes from acceptDisclaimer() itself, although nothing could be stored.
  vault_->failingKeys.insert("ulvi_disclaimer_accepted");
  auto& again = makeStore();
  again.acceptDisclaimer();
  scheduler_.runUntilIdle();
  EXPECT_TRUE(again.ulvi_disclaimer_accepted());
}

TEST_F(BiometricTest, NoAutomaticAttemptUnlessBiometricsWereEnabled) {
  localAuthentication_ = platform_;
  // Stored credentials alone are not enough: without the "biometric_enabled" entry there is
  // neither a prompt nor a login.
  store("biometric_credentials", kCredentials);
  auto& s = makeStore();
  EXPECT_FALSE(s.isBiometricsEnabled());
  EXPECT_TRUE(platform_->reasons.empty());
  EXPECT_TRUE(login_->calls.empty());
  // The start-up login restore has the last word on availability on this platform.
  EXPECT_FALSE(s.isBiometricsAvailable());
}

TEST_F(BiometricTest, EnabledBiometricsLogTheStoredUserInOnceWithNobodyLoggedIn) {
  localAuthentication_ = platform_;
  store("biometric_enabled", "true");
  store("biometric_credentials", kCredentials);
  auto& s = makeStore();
  EXPECT_TRUE(s.isBiometricsEnabled());
  // Prompt and login have both happened by the time makeStore() returns, so the test has nothing
  // more to run.
  ASSERT_EQ(platform_->reasons.size(), 1u);
  EXPECT_EQ(platform_->reasons[0], ulvi::tr("auth.biometric.authenticate_reason"));  // no recent login
  ASSERT_EQ(login_->calls.size(), 1u);
  EXPECT_EQ(login_->calls[0].username, "nurse@home");
  EXPECT_EQ(login_->calls[0].password, "secret");
  EXPECT_EQ(login_->calls[0].organizationLabel, "home");
}

TEST_F(BiometricTest, NoAutomaticLoginWithAUserLoggedInARefusalOrCorruptCredentials) {
  localAuthentication_ = platform_;
  store("biometric_enabled", "true");
  store("biometric_credentials", kCredentials);
  // A held user is enough to suppress the prompt, even with biometrics enabled and usable
  // credentials stored.
  holdUser(kOpenapi, makeUser("nurse@home", 2, "home"));
  makeStore();
  EXPECT_TRUE(platform_->reasons.empty());

  tokenStore_->clearUser(kOpenapi);
  platform_->accepts = false;
  makeStore();
  // The reasons add up over the stores of this test. The first store added none, so the one
  // counted here is the refused prompt of the second.
  EXPECT_EQ(platform_->reasons.size(), 1u);

  platform_->accepts = true;
  store("biometric_credentials", "{not json");
  makeStore();
  EXPECT_TRUE(printed("Error decoding stored credentials: "));
  // Covers all three stores at once: the held user, the refusal and the unreadable JSON each end
  // without a login call.
  EXPECT_TRUE(login_->calls.empty());
}

TEST_F(BiometricTest, ALogoutSkipsExactlyOneAutomaticAttempt) {
  auto& s = makeStore();
  EXPECT_TRUE(s.consumeAutomaticBiometricsAllowance());
  run(s.logout());
  EXPECT_TRUE(s.suppressAutomaticBiometrics());
  // Asking uses the suppression up: this call answers false and clears the flag, so the next one
  // answers true again.
  EXPECT_FALSE(s.consumeAutomaticBiometricsAllowance());
  EXPECT_FALSE(s.suppressAutomaticBiometrics());
  EXPECT_TRUE(s.consumeAutomaticBiometricsAllowance());
}

TEST_F(BiometricTest, CheckingCredentialsAsksForAnyOrganizationAndNeverFails) {
  auto& s = makeStore();
  checkCredentials_->username = "nurse@home";
  checkCredentials_->password = "secret";
  checkCredentials_->user = makeUser("nurse@home", 2, "home");
  auto user = run(s.checkCredentials("nurse@home", "secret"));
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(*user->username(), "nurse@home");
  // The caller names no organization; the store passes "*" in its place.
  EXPECT_EQ(checkCredentials_->calls.at(0).organizationLabel, "*");
  EXPECT_EQ(run(s.checkCredentials("nurse@home", "wrong")), nullptr);
  // The credentials are the right ones again, so the null below is due to the failure, which is
  // logged and not passed on.
  checkCredentials_->failure = "network down";
  EXPECT_EQ(run(s.checkCredentials("nurse@home", "secret")), nullptr);
  EXPECT_TRUE(printed("Error checking credentials"));
}

TEST_F(BiometricTest, TheStoredCredentialsCacheHoldsFor30Seconds) {
  auto& s = makeStore();
  // An empty login history is a valid result: the refresh stores false rather than failing.
  run(s.refreshStoredCredentialsCache());
  EXPECT_FALSE(s.hasStoredCredentialsCached());
  EXPECT_TRUE(printed("No recent logins found"));
  EXPECT_TRUE(printed("Stored credentials cache refreshed: false"));

  run(loginHistory_->recordLogin(*makeUser("nurse@home", 2, "home"), {.hasPassword = true}));
  run(loginHistory_->saveEncryptedPassword(*makeUser("nurse@home", 2, "home"), "secret", "1234", "home"));
  advance(Millis(31000));  // past the login history's own 30 s cache of recent logins
  run(s.refreshStoredCredentialsCache());
  EXPECT_TRUE(printed("Recent logins found: 1"));
  EXPECT_TRUE(s.hasStoredCredentialsCached());
  // 29 s after the refresh the value still counts. One more second makes exactly 30 s, which is
  // already too old, and the getter answers false although the last refresh found credentials.
  clock_.advance(Millis(29000));
  EXPECT_TRUE(s.hasStoredCredentialsCached());
  clock_.advance(Millis(1000));
  EXPECT_FALSE(s.hasStoredCredentialsCached());
}

// ---- the service itself ----

class BiometricServiceTest : public BiometricTest {
 protected:
  // Builds the service on the fake platform and storage, with fixed texts in place of the
  // translations. The {username} placeholder is left in the text on purpose: the service fills it
  // in, so "nurse@home" gives "Confirm it is you, nurse@home".
  ulvi::BiometricService service() {
    return ulvi::BiometricService(platform_, storage_, [](std::string_view key) {
      if (key == "auth.biometric.authenticate_reason_user") return std::string("Confirm it is you, {username}");
      return std::string("Confirm it is you");
    });
  }
};

TEST_F(BiometricServiceTest, AuthenticationNeedsAPlatformThatCanCheckAndHasEnrolledBiometrics) {
  struct Case {
    const char* name;
    bool canCheck, deviceSupported;
    std::vector<std::string> enrolled;
    std::optional<std::string> username;
    bool result;
    std::optional<std::string> reason;  // none: no prompt
  };
  // Either capability flag is enough, but something must be enrolled as well. The first row has a
  // fingerprint and no flag, the second both flags and nothing enrolled; the last two set one flag
  // each and succeed.
  const std::vector<Case> cases{
      {"nothing to check", false, false, {"fingerprint"}, std::nullopt, false, std::nullopt},
      {"nothing enrolled", true, true, {}, std::nullopt, false, std::nullopt},
      {"device authentication only", false, true, {"face"}, std::nullopt, true, "Confirm it is you"},
      {"named user", true, false, {"fingerprint"}, "nurse@home", true, "Confirm it is you, nurse@home"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The platform is shared by all rows, so the prompts of the row before have to go and each
    // setting is written anew.
    platform_->reasons.clear();
    platform_->canCheck = c.canCheck;
    platform_->deviceSupported = c.deviceSupported;
    platform_->enrolled = c.enrolled;
    auto s = service();
    EXPECT_EQ(run(s.authenticateWithBiometrics(c.username)), c.result);
    if (c.reason) {
      EXPECT_EQ(platform_->reasons, (std::vector<std::string>{*c.reason}));
    } else {
      EXPECT_TRUE(platform_->reasons.empty());
    }
  }
}

TEST_F(BiometricServiceTest, APlatformFailureIsLoggedAndRefuses) {
  platform_->platformFailure = "sensor busy";
  auto s = service();
  // The failure becomes a plain false. To the caller it looks like a refusal; the log line tells
  // them apart.
  EXPECT_FALSE(run(s.authenticateWithBiometrics()));
  EXPECT_TRUE(printed("Error during biometric authentication: sensor busy"));
}

TEST_F(BiometricServiceTest, TheStorageEntriesAreReadNeverWritten) {
  auto s = service();
  EXPECT_FALSE(run(s.isBiometricsEnabled()));
  EXPECT_EQ(run(s.getStoredCredentials()), std::nullopt);
  // The comparison is exact: "TRUE" does not count as enabled.
  store("biometric_enabled", "TRUE");
  EXPECT_FALSE(run(s.isBiometricsEnabled()));
  store("biometric_enabled", "true");
  store("biometric_credentials", kCredentials);
  EXPECT_TRUE(run(s.isBiometricsEnabled()));
  auto credentials = run(s.getStoredCredentials());
  ASSERT_TRUE(credentials);
  EXPECT_EQ((*credentials)["organizationLabel"], "home");
  // Valid JSON, but without password and organization: treated like an absent entry, not returned
  // in part.
  store("biometric_credentials", R"({"username":"nurse@home"})");
  EXPECT_EQ(run(s.getStoredCredentials()), std::nullopt);
  EXPECT_TRUE(run(s.isBiometricsAvailable()));
  // Availability is asked of the platform at each call, so removing the enrolled biometrics shows
  // at once in the same service.
  platform_->enrolled.clear();
  EXPECT_FALSE(run(s.isBiometricsAvailable()));
}

TEST_F(BiometricServiceTest, ThisPlatformOffersNoBiometrics) {
  // Takes the application's own implementation instead of the fake. It answers false to both
  // questions and does not throw, even with a user named.
  ulvi::BiometricService platformService(std::make_shared<ulvi::UnavailableLocalAuthentication>(), storage_);
  EXPECT_FALSE(run(platformService.isBiometricsAvailable()));
  EXPECT_FALSE(run(platformService.authenticateWithBiometrics("nurse@home")));
}

}  // namespace
}  // namespace tevra::test::session
