/*
 * Checks how User is read from JSON and how it keeps a password. The fixture's read hands each
 * document to User::fromJson together with one in-memory secret store and the password manager
 * over it, so users read in the same test share what an earlier one stored. Wrong types are
 * expected to throw ReadError. Password calls and storage access go through drive with a manual
 * scheduler.
 */
#include "ulvi_common/domain/entity/user/user.h"

#include <gtest/gtest.h>

#include "base/async/manual_scheduler.h"
#include "base/json/json.h"
#include "tests/support/drive.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/user.h"
#include "ulvi_common/data/network/wire/read_error.h"
#include "ulvi_common/security/password_manager.h"
#include "ulvi_common/utils/key_value_secret_store.h"

namespace ulvi {
namespace {

using base::json::Json;

struct UserFixture : ::testing::Test {
  User read(const Json& j) { return User::fromJson(j, storage, passwords); }
  // Declared before passwords, whose initializer takes it: members are built in this order and
  // destroyed in reverse. GoogleTest builds a new fixture for each test, so no stored password
  // carries over.
  InMemoryKeyValueSecretStore storage;
  PasswordManager passwords{storage};
};

TEST_F(UserFixture, ReadsTheWrittenAuthenticationAnswer) {
  ulvicore::UserAuthenticateAnswer answer{
      .oid = "u1",
      .jwt = "token",
      .username = "nurse",
      .role = 2,
      .needNewPassword = false,
      .organizationLabel = "home",
      .extraOrganization = {{.organizationLabel = "other", .role = 4}, {.organizationLabel = "third"}},
      .firstName = "Ann",
      .lastName = "Lee",
      .rights = {"rs1", "rs2"}};
  // Goes through toJson and back, so a field name on which the writer and the reader disagree
  // would show below as a missing value.
  User u = read(answer.toJson());
  EXPECT_EQ(u.oid(), "u1");
  EXPECT_EQ(u.jwt(), "token");
  EXPECT_EQ(u.username(), "nurse");
  EXPECT_EQ(u.role(), 2);
  EXPECT_EQ(u.organizationLabel(), "home");
  EXPECT_EQ(u.firstName(), "Ann");
  EXPECT_EQ(u.lastName(), "Lee");
  EXPECT_EQ(u.rights(), (std::vector<std::string>{"rs1", "rs2"}));
  ASSERT_TRUE(u.extraOrganization());
  ASSERT_EQ(u.extraOrganization()->size(), 2u);
  EXPECT_EQ((*u.extraOrganization())[0].role, 4);
  // The second entry was written without a role and must come back with no value, not with 0.
  EXPECT_EQ((*u.extraOrganization())[1].role, std::nullopt);
  EXPECT_EQ(u.email(), std::nullopt);

  // A null list reads as no value, while the empty array on the next line reads as a list without
  // entries; the two must stay distinguishable.
  EXPECT_EQ(read(Json::parse(R"({"oid": "x", "rights": null})")).rights(), std::nullopt);
  EXPECT_EQ(read(Json::parse(R"({"rights": []})")).rights(), std::vector<std::string>{});
  EXPECT_TRUE(read(Json::parse(R"({"lastActionAt": "2024-03-01T10:00:00Z"})")).lastActionAt());
}

TEST_F(UserFixture, WrongTypesFailTheWholeReading) {
  // 2.0 and 2e0 equal 2 in value but are refused for an integer field. The bad role inside
  // extraOrganization shows that a fault in a nested entry fails the whole user too.
  for (const char* text : {R"({"role": 2.0})", R"({"role": 2e0})", R"({"role": "2"})", R"({"phone": 612})",
                           R"({"isCall": "yes"})", R"({"rights": ["a", 1]})", R"({"lastActionAt": "yesterday"})",
                           R"({"extraOrganization": [{"role": 1.5}]})", R"({"needNewPassword": 0})"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(read(Json::parse(text)), ulvi::wire::ReadError);
  }
}

TEST_F(UserFixture, PasswordIsKeptEncryptedAndRecoveredFromStorage) {
  base::async::ManualScheduler scheduler;
  User withOid = read(Json::parse(R"({"oid": "u1"})"));
  tevra::test::drive(scheduler, withOid.setPassword("s3cret"));
  auto stored = tevra::test::drive(scheduler, storage.read("user_password_u1"));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->find("s3cret"), std::string::npos);
  // A second object with the same oid has not been given the password, so the answer has to come
  // from storage.
  User again = read(Json::parse(R"({"oid": "u1"})"));
  EXPECT_EQ(tevra::test::drive(scheduler, again.getPassword()), "s3cret");
  // The same password again keeps what is stored; another one replaces it.
  const int writes = storage.writeCount();
  tevra::test::drive(scheduler, again.setPassword("s3cret"));
  EXPECT_EQ(storage.writeCount(), writes);
  EXPECT_EQ(storage.values().at("user_password_u1"), *stored);
  tevra::test::drive(scheduler, again.setPassword("other"));
  EXPECT_EQ(storage.writeCount(), writes + 1);
  EXPECT_EQ(tevra::test::drive(scheduler, read(Json::parse(R"({"oid": "u1"})")).getPassword()), "other");

  // Without an oid there is nothing to complete the storage key with, yet the same object must
  // still return its password.
  User memoryOnly = read(Json::parse(R"({})"));
  tevra::test::drive(scheduler, memoryOnly.setPassword("pin"));
  EXPECT_EQ(tevra::test::drive(scheduler, memoryOnly.getPassword()), "pin");

  // Text that the password manager did not write must give no password instead of an exception.
  tevra::test::drive(scheduler, storage.write("user_password_u2", "not encrypted"));
  User broken = read(Json::parse(R"({"oid": "u2"})"));
  EXPECT_EQ(tevra::test::drive(scheduler, broken.getPassword()), std::nullopt);
}

TEST_F(UserFixture, CredentialCheckKeepsOnlyTheSessionFields) {
  // email and rights are in the input on purpose: the checks below expect both to be dropped.
  User u = User::createUserFromData(Json::parse(
      R"({"jwt": "t", "oid": "u1", "username": "n", "organizationLabel": "home", "firstName": "Ann",
          "lastName": "Lee", "role": 4, "needNewPassword": true, "email": "a@b.c", "rights": ["rs"]})"));
  EXPECT_EQ(u.jwt(), "t");
  EXPECT_EQ(u.oid(), "u1");
  EXPECT_EQ(u.username(), "n");
  EXPECT_EQ(u.organizationLabel(), "home");
  EXPECT_EQ(u.firstName(), "Ann");
  EXPECT_EQ(u.lastName(), "Lee");
  EXPECT_EQ(u.role(), 4);
  EXPECT_EQ(u.email(), std::nullopt);
  EXPECT_EQ(u.rights(), std::nullopt);
  for (const char* text : {R"({"role": "admin"})", R"({"needNewPassword": "no"})", R"({"oid": 7})"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(User::createUserFromData(Json::parse(text)), ulvi::wire::ReadError);
  }
}

}  // namespace
}  // namespace ulvi
