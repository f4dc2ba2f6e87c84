/*
 * Checks the validation rules behind the password and login forms: which message key each input
 * gives and whether the field is marked valid. A validate call returns its verdict and also leaves
 * an error and a flag in the store, so most tests compare all three. Tables of cases run against a
 * fresh store each, while the tests on clearing, notification and setters reuse one store to see
 * how its state changes. The errors are translation keys, which the first test ties to the English
 * texts.
 */
#include "ulvi_common/domain/store/login/fields_validator_store.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "base/rx/reaction.h"
#include "tests/ulvi_common/core/core_test_support.h"

namespace ulvi {
namespace {

using Store = FieldsValidatorStore;
using Error = Store::Error;

// Error is an optional string, and a string_view does not convert to it implicitly, so the case
// tables need this explicit copy.
std::string key(std::string_view k) { return std::string(k); }

// The screens show tr(error); in English that must be the rules' own messages, word for word.
TEST(FieldsValidatorStoreTest, EnglishTextsAreTheRulesMessages) {
  // Reads the language file from the source tree, so a text edited there without its rule is
  // caught here.
  std::ifstream in(tevra::test::sourceRoot() / "ulvi_common" / "assets" / "lang" / "en.json");
  std::stringstream text;
  text << in.rdbuf();
  const auto en = base::json::parseJsonLenient(text.str());
  const std::vector<std::pair<std::string_view, std::string>> expected{
      {Store::kPasswordEmpty, "Password cannot be empty"},
      {Store::kPasswordTooShort, "Password must be at least 6 characters long"},
      {Store::kNewPasswordEmpty, "New password cannot be empty"},
      {Store::kConfirmPasswordEmpty, "Confirm password cannot be empty"},
      {Store::kPasswordsDoNotMatch, "Passwords do not match"},
  };
  // A key missing from the file falls back to an empty string and fails the comparison; the key is
  // printed to show which one.
  for (const auto& [k, message] : expected) EXPECT_EQ(en.value(std::string(k), std::string()), message) << k;
}

TEST(FieldsValidatorStoreTest, StartsValidWithoutErrors) {
  Store store;
  // An absent error prints as the word null. The confirmation error comes before the new
  // password's, the reverse of the order of the flags above them.
  EXPECT_EQ(store.toString(),
            "isEmailValid: true,\nisPasswordValid: true,\nisNewPasswordValid: true,\nisConfirmPasswordValid: true,\n"
            "passwordError: null,\nconfirmPasswordError: null,\nnewPasswordError: null");
}

// At least six UTF-16 units are needed, not bytes or characters. Five é take 10 bytes but 5 units
// and fail; three key symbols take 12 bytes and are only 3 characters, yet count as 6 units and
// pass.
TEST(FieldsValidatorStoreTest, PasswordRules) {
  struct Case {
    std::string password;
    Error error;
  };
  const std::vector<Case> cases{
      {"", key(Store::kPasswordEmpty)},
      {"12345", key(Store::kPasswordTooShort)},
      {"123456", std::nullopt},
      {"     ", key(Store::kPasswordTooShort)},  // blanks are not trimmed, and five of them are too few
      {"      ", std::nullopt},
      {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", key(Store::kPasswordTooShort)},  // five é: 10 bytes, 5 units
      {"\xF0\x9F\x94\x91\xF0\x9F\x94\x91\xF0\x9F\x94\x91", std::nullopt},           // three keys: 6 units
  };
  for (const auto& c : cases) {
    Store store;
    // The return value, the error and the flag must tell the same story, as callers may look at
    // any one of them.
    EXPECT_EQ(store.validatePassword(c.password), !c.error) << c.password;
    EXPECT_EQ(store.passwordError(), c.error) << c.password;
    EXPECT_EQ(store.isPasswordValid(), !c.error) << c.password;
  }
}

// Uses one store for both calls: the error left by "abc", three characters long, must not outlive
// the valid "abcdef".
TEST(FieldsValidatorStoreTest, AValidPasswordClearsTheEarlierError) {
  Store store;
  store.validatePassword("abc");
  EXPECT_FALSE(store.isPasswordValid());
  EXPECT_TRUE(store.validatePassword("abcdef"));
  EXPECT_EQ(store.passwordError(), std::nullopt);
  EXPECT_TRUE(store.isPasswordValid());
}

// The six-unit minimum does not apply here: "x" passes as a new password, though
// validatePassword() would reject it as too short.
TEST(FieldsValidatorStoreTest, NewPasswordOnlyNeedsOneCharacter) {
  Store store;
  EXPECT_FALSE(store.validateNewPassword(""));
  EXPECT_EQ(store.newPasswordError(), key(Store::kNewPasswordEmpty));
  EXPECT_FALSE(store.isNewPasswordValid());
  EXPECT_TRUE(store.validateNewPassword("x"));
  EXPECT_EQ(store.newPasswordError(), std::nullopt);
  EXPECT_TRUE(store.isNewPasswordValid());
}

// The comparison is exact, so a capital S or a trailing space is a mismatch. Both texts are passed
// in, and the new password itself is not judged: an empty one against "x" reports the mismatch,
// not a missing new password.
TEST(FieldsValidatorStoreTest, ConfirmationRules) {
  struct Case {
    std::string newPassword, confirmation;
    Error error;
  };
  const std::vector<Case> cases{
      {"", "", key(Store::kConfirmPasswordEmpty)},  // the empty error wins even though both are equal
      {"secret1", "", key(Store::kConfirmPasswordEmpty)},
      {"secret1", "Secret1", key(Store::kPasswordsDoNotMatch)},
      {"secret1", "secret1 ", key(Store::kPasswordsDoNotMatch)},
      {"", "x", key(Store::kPasswordsDoNotMatch)},
      {"secret1", "secret1", std::nullopt},
  };
  for (const auto& c : cases) {
    Store store;
    EXPECT_EQ(store.validateConfirmPassword(c.newPassword, c.confirmation), !c.error) << c.confirmation;
    EXPECT_EQ(store.confirmPasswordError(), c.error) << c.confirmation;
    EXPECT_EQ(store.isConfirmPasswordValid(), !c.error) << c.confirmation;
  }
}

TEST(FieldsValidatorStoreTest, AValidationNotifiesOnceWithErrorAndValidityTogether) {
  Store store;
  std::vector<std::string> seen;
  // The reaction runs once when it is created, which gives the first "null/valid", and again after
  // each change. Writing the error and the flag in two separate steps would add a mixed entry,
  // such as an error beside "valid", so three entries for two validations prove that both change
  // together.
  auto dispose = base::rx::autorun([&] {
    seen.push_back(store.passwordError().value_or("null") + "/" + (store.isPasswordValid() ? "valid" : "invalid"));
  });
  store.validatePassword("");
  store.validatePassword("long enough");
  EXPECT_EQ(seen, (std::vector<std::string>{"null/valid", key(Store::kPasswordEmpty) + "/invalid", "null/valid"}));
}

// The flags are independent of each other and of the messages: after setting several to false, all
// three errors still print as null.
TEST(FieldsValidatorStoreTest, SettersChangeOnlyTheirField) {
  Store store;
  store.setEmailValid(false);
  store.setConfirmPasswordValid(false);
  EXPECT_FALSE(store.isEmailValid());
  EXPECT_TRUE(store.isPasswordValid());
  EXPECT_TRUE(store.isNewPasswordValid());
  EXPECT_FALSE(store.isConfirmPasswordValid());
  store.setPasswordValid(false);
  store.setNewPasswordValid(false);
  store.setEmailValid(true);
  // Email went to false and back to true, while the confirmation flag keeps the false set at the
  // start.
  EXPECT_EQ(store.toString(),
            "isEmailValid: true,\nisPasswordValid: false,\nisNewPasswordValid: false,\nisConfirmPasswordValid: "
            "false,\npasswordError: null,\nconfirmPasswordError: null,\nnewPasswordError: null");
}

// The login forms' field rules: the first failing rule's message, and the validity that drives the error mark.
TEST(FieldsValidatorStoreTest, LoginFieldRulesGiveTheFirstMessageAndTheReportedValidity) {
  // Message and validity are separate columns because they can disagree, as they do for input made
  // only of blanks.
  struct Case {
    const char* value;
    bool email;  // else the password field
    Error message;
    bool valid;
  };
  // Six spaces in the password field are long enough but still count as missing, so the required
  // message appears while the flag stays true; validatePassword() accepts the same six spaces
  // without an error. An address is not trimmed, so a space on either side makes it invalid, and
  // "nurse@home" fails for want of a dot in the domain. Capitals are accepted.
  const std::vector<Case> cases{
      {"", true, key(Store::kFieldRequired), false},
      {"   ", true, key(Store::kFieldRequired), true},  // counts as filled: message, but no error mark
      {"nurse.home.test", true, key(Store::kFieldValidEmail), false},
      {"nurse@home.test ", true, key(Store::kFieldValidEmail), false},
      {" nurse@home.test", true, key(Store::kFieldValidEmail), false},
      {"Nurse@Home.Test", true, std::nullopt, true},
      {"nurse@home", true, key(Store::kFieldValidEmail), false},
      {"", false, key(Store::kFieldRequired), false},
      {"      ", false, key(Store::kFieldRequired), true},
      {"12345", false, key(Store::kFieldPasswordMinLength), false},
      {"  1234", false, std::nullopt, true},  // spaces count as typed
      {"123456", false, std::nullopt, true},
  };
  for (const auto& c : cases) {
    // The quotes make leading, trailing and all-blank values readable in a failure report.
    SCOPED_TRACE(std::string(c.email ? "email " : "password ") + "'" + c.value + "'");
    Store store;
    if (c.email) {
      EXPECT_EQ(store.validateEmailField(c.value), c.message);
      EXPECT_EQ(store.isEmailValid(), c.valid);
    } else {
      EXPECT_EQ(store.validateLoginPasswordField(c.value), c.message);
      EXPECT_EQ(store.isPasswordValid(), c.valid);
    }
  }
}

}  // namespace
}  // namespace ulvi
