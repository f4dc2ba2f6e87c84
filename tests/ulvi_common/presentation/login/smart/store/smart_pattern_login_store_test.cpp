/*
 * Covers who may use a kiosk and how the smart-login store turns a typed password or a drawn
 * pattern into a session. Typed credentials are checked first and kept, and a separate step signs
 * in with them; a pattern first decrypts the saved password, which the servers must then accept.
 * The check, the session and the test read one account table, so changing an entry there plays a
 * password changed on the server. The last test covers how the kiosk stores are registered.
 */
#include "ulvi_common/presentation/login/smart/store/smart_pattern_login_store.h"

#include "tests/ulvi_common/presentation/login/smart/store/smart_login_fakes.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/auth/interfaces/kiosk_login_dialog_store_interface.h"
#include "ulvi_common/presentation/login/smart/store/kiosk_login_stores.h"

namespace {

using tevra::test::makeUser;
using ulvi::SmartPatternLoginStore;

TEST(KioskAccess, FollowsTheMakerAdministratorAndOrganizationRule) {
  const auto kiosk = makeUser("kiosk-1", "care-north");
  // A user built from an empty object has no organization label, which must not count as a match
  // with anyone.
  const auto unlabelled = std::make_shared<ulvi::User>(ulvi::User::fromJson(base::json::Json::object()));
  struct Case {
    const char* what;
    std::shared_ptr<ulvi::User> user;
    // Null stands for a missing kiosk account. The pointer doesn't own its user, so the shared
    // pointers above have to outlive the table.
    const ulvi::User* kiosk;
    bool allowed;
  };
  // Role 5 and the label "karvo" are needed together to pass without a matching kiosk; either one
  // alone falls back to comparing labels. That comparison is case-sensitive and also looks through
  // the extra organizations, so bob of care-south gets in by his second extra label.
  const Case cases[] = {
      {"maker admin, other kiosk", makeUser("root", "karvo", 5), kiosk.get(), true},
      {"maker admin, no kiosk account", makeUser("root", "karvo", 5), nullptr, true},
      {"role 5 of another label is ordinary", makeUser("boss", "care-south", 5), kiosk.get(), false},
      {"role 2 of karvo is ordinary", makeUser("dev", "karvo", 2), kiosk.get(), false},
      {"same organization", makeUser("ann", "care-north"), kiosk.get(), true},
      {"extra organization", makeUser("bob", "care-south", 2, {"x", "care-north"}), kiosk.get(), true},
      {"case differs", makeUser("cy", "Care-North"), kiosk.get(), false},
      {"no kiosk account", makeUser("ann", "care-north"), nullptr, false},
      {"kiosk without label", makeUser("ann", "care-north"), unlabelled.get(), false},
  };
  for (const auto& c : cases) EXPECT_EQ(ulvi::hasKioskAccess(*c.user, c.kiosk), c.allowed) << c.what;
}

class SmartLogin : public tevra::test::LoginHistoryTest {
 protected:
  SmartLogin() {
    // ann shares the kiosk's label, eve does not, and root has role 5 with the label "karvo": one
    // user for each outcome of the access rule.
    accounts_.known["ann"] = {"Pw-of-ann", makeUser("ann", "care-north")};
    accounts_.known["eve"] = {"Pw-of-eve", makeUser("eve", "care-south")};
    accounts_.known["root"] = {"Pw-of-root", makeUser("root", "karvo", 5)};
    session_.kiosk = makeUser("kiosk-1", "care-north");
  }
  bool typed(const std::string& name, const std::string& password) {
    // The form is opened before the fields are filled because opening it empties the user name; in
    // the other order the name would be lost.
    store_s.setShowNewUserForm(true);
    store_s.setNewUsername(name);
    store_s.setNewPassword(password);
    return run(store_s.loginWithCredentials());
  }
  std::optional<ulvi::UserLoginRecord> record(const std::string& name) const {
    for (const auto& r : store_->loginHistory().peek())
      if (r.username == name) return r;
    // No value means that the user has no history record, which differs from a record whose flags
    // are all false.
    return std::nullopt;
  }

  // Declared before the two fakes, which keep references to it, so that it is built first and
  // destroyed last.
  tevra::test::FakeAccounts accounts_;
  tevra::test::FakeCheck check_{accounts_};
  tevra::test::FakeSession session_{accounts_};
  SmartPatternLoginStore store_s{*store_, session_, check_};
};

TEST_F(SmartLogin, CredentialCheckRefusesEmptyWrongAndForeignUsersAndOpensNoSession) {
  EXPECT_FALSE(typed("ann", ""));
  EXPECT_EQ(store_s.errorMessage(), "Username and password are required");
  // An empty password is refused locally, before the credential check is asked.
  EXPECT_EQ(check_.calls, 0);
  EXPECT_FALSE(store_s.isLoading());

  EXPECT_FALSE(typed("ann", "wrong"));
  EXPECT_EQ(store_s.errorMessage(), "Incorrect credentials");
  // eve's password is right, but her label care-south doesn't match the kiosk's care-north. The
  // access rule therefore comes after the credential check and has its own message.
  EXPECT_FALSE(typed("eve", "Pw-of-eve"));
  EXPECT_EQ(store_s.errorMessage(), std::string(SmartPatternLoginStore::kAccessRefused));
  // An exception from the check becomes an error message that ends with its text, and the loading
  // flag must come down on this path too.
  check_.throws = true;
  EXPECT_FALSE(typed("ann", "Pw-of-ann"));
  EXPECT_EQ(store_s.errorMessage(), "Error during credential verification: server down");
  EXPECT_FALSE(store_s.isLoading());
  EXPECT_FALSE(store_s.hasVerifiedPassword());
  EXPECT_TRUE(session_.logins.empty());
}

TEST_F(SmartLogin, AnAllowedUserIsMarkedAndSignsInWithTheCheckedPasswordUntilReset) {
  ASSERT_TRUE(typed("ann", "Pw-of-ann"));
  EXPECT_EQ(store_s.errorMessage(), std::nullopt);
  // Passing the check only marks the user and keeps the password for the next step; the session is
  // not touched yet.
  EXPECT_TRUE(session_.logins.empty());
  ASSERT_TRUE(record("ann"));
  EXPECT_TRUE(record("ann")->hasPassword);
  EXPECT_FALSE(leaked("Pw-of-ann"));
  EXPECT_TRUE(store_s.hasVerifiedPassword());

  // Ignoring the pattern set-up signs in with the password just checked (nothing plain is stored).
  EXPECT_TRUE(run(store_s.skipPatternAndLogin()));
  // The login goes out with the label "*", not with ann's own label care-north.
  EXPECT_EQ(session_.logins, std::vector<std::string>{"ann/*"});
  EXPECT_FALSE(store_s.isLoading());

  // The signed-in user is cleared so that an old session can't make the next attempt look
  // successful. The name is entered again after the reset, which leaves the forgotten password as
  // the reason for the refusal.
  session_.signedIn.reset();
  store_s.reset();
  store_s.setNewUsername("ann");
  EXPECT_FALSE(run(store_s.skipPatternAndLogin()));
  EXPECT_EQ(store_s.errorMessage(), "Credentials not found");
  // Still the one login from before the reset: without a checked password the session isn't
  // called.
  EXPECT_EQ(session_.logins.size(), 1u);
}

TEST_F(SmartLogin, AMakerAdministratorIsSignedInDirectlyAndTheCheckAnswersFalse) {
  // Without a kiosk account an ordinary user would be refused, so this login shows that the
  // administrator rule doesn't need one.
  session_.kiosk.reset();
  // False here doesn't mean failure: the session login has already happened, and a caller has to
  // read adminKarvoConnected() to tell this from a refusal.
  EXPECT_FALSE(typed("root", "Pw-of-root"));
  EXPECT_TRUE(store_s.isAdminKarvo());
  EXPECT_TRUE(store_s.adminKarvoConnected());
  EXPECT_EQ(session_.logins, std::vector<std::string>{"root/*"});
  // This direct login leaves no history record, unlike ann's checked login above.
  EXPECT_FALSE(record("root"));
  store_s.reset();
  EXPECT_FALSE(store_s.isAdminKarvo());
  EXPECT_FALSE(store_s.adminKarvoConnected());
}

TEST_F(SmartLogin, APatternLoginNeedsARecordThatDecryptsAndServersThatAccept) {
  run(store_->saveEncryptedPasswordWithPattern(*makeUser("ann", "care-north"), "Pw-of-ann", {0, 4, 8, 5},
                                               "care-north"));
  // A count above zero is set beforehand, so that the zero after the successful login shows a real
  // reset.
  store_s.setPatternFailures("ann", 3);

  // The same four points in another order don't decrypt the record. The attempt ends there, so the
  // credential check is never called.
  EXPECT_FALSE(run(store_s.loginWithPatternForUser({8, 4, 0, 5}, "ann", "care-north")));
  EXPECT_EQ(store_s.errorMessage(), "Unable to decrypt password with pattern");
  EXPECT_EQ(check_.calls, 0);
  EXPECT_FALSE(store_s.isLoading());

  // The right pattern still decrypts the old password, but the account table now holds another
  // one. Decryption alone therefore must not open a session.
  accounts_.known["ann"].first = "changed";
  EXPECT_FALSE(run(store_s.loginWithPatternForUser({0, 4, 8, 5}, "ann", "care-north")));
  EXPECT_EQ(store_s.errorMessage(), "API authentication failed");
  EXPECT_TRUE(session_.logins.empty());

  accounts_.known["ann"].first = "Pw-of-ann";
  EXPECT_TRUE(run(store_s.loginWithPatternForUser({0, 4, 8, 5}, "ann", "care-north")));
  EXPECT_EQ(store_s.errorMessage(), std::nullopt);
  EXPECT_TRUE(record("ann")->hasPattern);
  EXPECT_EQ(store_s.patternFailures("ann"), 0);

  // A damaged record is a wrong pattern, not a missing one.
  state_->values["user_credentials_ann"] = "{not a record";
  EXPECT_FALSE(run(store_s.loginWithPatternForUser({0, 4, 8, 5}, "ann", "care-north")));
  EXPECT_EQ(store_s.errorMessage(), "Unable to decrypt password with pattern");
}

TEST_F(SmartLogin, ListsOnlyUsersWithAPatternOrABadgeAndTheFormEmptiesOnlyWhenOpened) {
  ulvi::LoginHistoryFlags pattern, badge, none;
  pattern.hasPattern = true;
  badge.hasBadge = true;
  run(store_->recordLogin(*makeUser("ann", "care-north"), pattern));
  // bob is in the history with neither flag, so he must be missing from the list although he has a
  // record.
  run(store_->recordLogin(*makeUser("bob", "care-north"), none));
  run(store_->recordLogin(*makeUser("cy", "care-north"), badge));
  run(store_s.loadAvailableUsers());
  std::vector<std::string> names;
  for (const auto& r : store_s.availableUsers().peek()) names.push_back(r.username);
  EXPECT_EQ(names.size(), 2u);
  EXPECT_TRUE(std::find(names.begin(), names.end(), "bob") == names.end());

  store_s.setShowNewUserForm(true);
  store_s.setNewUsername("x@y.z");
  // Closing the form keeps the typed name; it is the next opening that clears it.
  store_s.setShowNewUserForm(false);
  EXPECT_EQ(store_s.newUsername(), "x@y.z");
  store_s.setShowNewUserForm(true);
  EXPECT_EQ(store_s.newUsername(), "");
  store_s.reset();
  EXPECT_EQ(store_s.patternStatusMessage(), "auth.smart.draw_pattern");
}

TEST(KioskLoginStores, RegisteredOnceAndTheCloseFlagStaysUp) {
  ulvi::di::ServiceLocator locator;
  ulvi::registerKioskLoginStores(locator);
  // The second registration must be harmless: it may neither fail nor leave the two lookups below
  // with different objects.
  ulvi::registerKioskLoginStores(locator);
  auto store = locator.get<ulvi::KioskLoginDialogStore>();
  auto asInterface = locator.get<ulvi::KioskLoginDialogStoreInterface>();
  // The store is cast to its interface first, so that both sides point to the same base part of
  // the object and the comparison tests identity.
  EXPECT_EQ(static_cast<ulvi::KioskLoginDialogStoreInterface*>(store.get()), asInterface.get());
  asInterface->setShouldCloseDialog();
  // Called twice to show that the flag is set and not toggled.
  asInterface->setShouldCloseDialog();
  EXPECT_TRUE(store->shouldCloseDialog());
  // The exact text matters, down to the line break and four spaces at the end; a missing error
  // message prints as nothing.
  EXPECT_EQ(locator.get<ulvi::PatternStore>()->toString(),
            "firstPattern: [],\nstate: PatternState.setup,\nstep: PatternStateStep.draw,\nerrorMessage: \n    ");
}

}  // namespace
