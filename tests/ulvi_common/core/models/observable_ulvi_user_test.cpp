/*
 * Checks how a user model chooses among records stored under instance keys, and how its getters
 * read typed records and raw JSON alike. The wanted API comes from the current organization: core
 * once its data is ready to migrate, open otherwise. The choice tries the matching instance, then
 * a record whose apiSource tag names the wanted API, then the first entry, and with no record the
 * user's own fields or defaults are used. Further tests cover roles, their translated names and
 * tolerance for odd JSON values.
 */
#include "ulvi_common/core/models/observables/observable_ulvi_user.h"

#include <gtest/gtest.h>

#include "base/rx/reaction.h"
#include "tests/support/drive.h"
#include "tests/ulvi_common/core/core_test_support.h"
#include "ulvi_common/core/localization/karvo_localization_service.h"
#include "ulvi_common/core/localization/language_store.h"
#include "ulvi_common/core/models/observables/json_fields.h"
#include "ulvi_common/core/models/observables/observable_organization_records.h"
#include "user_model_fakes.h"

namespace ulvi::test {
namespace {

using base::json::Json;

struct ObservableUserTest : ::testing::Test, ModelWorld {
  // Members are built before this body runs, so user already exists when the service is registered
  // and cannot rely on this registration in its constructor.
  ObservableUserTest() {
    locator.registerSingleton<CurrentOrganizationInterface>(current);
    org->setOrganizationLabel("org");
    fleet->orgs.push_back(org);
    current->current.set(org);
  }
  // Only the logistic instance is switched, so core records meant to match by key must be stored
  // under kLogistic.
  void migrate(bool ready) { org->SourceDTO_ErpData().set(kLogistic, ulvicore::Organization{.readyToMigrate = ready}); }

  std::shared_ptr<FakeCurrentOrganization> current = std::make_shared<FakeCurrentOrganization>();
  std::shared_ptr<ObservableOrganization> org = std::make_shared<ObservableOrganization>();
  ObservableUlviUser user;
};

TEST_F(ObservableUserTest, BestRecordFollowsTheCurrentOrganizationsMigration) {
  user.updateSourceDTOUser(
      kOpen,
      openapi::User{.oid = "open-1", .email = "open@x", .role = openapi::UserRoleCode::value_2, .rights = {"r-open"}});
  user.updateSourceDTOUser(
      kLogistic,
      ulvicore::User{
          .email = "core@x", .role = ulvicore::UserRoleCode::value_4, .rights = {"r-core"}, .oid = "core-1"});
  std::vector<std::string> seen;
  // The "-" stands in for a missing email, so a moment without a usable record would show up as an
  // extra entry.
  auto watch = base::rx::autorun([&] { seen.push_back(user.email().value_or("-")); });
  // The organization has no data yet, which counts as not migrated, so the open record wins.
  EXPECT_EQ(user.apiInstanceUrl(), kOpen);
  EXPECT_EQ(user.role(), 2);
  EXPECT_TRUE(user.rights().empty());  // the open API record's rights are not read
  EXPECT_EQ(user.apiInstanceType(), ApiType::openAPI);

  migrate(true);
  EXPECT_EQ(user.apiInstanceUrl(), kLogistic);
  EXPECT_EQ(user.computedOid(), "core-1");
  EXPECT_EQ(user.role(), 4);
  EXPECT_EQ(user.rights(), std::vector<std::string>{"r-core"});
  EXPECT_EQ(user.apiInstance(), "ulvicore");

  migrate(false);
  current->current.set(nullptr);  // no current organization: the open API is wanted
  // Clearing the organization after migrate(false) leaves the choice on the open record, so it
  // must not add a fourth entry.
  EXPECT_EQ(seen, (std::vector<std::string>{"open@x", "core@x", "open@x"}));
}

// Neither "a" nor "b" is the serving instance's key, so matching by key finds nothing and the
// later steps of the choice are exercised.
TEST_F(ObservableUserTest, TaggedJsonIsTheFallbackThenTheFirstEntry) {
  migrate(true);
  user.updateSourceDTOUser("a", Json::parse(R"({"apiSource": "openapi", "email": "first"})"));
  user.updateSourceDTOUser("b", Json::parse(R"({"apiSource": "ulvicore", "email": "tagged"})"));
  // Core is wanted, so the tag "ulvicore" makes "b" win over the earlier entry "a".
  EXPECT_EQ(user.email(), "tagged");
  EXPECT_EQ(user.apiInstanceType(), ApiType::ulvicore);
  // With the tag changed to "other", no record claims the wanted API. The first entry is then
  // read, even though it is tagged for the open API.
  user.updateSourceDTOUser("b", Json::parse(R"({"apiSource": "other", "email": "second"})"));
  EXPECT_EQ(user.email(), "first");
  EXPECT_EQ(user.apiInstanceUrl(), "a");
}

TEST_F(ObservableUserTest, EmptyUserFallsBack) {
  user.setOid("own-oid");
  user.setId("own-id");
  user.setVersion(5);
  // The role shown defaults to 3, while the reported role stays empty, so callers can tell a
  // default from a role that a server really sent.
  EXPECT_EQ(user.role(), 3);
  EXPECT_EQ(user.reportedRole(), std::nullopt);
  EXPECT_EQ(user.getRoleStr(), "common.user.role.medical");
  EXPECT_EQ(user.computedOid(), "own-oid");
  EXPECT_EQ(user.computedId(), "own-id");
  EXPECT_EQ(user.currentVersion(), 5);
  EXPECT_EQ(user.apiInstance(), "unknown");
  EXPECT_EQ(user.email(), std::nullopt);
  EXPECT_FALSE(user.receiveWeeklyReport());
}

// Here a record exists but its role code has no number. It must behave like a missing role: 3 for
// display and nothing reported.
TEST_F(ObservableUserTest, RoleWithoutNumberShowsDoctorButIsNotReported) {
  user.updateSourceDTOUser(kOpen, openapi::User{.role = openapi::UserRoleCode::swaggerGeneratedUnknown});
  EXPECT_EQ(user.role(), 3);
  EXPECT_EQ(user.reportedRole(), std::nullopt);

  // The table covers both sides of the known numbers, such as 11 with a name and 12 without, plus
  // a negative one.
  struct Case {
    int role;
    const char* key;
  } cases[] = {{0, "common.user.role.kiosk"},          {1, "common.user.role.unknown"},
               {6, "common.user.role.unknown"},        {4, "common.user.role.admin"},
               {11, "common.user.role.medical_admin"}, {12, "common.user.role.unknown"},
               {-1, "common.user.role.unknown"}};
  for (const auto& c : cases) {
    // JSON is used because it can carry numbers that the typed role codes may not have.
    user.updateSourceDTOUser(kOpen, Json{{"role", c.role}});
    // An unknown number is reported unchanged, so 12 stays 12 and only its translation key falls
    // back to the unknown role.
    EXPECT_EQ(user.reportedRole(), c.role);
    EXPECT_EQ(user.getRoleStr(), c.key) << c.role;
  }
}

TEST_F(ObservableUserTest, RoleNameIsShownInTheInterfaceLanguage) {
  KarvoLocalizationService svc(
      {{"packages/ulvi_common/assets/lang", tevra::test::sourceRoot() / "ulvi_common" / "assets" / "lang"}});
  // Declared after svc, so it is destroyed first and the scoped use ends while the service still
  // exists.
  ScopedLocalizationService scoped(svc);
  // The French texts have to be loaded before any role name is read below.
  tevra::test::driveGlib(svc.loadTranslations("fr"));
  auto language = std::make_shared<LanguageStore>();
  locator.registerSingleton(language);
  language->setLocale("fr");

  user.updateSourceDTOUser(kOpen, Json{{"role", 2}});
  EXPECT_EQ(user.getRoleDisplayStr(), "Soignant");
  user.updateSourceDTOUser(kOpen, Json{{"role", 1}});
  EXPECT_EQ(user.getRoleDisplayStr(), "Rôle inconnu");
}

// Mixes good and odd values in one record to show which are converted, which are dropped and which
// raise an error.
TEST_F(ObservableUserTest, JsonRecordFields) {
  user.updateSourceDTOUser(kOpen, Json::parse(R"({"apiSource": "ulvicore", "oid": "o", "id": "i", "optLock": 7,
      "createdAt": "yesterday", "lastActionAt": "2026-01-02T03:04:05Z", "rights": ["a", 2],
      "extraOrganization": ["North", {"organizationLabel": "South"}, 3],
      "config": {"preferredLanguage": "nl", "receiveMonthlyReport": true}})"));
  EXPECT_EQ(user.computedOid(), "o");
  EXPECT_EQ(user.computedId(), "i");
  EXPECT_EQ(user.currentVersion(), 7);
  // A date that cannot be parsed gives nullopt instead of an error.
  EXPECT_EQ(user.createdAt(), std::nullopt);
  EXPECT_EQ(user.lastActionAt(), wire::parseDateTime("2026-01-02T03:04:05Z"));
  // The number 2 among the rights is kept as the text "2".
  EXPECT_EQ(user.rights(), (std::vector<std::string>{"a", "2"}));
  // An entry may be plain text or an object with a label; the bare number 3 is neither and is
  // dropped.
  EXPECT_EQ(user.extraOrganizations(), (std::vector<std::string>{"North", "South"}));
  EXPECT_EQ(user.preferredLanguage(), "nl");
  EXPECT_TRUE(user.receiveMonthlyReport());
  EXPECT_FALSE(user.receiveWeeklyReport());

  // This replaces the earlier record. Without an id, the computed id falls back to the oid, and
  // version 3 takes precedence over optLock 7, which counted before only because version was
  // absent.
  user.updateSourceDTOUser(kOpen, Json::parse(R"({"oid": "o", "version": 3, "optLock": 7, "email": 4})"));
  EXPECT_EQ(user.computedId(), "o");
  EXPECT_EQ(user.currentVersion(), 3);
  // Unlike a bad date, an email of the wrong JSON type throws when it is read, not when the record
  // is stored.
  EXPECT_THROW(user.email(), JsonFieldTypeError);
}

TEST_F(ObservableUserTest, CoreRecordWithoutConfig) {
  migrate(true);
  // The middle organization has no label, so it must be skipped rather than returned as an empty
  // name.
  user.updateSourceDTOUser(
      kLogistic, ulvicore::User{.extraOrganization = {{.organizationLabel = "East"}, {}, {.organizationLabel = "West"}},
                                .version = 9});
  EXPECT_FALSE(user.receiveWeeklyReport());
  EXPECT_EQ(user.preferredLanguage(), std::nullopt);
  EXPECT_EQ(user.extraOrganizations(), (std::vector<std::string>{"East", "West"}));
  EXPECT_EQ(user.currentVersion(), 9);
  // The first 10 characters are exactly "oid: null,", so an absent oid is printed as the word
  // null.
  EXPECT_EQ(user.toString().substr(0, 10), "oid: null,");
}

}  // namespace
}  // namespace ulvi::test
