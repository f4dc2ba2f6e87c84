#include "ulvi_common/domain/store/auth/user_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/async/completer.h"
#include "base/rx/batch.h"
#include "base/rx/reaction.h"
#include "base/storage/errors.h"
#include "base/storage/preferences_file.h"
#include "tests/ulvi_common/domain/store/auth/session_fakes.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/data/sharedpref/shared_preference_helper.h"
#include "ulvi_common/domain/store/auth/user_store_registration.h"

namespace tevra::test::session {
namespace {

using StoreAccess = ulvi::UserStoreTestPeer;

using UserStoreTest = SessionTest;

TEST_F(UserStoreTest, AFreshStartHasNoSessionAndACompletedEmptyLogin) {
  auto& store = makeStore();
  EXPECT_FALSE(store.isLoggedIn());
  EXPECT_FALSE(store.isKioskLoggedIn());
  EXPECT_EQ(store.user(), nullptr);
  EXPECT_EQ(store.kioskUser(), nullptr);
  EXPECT_TRUE(store.loginFuture().fulfilled());
  EXPECT_EQ(*store.loginFuture().value(), nullptr);
  EXPECT_FALSE(store.isLoading());
  EXPECT_EQ(store.syncCurrentStep(), "");
  EXPECT_EQ(store.syncProgress(), 0.0);
  EXPECT_TRUE(store.syncApiStatuses().empty());
  EXPECT_EQ(store.inactivityTimeout(), Millis(600000));
  EXPECT_FALSE(store.success());
  // The start-up login restore switches biometrics off and says so.
  EXPECT_FALSE(store.canAuthenticateWithBiometrics());
  EXPECT_FALSE(store.isBiometricsAvailable());
  EXPECT_TRUE(printed("Desktop/Linux platform detected - biometrics disabled"));
  EXPECT_TRUE(printed("Final biometric flags - canAuthenticateWithBiometrics: false, isBiometricsAvailable: false"));
}

TEST_F(UserStoreTest, TheTextDumpListsFieldsThenDerivedValues) {
  auto& store = makeStore();
  const std::string dump = store.toString();
  EXPECT_EQ(dump.rfind("ulvi_disclaimer_accepted: false,\n", 0), 0u) << dump;
  const std::string tail = "isMedical: false\n    ";
  ASSERT_GE(dump.size(), tail.size());
  EXPECT_EQ(dump.substr(dump.size() - tail.size()), tail);
  EXPECT_NE(dump.find("inactivityTimeout: 0:10:00.000000,\n"), std::string::npos);
  EXPECT_NE(dump.find("syncProgress: 0.0,\n"), std::string::npos);
  EXPECT_NE(dump.find("email: null,\n"), std::string::npos);
  // The private cache fields stay out; the derived values follow the last field in their own order.
  EXPECT_EQ(dump.find("_cachedHasStoredCredentials"), std::string::npos);
  EXPECT_EQ(dump.find("_lastCredentialsCheck"), std::string::npos);
  const std::vector<std::string> order{"suppressAutomaticBiometrics: ",
                                       "hasStoredCredentialsCached: ",
                                       "shouldShowPermissionDisclaimer: ",
                                       "isKioskLoggedIn: ",
                                       "isLoggedIn: ",
                                       "userForCurrentOrganization: ",
                                       "isLoading: ",
                                       "isKarvoAdmin: ",
                                       "isNurse: ",
                                       "isAdmin: ",
                                       "isMedAdmin: ",
                                       "isMedical: "};
  std::size_t at = 0;
  for (const auto& name : order) {
    const auto found = dump.find(",\n" + name, at);
    ASSERT_NE(found, std::string::npos) << name;
    at = found + 1;
  }
}

TEST_F(UserStoreTest, SessionValuesFollowTheTokenStoreMaps) {
  auto& store = makeStore();
  // A kiosk account keeps its JWT but no user record: a kiosk session, no person.
  tokenStore_->setUserJWT(kLogistic, "jwt-kiosk-through-form");
  EXPECT_FALSE(store.isLoggedIn());
  holdKioskUser(kLogistic, makeUser("kiosk@home", 0, "home"));
  EXPECT_TRUE(store.isKioskLoggedIn());
  EXPECT_FALSE(store.isLoggedIn());
  EXPECT_EQ(*store.kioskUser()->username(), "kiosk@home");

  // Both at once; the first user is the one added first.
  std::vector<bool> seen;
  auto disposer = base::rx::reaction([&] { return store.isLoggedIn(); }, [&](bool v) { seen.push_back(v); });
  holdUser(kOpenapi, makeUser("nurse@home", 2, "home"));
  holdUser(kBroker, makeUser("nurse.core@home", 4, "home"));
  EXPECT_TRUE(store.isLoggedIn());
  EXPECT_TRUE(store.isKioskLoggedIn());
  EXPECT_EQ(*store.user()->username(), "nurse@home");
  EXPECT_EQ(&store.loggedInUsers(), &tokenStore_->users());
  tokenStore_->clearUser(kOpenapi);
  EXPECT_EQ(*store.user()->username(), "nurse.core@home");
  tokenStore_->clearUser(kBroker);
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST_F(UserStoreTest, TheUserForTheCurrentOrganizationIsTheOneOfItsInstanceWithoutFallback) {
  auto& store = makeStore();
  holdUser(kOpenapi, makeUser("first@home", 2, "home"));
  holdUser(kBroker, makeUser("admin@home", 4, "home"));

  struct Case {
    const char* name;
    std::optional<std::string> orgOn;  // none: no current organization
    std::optional<std::string> expected;
    const char* logged;
  };
  const std::vector<Case> cases{
      {"no organization", std::nullopt, "first@home", "[UserStore] No current organization, using first user"},
      {"open API organization", kOpenapi, "first@home", nullptr},
      {"broker organization", kBroker, "admin@home", nullptr},
      {"logistic organization without user", kLogistic, std::nullopt,
       "[UserStore] No user found for API https://logistic.session.test of org org"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    lines_.clear();
    fleet_->current.set(c.orgOn ? organizationOn(*c.orgOn, "org") : nullptr);
    auto found = store.userForCurrentOrganization();
    if (c.expected) {
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(*found->username(), *c.expected);
    } else {
      EXPECT_EQ(found, nullptr);
    }
    if (c.logged) {
      EXPECT_TRUE(printed(c.logged));
    }
  }
}

TEST_F(UserStoreTest, AFailingFleetStoreFallsBackToTheFirstUser) {
  auto& store = makeStore();
  holdUser(kOpenapi, makeUser("first@home", 2, "home"));
  fleet_->failure = "fleet store not ready";
  auto found = store.userForCurrentOrganization();
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(*found->username(), "first@home");
  EXPECT_TRUE(printed("[UserStore] Error getting userForCurrentOrganization"));
}

TEST_F(UserStoreTest, RoleValuesFollowTheCurrentOrganizationsUserWhileKarvoAdminLooksAtEveryone) {
  auto& store = makeStore();
  struct Case {
    std::optional<std::int64_t> role;
    bool nurse, admin, medAdmin, medical;
  };
  const std::vector<Case> cases{
      {2, true, false, false, false}, {4, false, true, false, false},  {11, false, false, true, false},
      {3, false, false, false, true}, {5, false, false, false, false}, {std::nullopt, false, false, false, false},
  };
  fleet_->current.set(organizationOn(kBroker, "home"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.role ? std::to_string(*c.role) : "none");
    holdUser(kBroker, makeUser("someone@home", c.role, "home"));
    EXPECT_EQ(store.isNurse(), c.nurse);
    EXPECT_EQ(store.isAdmin(), c.admin);
    EXPECT_EQ(store.isMedAdmin(), c.medAdmin);
    EXPECT_EQ(store.isMedical(), c.medical);
    EXPECT_EQ(store.isKarvoAdmin(), c.role == 5);
  }

  // A maker administrator held for another instance stays one; the organization's instance has an admin.
  holdUser(kOpenapi, makeUser("karvo@karvo", 5, "karvo"));
  holdUser(kBroker, makeUser("admin@home", 4, "home"));
  EXPECT_TRUE(store.isKarvoAdmin());
  EXPECT_TRUE(store.isAdmin());
  // An instance without a user: no organization role at all.
  fleet_->current.set(organizationOn(kLogistic, "home"));
  EXPECT_FALSE(store.isAdmin());
  EXPECT_FALSE(store.isNurse());
  EXPECT_FALSE(store.isMedAdmin());
  EXPECT_FALSE(store.isMedical());
  EXPECT_TRUE(store.isKarvoAdmin());
}

TEST_F(UserStoreTest, SuccessIsAPulseOf200Milliseconds) {
  auto& store = makeStore();
  StoreAccess::setSuccess(store, true);
  advance(Millis(199));
  EXPECT_TRUE(store.success());
  advance(Millis(1));
  EXPECT_FALSE(store.success());

  // Changes within a pulse fold into the one reset at its end.
  StoreAccess::setSuccess(store, true);
  advance(Millis(150));
  StoreAccess::setSuccess(store, false);
  StoreAccess::setSuccess(store, true);
  advance(Millis(50));
  EXPECT_FALSE(store.success());

  // A success right at the end of a pulse gets a pulse of its own.
  StoreAccess::setSuccess(store, true);
  advance(Millis(200));
  StoreAccess::setSuccess(store, true);
  advance(Millis(199));
  EXPECT_TRUE(store.success());
  advance(Millis(1));
  EXPECT_FALSE(store.success());
  advance(Millis(1000));
  EXPECT_FALSE(store.success());
}

TEST_F(UserStoreTest, ResetClearsTheLastLoginButNotTheSession) {
  auto& store = makeStore();
  holdUser(kOpenapi, makeUser("nurse@home", 2, "home"));
  StoreAccess::setEmail(store, "nurse@home");
  StoreAccess::setSuccess(store, true);
  base::async::Completer<std::shared_ptr<User>> never;
  StoreAccess::setLoginFuture(store, ulvi::UserStore::LoginFuture(never.future()));
  EXPECT_TRUE(store.isLoading());

  store.reset();
  EXPECT_EQ(store.email(), std::nullopt);
  EXPECT_FALSE(store.success());
  EXPECT_FALSE(store.isLoading());
  EXPECT_TRUE(store.loginFuture().fulfilled());
  EXPECT_TRUE(store.isLoggedIn());
  EXPECT_EQ(*store.user()->username(), "nurse@home");
  never.complete(nullptr);
}

TEST_F(UserStoreTest, ListenersAreCalledInOrderAndSurviveAThrowingOne) {
  auto& store = makeStore();
  std::vector<std::string> calls;
  store.addListener([&] { calls.push_back("first"); });
  const auto thrower = store.addListener([&] {
    calls.push_back("thrower");
    throw std::runtime_error("listener broke");
  });
  const auto last = store.addListener([&] { calls.push_back("last"); });
  store.notifyListeners();
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "thrower", "last"}));
  store.removeListener(thrower);
  store.removeListener(last);
  calls.clear();
  store.notifyListeners();
  EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
}

TEST_F(UserStoreTest, KioskFlagsAreSetFromOutside) {
  auto& store = makeStore();
  store.setIsKioskable(true);
  store.setIsKioskDevice(true);
  EXPECT_TRUE(store.isKioskable());
  EXPECT_TRUE(store.isKioskDevice());
}

TEST_F(UserStoreTest, IsLoggedInUseCaseCountsUserThenKioskJwts) {
  ulvi::IsLoggedInUseCase useCase(tokenStore_);
  EXPECT_FALSE(run(useCase.execute()));
  tokenStore_->setKioskJWT(kLogistic, "kiosk");
  EXPECT_TRUE(run(useCase.execute()));
  tokenStore_->clearKioskJWT(kLogistic);
  tokenStore_->setUserJWT(kOpenapi, "user");
  EXPECT_TRUE(run(useCase.execute()));
}

TEST_F(UserStoreTest, SaveLoginStatusSavesTheFlagAndShowsAServerErrorWhenItCannot) {
  const auto folder = dir() / "prefs";
  auto prefs = std::make_shared<ulvi::SharedPreferenceHelper>(
      run(ulvi::SharedPreferenceHelper::openPreferences(folder / "shared_preferences.json")));
  ulvi::SaveLoginStatusUseCase useCase(prefs, errorDisplay_);
  run(useCase.execute(true));
  EXPECT_EQ(prefs->preferences()->getBool(ulvi::SharedPreferenceHelper::kIsLoggedIn), true);
  EXPECT_TRUE(errorDisplay_->generic.empty());

  // The folder turns into a regular file: the save fails, is shown, and reaches the caller.
  std::filesystem::rename(folder, dir() / "moved");
  writeRaw(folder, "not a folder");
  EXPECT_THROW(run(useCase.execute(false)), base::storage::StorageError);
  EXPECT_EQ(errorDisplay_->generic, (std::vector<std::string>{"server"}));
}

TEST_F(UserStoreTest, TheRegistrationBuildsOneStoreForBothTypesWithTheRegisteredUseCases) {
  locator_.registerSingleton<ulvi::TokenStore>(tokenStore_);
  locator_.registerSingleton<ulvi::KarvoSecureStorage>(storage_);
  locator_.registerSingleton<ulvi::SharedPreferenceHelper>(std::make_shared<ulvi::SharedPreferenceHelper>(
      run(ulvi::SharedPreferenceHelper::openPreferences(dir() / "prefs" / "shared_preferences.json"))));
  locator_.registerSingleton<ulvi::CheckCredentialsUseCase>(checkCredentials_);
  ulvi::registerUserStore(locator_);
  auto store = locator_.get<ulvi::UserStore>();
  scheduler_.runUntilIdle();
  EXPECT_EQ(locator_.get<ulvi::UserStoreInterface>().get(), store.get());
  holdUser(kOpenapi, makeUser("nurse@home", 2, "home"));
  EXPECT_TRUE(locator_.get<ulvi::UserStoreInterface>()->isLoggedIn());
  EXPECT_TRUE(run(locator_.get<ulvi::IsLoggedInUseCase>()->execute()));
  run(store->checkCredentials("nurse@home", "secret"));
  EXPECT_EQ(checkCredentials_->calls.size(), 1u);
}

TEST_F(UserStoreTest, RegisteredCollaboratorsAreResolvedOnFirstUseSoAFactoryMayReadTheStore) {
  locator_.registerSingleton<ulvi::TokenStore>(tokenStore_);
  locator_.registerSingleton<ulvi::KarvoSecureStorage>(storage_);
  locator_.registerSingleton<ulvi::SharedPreferenceHelper>(std::make_shared<ulvi::SharedPreferenceHelper>(
      run(ulvi::SharedPreferenceHelper::openPreferences(dir() / "prefs" / "shared_preferences.json"))));
  // As the fleet store's factory does: building it reads the user store.
  int fleetBuilds = 0;
  locator_.registerLazySingleton<ulvi::FleetStoreSessionInterface>(
      [&]() -> std::shared_ptr<ulvi::FleetStoreSessionInterface> {
        ++fleetBuilds;
        (void)locator_.get<ulvi::UserStore>();
        return fleet_;
      });
  ulvi::registerUserStore(locator_);
  lines_.clear();
  auto store = locator_.get<ulvi::UserStore>();
  scheduler_.runUntilIdle();
  EXPECT_EQ(fleetBuilds, 0);
  // Logged once at start-up: what is not registered; the fleet store is.
  EXPECT_TRUE(printed("[UserStore] Not available at start-up"));
  EXPECT_TRUE(printed("KarvoDataSyncerStoreInterface"));
  EXPECT_FALSE(printed("FleetStoreSessionInterface"));

  run(store->logout());
  EXPECT_EQ(fleetBuilds, 1);
  EXPECT_EQ(fleet_->cleared, 1);
}

}  // namespace
}  // namespace tevra::test::session
