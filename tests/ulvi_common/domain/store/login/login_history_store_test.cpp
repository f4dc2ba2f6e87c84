#include "ulvi_common/domain/store/login/login_history_store.h"

#include <chrono>

#include "tests/ulvi_common/domain/store/login/login_history_fixture.h"
#include "ulvi_common/utils/local_iso_time.h"

namespace {

using tevra::test::LoginHistoryTest;
using ulvi::UserLoginRecord;
using Json = base::json::Json;
using namespace std::chrono_literals;

using LoginHistory = LoginHistoryTest;

std::string localNow() { return ulvi::formatLocalIso8601(base::sys::Clock::current().now()); }

TEST_F(LoginHistory, FirstLoginCreatesARecordAndASecondOneMergesIntoIt) {
  clock_.set(clock_.now() + std::chrono::microseconds(123'456));
  const std::string first = localNow();
  run(store_->recordLogin(user("ann@example.com", "ann", "org-a"), {.hasPassword = true, .hasPin = true}));
  run(store_->recordLogin(user(std::nullopt, "bob", "org-b"), {.hasBiometrics = true}));

  // Stored form: keys in order, local dates without a zone, microseconds shown when not zero.
  EXPECT_EQ(storedHistory()[0].dump(), Json({{"username", "ann@example.com"},
                                             {"organizationLabel", "org-a"},
                                             {"lastLogin", first},
                                             {"createdAt", first},
                                             {"hasPassword", true},
                                             {"hasBiometrics", false},
                                             {"hasPattern", false},
                                             {"hasPin", true},
                                             {"hasBadge", false}})
                                           .dump());
  EXPECT_EQ(first.size(), std::string("2026-03-10T08:00:00.123456").size());
  EXPECT_EQ(usernames(), (std::vector<std::string>{"ann@example.com", "bob"}));

  clock_.advance(1h);
  run(store_->recordLogin(user("ann@example.com", "ann", "org-c"), {.hasBiometrics = true}));
  ASSERT_EQ(usernames(), (std::vector<std::string>{"ann@example.com", "bob"}));  // same position
  const UserLoginRecord& ann = store_->loginHistory().peek()[0];
  EXPECT_EQ(ann.organizationLabel, "org-c");
  EXPECT_EQ(ulvi::wire::formatDateTime(ann.createdAt), first);
  EXPECT_EQ(ulvi::wire::formatDateTime(ann.lastLogin), localNow());
  // Flags only ever switch on through a login.
  EXPECT_TRUE(ann.hasPassword);
  EXPECT_TRUE(ann.hasPin);
  EXPECT_TRUE(ann.hasBiometrics);
  EXPECT_TRUE(printed("LoginHistoryStore: Updating existing record at index 0 for username ann@example.com"));
  EXPECT_EQ(storedHistory().size(), 2u);
  EXPECT_EQ(storedHistory()[0]["organizationLabel"], "org-c");
}

TEST_F(LoginHistory, ALoginWithoutIdentifierOrOrganizationChangesNothing) {
  run(store_->recordLogin(user(std::nullopt, std::nullopt, "org")));
  run(store_->recordLogin(user("a@example.com", "a", std::nullopt)));
  EXPECT_TRUE(usernames().empty());
  EXPECT_EQ(stored("login_history"), std::nullopt);
  EXPECT_TRUE(printed("LoginHistoryStore: Error recording login: "));
  EXPECT_TRUE(printed("Error recording login"));
}

TEST_F(LoginHistory, AnEleventhPersonRemovesTheRecordCreatedFirst) {
  for (int i = 0; i < 10; ++i) {
    clock_.advance(1min);
    run(store_->recordLogin(user("u" + std::to_string(i) + "@example.com", std::nullopt, "org")));
  }
  // The first one logs in again: it is now the most recent, yet still the oldest created.
  clock_.advance(1min);
  run(store_->recordLogin(user("u0@example.com", std::nullopt, "org")));
  run(store_->recordLogin(user("new@example.com", std::nullopt, "org")));
  EXPECT_EQ(store_->loginHistory().size(), 10u);
  EXPECT_EQ(usernames().front(), "u1@example.com");
  EXPECT_EQ(usernames().back(), "new@example.com");
  EXPECT_EQ(storedHistory().size(), 10u);
  EXPECT_TRUE(printed("LoginHistoryStore: Removing oldest record (max size: 10)"));
}

TEST_F(LoginHistory, LoadsTheStoredListInOrderWithDefaultsForMissingValues) {
  state_->values["login_history"] = R"([
    {"username": "z", "organizationLabel": "o1", "lastLogin": "2026-01-02T10:00:00.000", "hasBadge": true},
    {"username": "a", "organizationLabel": "o2", "lastLogin": "2026-01-03T10:00:00.000",
     "createdAt": "2026-01-01T09:00:00.000", "hasPassword": true, "hasPin": null}
  ])";
  run(store_->initialize());
  ASSERT_EQ(usernames(), (std::vector<std::string>{"z", "a"}));
  const auto& z = store_->loginHistory().peek()[0];
  EXPECT_EQ(z.createdAt, z.lastLogin);
  EXPECT_TRUE(z.hasBadge);
  EXPECT_FALSE(z.hasPassword);
  EXPECT_FALSE(store_->loginHistory().peek()[1].hasPin);
  EXPECT_TRUE(store_->isInitialized());

  // Loaded once: a later stored value is not read again.
  state_->values["login_history"] = "[]";
  run(store_->initialize());
  EXPECT_EQ(store_->loginHistory().size(), 2u);
}

// A list that cannot be read starts empty; a record that does not decode is left out with a line of its own, and
// the others stay. The next change writes the list anew.
TEST_F(LoginHistory, AnUnreadableStoredListStartsEmptyAndARecordThatDoesNotDecodeIsLeftOut) {
  const std::string good = R"({"username": "kept", "organizationLabel": "o", "lastLogin": "2026-01-01T00:00:00.000"})";
  struct Case {
    const char* name;
    std::string text;
    bool recordLevel;
  };
  const std::vector<Case> cases = {
      {"record without lastLogin", "[" + good + R"(, {"username": "a", "organizationLabel": "o"}])", true},
      {"lastLogin not a date",
       R"([{"username": "a", "organizationLabel": "o", "lastLogin": "yesterday"}, )" + good + "]", true},
      {"flag not a boolean",
       R"([{"username": "a", "organizationLabel": "o", "lastLogin": "2026-01-01T00:00:00.000", "hasPin": "yes"}, )" +
           good + "]",
       true},
      {"not a list", R"({"username": "a"})", false},
      {"not JSON", "[{", false},
      {"read fails", "[]", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    lines_.clear();
    state_->values = {{"login_history", c.text}};
    state_->failingReads.clear();
    if (std::string(c.name) == "read fails") state_->failingReads.insert("login_history");
    store_ = makeStore();
    run(store_->recordLogin(user("new@example.com", std::nullopt, "org")));
    EXPECT_EQ(printed("Skipping a login history record that does not decode"), c.recordLevel);
    EXPECT_EQ(printed("Error loading login history"), !c.recordLevel);
    EXPECT_TRUE(printed("LoginHistoryStore: Auto-initializing before recordLogin"));
    const auto expected = c.recordLevel ? std::vector<std::string>{"kept", "new@example.com"}
                                        : std::vector<std::string>{"new@example.com"};
    EXPECT_EQ(usernames(), expected);
    EXPECT_EQ(storedHistory().size(), expected.size());
  }
}

TEST_F(LoginHistory, CredentialOperationsCreateOrUpdateStatusWithoutStoringThePassword) {
  run(store_->saveCredentials(named("carl"), "Secr3t-pw", "org-1"));
  ASSERT_EQ(usernames(), (std::vector<std::string>{"carl"}));
  UserLoginRecord carl = store_->loginHistory().peek()[0];
  EXPECT_TRUE(carl.hasPassword);
  EXPECT_FALSE(carl.hasBiometrics || carl.hasPattern || carl.hasPin || carl.hasBadge);
  EXPECT_EQ(carl.lastLogin, carl.createdAt);
  EXPECT_EQ(ulvi::wire::formatDateTime(carl.lastLogin), localNow());
  EXPECT_TRUE(printed("Desktop: Credentials not stored in plain text"));
  EXPECT_FALSE(leaked("Secr3t-pw"));

  // An update keeps the dates and biometrics, sets the given flags and takes the new label.
  run(store_->recordLogin(user("carl", std::nullopt, "org-1"), {.hasBiometrics = true}));
  const auto before = store_->loginHistory().peek()[0];
  clock_.advance(1h);
  run(store_->savePatternData(named("carl"), "org-2"));
  carl = store_->loginHistory().peek()[0];
  EXPECT_EQ(carl.organizationLabel, "org-2");
  EXPECT_EQ(carl.lastLogin, before.lastLogin);
  EXPECT_EQ(carl.createdAt, before.createdAt);
  EXPECT_TRUE(carl.hasBiometrics && carl.hasPassword && carl.hasPattern);
  EXPECT_TRUE(printed("Desktop: Pattern not stored, will be used for password encryption"));
  EXPECT_EQ(storedHistory()[0]["hasPattern"], true);
}

TEST_F(LoginHistory, AStatusUpdateBeforeLoadingKeepsTheStoredList) {
  state_->values["login_history"] =
      R"([{"username": "old", "organizationLabel": "o", "lastLogin": "2026-01-01T00:00:00.000"}])";
  run(store_->saveCredentials(named("new"), "pw", "o"));
  EXPECT_EQ(usernames(), (std::vector<std::string>{"old", "new"}));
  EXPECT_EQ(storedHistory().size(), 2u);
}

TEST_F(LoginHistory, PinAndPatternProtectThePasswordWithoutStoringEither) {
  run(store_->saveEncryptedPassword(named("dina"), "Pw-for-dina", "482915", "org"));
  run(store_->saveEncryptedPasswordWithPattern(named("eric"), "Pw-for-eric", {3, 1, 4, 7}, "org"));

  const Json record = Json::parse(stored("user_credentials_dina").value());
  EXPECT_EQ((std::vector<std::string>{record.begin().key(), std::next(record.begin()).key()}),
            (std::vector<std::string>{"username", "encryptedPassword"}));
  EXPECT_EQ(record["username"], "dina");
  EXPECT_EQ(record["organizationLabel"], "org");
  EXPECT_EQ(record["encrypted"], true);
  EXPECT_TRUE(printed("Desktop: Password encrypted and stored successfully"));
  EXPECT_TRUE(printed("Desktop: Immediate read test - Success: true"));
  EXPECT_TRUE(printed("Desktop: Password encrypted with pattern and stored successfully"));

  EXPECT_EQ(run(store_->getDecryptedPassword("dina", "482915")), "Pw-for-dina");
  EXPECT_EQ(run(store_->getDecryptedPasswordWithPattern("eric", {3, 1, 4, 7})), "Pw-for-eric");
  EXPECT_TRUE(printed("Desktop: Password decrypted successfully"));
  EXPECT_TRUE(printed("Desktop: Password decrypted with pattern successfully"));

  EXPECT_EQ(run(store_->getDecryptedPassword("dina", "482916")), std::nullopt);
  EXPECT_TRUE(printed("Error decrypting password"));
  EXPECT_EQ(run(store_->getDecryptedPasswordWithPattern("eric", {3, 1, 7, 4})), std::nullopt);
  EXPECT_TRUE(printed("Error decrypting password with pattern"));
  EXPECT_EQ(run(store_->getDecryptedPassword("nobody", "1")), std::nullopt);

  for (const char* secret : {"Pw-for-dina", "Pw-for-eric", "482915", "3-1-4-7"}) EXPECT_FALSE(leaked(secret)) << secret;

  const auto& dina = store_->loginHistory().peek()[0];
  EXPECT_TRUE(dina.hasPassword && dina.hasPin && !dina.hasPattern);
  const auto& eric = store_->loginHistory().peek()[1];
  EXPECT_TRUE(eric.hasPassword && eric.hasPattern && !eric.hasPin);
}

TEST_F(LoginHistory, StoredCredentialsAreReadAsTextsAndOnlyEncryptedOnesAreDecrypted) {
  state_->values["user_credentials_f"] =
      R"({"username": "f", "encryptedPassword": "AAAA", "organizationLabel": "o", "encrypted": false, "n": 3})";
  state_->values["user_credentials_g"] = R"(["not", "a", "map"])";
  state_->values["user_credentials_h"] = R"({"username": "h", "encrypted": true})";

  EXPECT_EQ(run(store_->getStoredCredentials("f")), (Store::Credentials{{"username", "f"},
                                                                        {"encryptedPassword", "AAAA"},
                                                                        {"organizationLabel", "o"},
                                                                        {"encrypted", "false"},
                                                                        {"n", "3"}}));
  // Not encrypted: absent, and no decryption was tried.
  EXPECT_EQ(run(store_->getDecryptedPassword("f", "1234")), std::nullopt);
  EXPECT_FALSE(printed("Error decrypting password"));

  EXPECT_EQ(run(store_->getStoredCredentials("g")), std::nullopt);
  EXPECT_TRUE(printed("Invalid credentials format: expected Map, got array"));

  EXPECT_EQ(run(store_->getDecryptedPassword("h", "1234")), std::nullopt);
  EXPECT_TRUE(printed("Error decrypting password"));
}

TEST_F(LoginHistory, ABadgeIsFoundByItsUidAndNoDigestOfItIsKept) {
  state_->values["user_badge_gail"] = std::string(64, 'a');  // an earlier version's digest
  run(store_->saveBadgeForUser(named("gail"), "04A1B2C3D4", "Pw-for-gail", "org-g"));
  run(store_->saveBadgeForUser(named("hal"), "B2", "Pw-for-hal", "org-h"));
  EXPECT_EQ(stored("user_badge_gail"), std::nullopt);
  EXPECT_EQ(stored("user_badge_hal"), std::nullopt);
  const auto& gail = store_->loginHistory().peek()[0];
  EXPECT_TRUE(gail.hasBadge && gail.hasPassword);

  EXPECT_EQ(run(store_->findUserByBadgeUid("04A1B2C3D4")), "gail");
  EXPECT_EQ(run(store_->findUserByBadgeUid("B2")), "hal");
  EXPECT_EQ(run(store_->findUserByBadgeUid("04A1B2C3D5")), std::nullopt);
  EXPECT_TRUE(printed("LoginHistoryStore: Found user gail for badge"));
  EXPECT_TRUE(printed("LoginHistoryStore: No user found for badge"));
  EXPECT_EQ(run(store_->getOrganizationForBadgeUser("gail")), "org-g");
  EXPECT_EQ(run(store_->getOrganizationForBadgeUser("nobody")), std::nullopt);

  EXPECT_EQ(run(store_->getDecryptedPasswordWithBadge("gail", "04A1B2C3D4")), "Pw-for-gail");
  EXPECT_TRUE(printed("LoginHistoryStore: Password decrypted with badge successfully for gail"));
  EXPECT_EQ(run(store_->getDecryptedPasswordWithBadge("gail", "04A1B2C3D5")), std::nullopt);
  EXPECT_TRUE(printed("Error decrypting password with badge"));
  EXPECT_EQ(run(store_->getDecryptedPasswordWithBadge("nobody", "04A1B2C3D4")), std::nullopt);
  EXPECT_TRUE(printed("LoginHistoryStore: No badge credentials found for nobody"));

  // With only a badge registration, the lookup by user name gives the badge record.
  const auto byName = run(store_->getStoredCredentialsByUsername("gail"));
  ASSERT_TRUE(byName);
  EXPECT_EQ(byName->at("isBadge"), "true");
  EXPECT_EQ(byName->at("encrypted"), "true");
  EXPECT_EQ(byName->at("username"), "gail");
  EXPECT_TRUE(printed("getStoredCredentialsByUsername: Badge credentials found for gail"));

  // Neither the UID nor the password reach a log line or a clear value.
  EXPECT_FALSE(leaked("04A1B2C3D4"));
  EXPECT_FALSE(leaked("Pw-for-gail"));
}

TEST_F(LoginHistory, BadgeLookupSkipsRecordsWithoutABadge) {
  run(store_->saveBadgeForUser(named("gail"), "CAFE", "pw", "org"));
  run(store_->saveCredentials(named("hank"), "pw", "org"));
  // A badge record that opens with the UID, under a person whose record has no badge.
  state_->values["user_badge_credentials_hank"] = *stored("user_badge_credentials_gail");
  run(store_->clearUserData("gail"));
  EXPECT_EQ(run(store_->findUserByBadgeUid("CAFE")), std::nullopt);
}

TEST_F(LoginHistory, ACredentialSaveAfterALoginUpdatesThatLoginsRecord) {
  run(store_->recordLogin(user("ann@example.com", "ann", "org")));
  // The PIN screen has the session's user, whose user name differs from its e-mail address.
  run(store_->saveEncryptedPassword(user("ann@example.com", "ann", std::nullopt), "pw", "1234", "org"));
  run(store_->savePatternData(user("ann@example.com", "ann", std::nullopt), "org"));
  ASSERT_EQ(usernames(), std::vector<std::string>{"ann@example.com"});
  const auto& ann = store_->loginHistory().peek()[0];
  EXPECT_TRUE(ann.hasPin && ann.hasPattern && ann.hasPassword);
  EXPECT_TRUE(stored("user_credentials_ann@example.com"));
  EXPECT_EQ(run(store_->getDecryptedPassword("ann@example.com", "1234")), "pw");

  // Without either identifier nothing is filed.
  run(store_->saveEncryptedPassword(user(std::nullopt, std::nullopt, "org"), "pw", "1234", "org"));
  EXPECT_EQ(store_->loginHistory().peek().size(), 1u);
  EXPECT_TRUE(printed("Error saving encrypted password"));
}

TEST_F(LoginHistory, UnawaitedChangesLeaveTheStoredListEqualToTheLastOne) {
  run(store_->initialize());
  std::vector<base::async::Task<void>> changes;
  for (int i = 0; i < 20; ++i) {
    const std::string id = "u" + std::to_string(i % 13) + "@example.com";
    if (i % 3 == 0)
      changes.push_back(store_->saveCredentials(named(id), "pw", "org" + std::to_string(i)));
    else
      changes.push_back(store_->recordLogin(user(id, std::nullopt, "org" + std::to_string(i))));
  }
  for (auto& change : changes) run(std::move(change));
  Json expected = Json::array();
  for (const auto& record : store_->loginHistory().peek()) expected.push_back(record.toJson());
  EXPECT_EQ(store_->loginHistory().peek().size(), 10u);
  EXPECT_EQ(storedHistory(), expected);
}

TEST_F(LoginHistory, CredentialsByUsernamePreferThePinOrPatternRecord) {
  state_->values["user_credentials_ivy"] = R"({"username": "ivy", "encrypted": true})";
  state_->values["user_badge_credentials_ivy"] = R"({"username": "ivy-badge", "encrypted": true})";
  state_->values["user_badge_credentials_jo"] = R"("text")";
  EXPECT_EQ(run(store_->getStoredCredentialsByUsername("ivy")),
            (Store::Credentials{{"username", "ivy"}, {"encrypted", "true"}}));
  EXPECT_EQ(run(store_->getStoredCredentialsByUsername("jo")), std::nullopt);
  EXPECT_TRUE(printed("getStoredCredentialsByUsername: No credentials found for jo"));
}

TEST_F(LoginHistory, StoredPinAndPatternAreOnlyRead) {
  state_->values["user_pin_kim"] = "7391";
  state_->values["user_pattern_kim"] = "2-5-8";
  state_->values["user_pattern_lee"] = "2-x-8";
  EXPECT_EQ(run(store_->getStoredPin("kim", "org-k")), "7391");
  EXPECT_TRUE(printed("LoginHistoryStore: Reading PIN for kim@org-k with key: user_pin_kim"));
  EXPECT_FALSE(printed("7391"));
  EXPECT_EQ(run(store_->getStoredPin("lee", "org")), std::nullopt);
  EXPECT_TRUE(printed("LoginHistoryStore: No PIN found"));

  EXPECT_EQ(run(store_->getStoredPattern("kim")), (std::vector<int>{2, 5, 8}));
  EXPECT_EQ(run(store_->getStoredPattern("nobody")), std::nullopt);
  EXPECT_EQ(run(store_->getStoredPattern("lee")), std::nullopt);
  EXPECT_TRUE(printed("Error retrieving pattern"));
}

TEST_F(LoginHistory, RecentLoginsGiveTheNewestLoginAndFollowChanges) {
  EXPECT_TRUE(run(store_->getRecentLogins()).empty());
  for (const char* name : {"a@x", "b@x", "c@x"}) {
    clock_.advance(1min);
    run(store_->recordLogin(user(name, std::nullopt, "org")));
  }
  clock_.advance(1min);
  run(store_->recordLogin(user("b@x", std::nullopt, "org")));
  auto recent = run(store_->getRecentLogins());
  ASSERT_EQ(recent.size(), 1u);
  EXPECT_EQ(recent[0].username, "b@x");
  EXPECT_EQ(store_->sortedLoginHistory()[1].username, "c@x");

  // A change of the list refreshes the cached answer at once.
  clock_.advance(1min);
  run(store_->saveCredentials(named("z@x"), "pw", "org"));  // created now: the newest login
  EXPECT_EQ(run(store_->getRecentLogins())[0].username, "z@x");
}

TEST_F(LoginHistory, ForgettingOnePersonKeepsTheirOrganization) {
  run(store_->saveUserOrganization("mia@example.com", "org-m"));
  run(store_->saveBadgeForUser(named("mia@example.com"), "B1", "pw", "org-m"));
  run(store_->saveEncryptedPassword(named("mia@example.com"), "pw", "1234", "org-m"));
  run(store_->saveCredentials(named("ned@example.com"), "pw", "org-n"));
  state_->values["user_pin_mia@example.com"] = "1234";
  state_->values["user_pattern_mia@example.com"] = "1-2";

  run(store_->clearUserData("mia@example.com"));
  EXPECT_EQ(usernames(), (std::vector<std::string>{"ned@example.com"}));
  for (const char* prefix :
       {"user_credentials_", "user_pattern_", "user_pin_", "user_badge_", "user_badge_credentials_"})
    EXPECT_EQ(stored(std::string(prefix) + "mia@example.com"), std::nullopt) << prefix;
  EXPECT_EQ(storedHistory().size(), 1u);
  EXPECT_EQ(run(store_->getUserOrganization("mia@example.com")), "org-m");
  EXPECT_TRUE(printed("LoginHistoryStore: Organization found: org-m"));
  EXPECT_EQ(run(store_->getUserOrganization("ned@example.com")), std::nullopt);
  EXPECT_TRUE(printed("LoginHistoryStore: No organization found for user"));
}

TEST_F(LoginHistory, ForgettingEverybodyDeletesEveryKeyAndTheList) {
  int notified = 0;
  const auto id = store_->addListener([&] { ++notified; });
  run(store_->saveUserOrganization("o@x", "org"));
  run(store_->saveBadgeForUser(named("o@x"), "B1", "pw", "org"));
  run(store_->recordLogin(user("p@x", std::nullopt, "org")));
  EXPECT_EQ(notified, 2);

  run(store_->clearAllHistory());
  EXPECT_EQ(notified, 3);
  EXPECT_TRUE(store_->loginHistory().peek().empty());
  EXPECT_EQ(state_->values, (std::map<std::string, std::string>{{"user_organization_o@x", "org"}}));

  store_->removeListener(id);
  run(store_->recordLogin(user("q@x", std::nullopt, "org")));
  EXPECT_EQ(notified, 3);
}

TEST_F(LoginHistory, StorageFailuresAreLoggedAndNeverThrown) {
  state_->failingWrites = {"login_history", "user_credentials_r", "user_badge_credentials_s", "user_organization_t"};
  run(store_->recordLogin(user("r", std::nullopt, "org")));
  EXPECT_TRUE(printed("Error saving login history"));
  EXPECT_EQ(usernames(), (std::vector<std::string>{"r"}));  // kept in memory

  run(store_->saveEncryptedPassword(named("r"), "pw", "1", "org"));
  EXPECT_TRUE(printed("Error saving encrypted password"));
  EXPECT_FALSE(store_->loginHistory().peek()[0].hasPin);
  run(store_->saveBadgeForUser(named("s"), "B", "pw", "org"));
  EXPECT_TRUE(printed("Error saving badge for user"));
  run(store_->saveUserOrganization("t", "org"));
  EXPECT_TRUE(printed("LoginHistoryStore: Error saving user organization: "));

  state_->failingReads = {"user_pin_r", "user_organization_t", "user_credentials_r"};
  EXPECT_EQ(run(store_->getStoredPin("r", "org")), std::nullopt);
  EXPECT_TRUE(printed("Error retrieving pin"));
  EXPECT_EQ(run(store_->getUserOrganization("t")), std::nullopt);
  EXPECT_TRUE(printed("Error retrieving user organization"));
  EXPECT_EQ(run(store_->getStoredCredentials("r")), std::nullopt);
  EXPECT_TRUE(printed("Error retrieving credentials"));
}

}  // namespace
