/*
 * Checks form field validation through a table of inputs, comparing both the returned error key
 * and the sequence of verdicts passed to the callback. An empty or missing value yields a single
 * false; types with further checks first report true for being filled in, then a second verdict
 * for the rest. Lengths are counted in UTF-16 units, which a separate test pins down.
 */
#include "tevra/presentation/features/admin/user/model/field_validation.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tevra::admin::user {
namespace {

struct Case {
  FieldValidationType type;
  std::optional<std::string> text;
  std::optional<std::string> error;
  std::vector<bool> heard;  // every verdict the owner hears, in order
};

// Builds an address of exactly the given length: email(50) is 45 letters plus the five characters
// of the domain. The length must be at least 5, since the unsigned subtraction would wrap below
// that.
std::string email(std::size_t length) {
  const std::string domain = "@x.be";
  return std::string(length - domain.size(), 'a') + domain;
}

TEST(FieldValidation, EachTypeRunsItsChecksInOrderAndStopsAtTheFirstError) {
  using T = FieldValidationType;
  // Values sit on both sides of each limit: 3 to 50 for an email with length, 5 to 250 for a
  // password. "abc" passes the length check and fails on format, which shows the order of the two.
  const std::vector<Case> cases = {
      {T::email, "", "auth.login.error.field_required", {false}},
      {T::email, "ab", "auth.login.error.field_valid_email", {true, false}},
      {T::email, "a+b@x.photography", std::nullopt, {true, true}},
      {T::emailWithLength, std::nullopt, "auth.login.error.field_required", {false}},
      {T::emailWithLength, "ab", "tevra.email_too_short_error", {true, false}},
      {T::emailWithLength, "abc", "auth.login.error.field_valid_email", {true, false}},
      {T::emailWithLength, email(50), std::nullopt, {true, true}},
      {T::emailWithLength, email(51), "tevra.email_too_long_error", {true, false}},
      {T::passwordWithBackendValidation, "", "auth.login.error.field_required", {false}},
      {T::passwordWithBackendValidation, std::string(4, 'p'), "tevra.password_too_short_error", {true, false}},
      {T::passwordWithBackendValidation, std::string(5, 'p'), std::nullopt, {true, true}},
      {T::passwordWithBackendValidation, std::string(250, 'p'), std::nullopt, {true, true}},
      {T::passwordWithBackendValidation, std::string(251, 'p'), "tevra.password_too_long_error", {true, false}},
      {T::required, "", "auth.login.error.field_required", {false}},
      {T::required, "  ", std::nullopt, {true}},  // blanks are a name
      {T::none, "", std::nullopt, {}},
      {T::none, std::nullopt, std::nullopt, {}},
  };
  for (const auto& c : cases) {
    std::vector<bool> heard;
    const auto error = validateField(c.type, c.text, [&](bool valid) { heard.push_back(valid); });
    EXPECT_EQ(error, c.error) << static_cast<int>(c.type) << " " << c.text.value_or("<missing>");
    EXPECT_EQ(heard, c.heard) << static_cast<int>(c.type) << " " << c.text.value_or("<missing>");
  }
}

TEST(FieldValidation, LengthsCountUtf16Units) {
  EXPECT_EQ(utf16Length("abc"), 3u);
  EXPECT_EQ(utf16Length("\xC3\xA9t\xC3\xA9"), 3u);  // "été"
  // Four bytes and one code point, but two units.
  EXPECT_EQ(utf16Length("\xF0\x9F\x98\x80"), 2u);   // one emoji, a surrogate pair
  // Four characters of which one counts twice: long enough for a password.
  EXPECT_EQ(validateField(FieldValidationType::passwordWithBackendValidation, "abc\xF0\x9F\x98\x80"), std::nullopt);
}

}  // namespace
}  // namespace tevra::admin::user
