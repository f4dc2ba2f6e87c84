/*
 * Turns a field type into at most two checks and runs them in order: presence first, then format
 * or length. Each check is a plain function with the same signature, so the choice comes down to
 * one function pointer. Through validateField the last verdict the callback hears agrees with the
 * returned result, since a check reports before it returns and an error ends the run.
 */
#include "tevra/presentation/features/admin/user/model/field_validation.h"

#include "ulvi_common/utils/email_address.h"

namespace tevra::admin::user {
namespace {

using Check = std::optional<std::string> (*)(const std::optional<std::string>&, const std::function<void(bool)>&);

// Calling an empty std::function throws, and validateField's default argument is an empty one, so
// it is tested here for all the checks.
void report(const std::function<void(bool)>& onValidity, bool valid) {
  if (onValidity) onValidity(valid);
}

std::optional<std::string> requiredCheck(const std::optional<std::string>& text, const std::function<void(bool)>& on) {
  const bool valid = text && !text->empty();
  report(on, valid);
  if (!valid) return "auth.login.error.field_required";
  return std::nullopt;
}

std::optional<std::string> emailFormatCheck(const std::optional<std::string>& text,
                                            const std::function<void(bool)>& on) {
  const bool valid = text && ulvi::isValidEmailAddress(*text);
  report(on, valid);
  if (!valid) return "auth.login.error.field_valid_email";
  return std::nullopt;
}

// Length is settled before format, so "ab" gives the too-short key although it is no address
// either. Texts of 3 to 50 units go on to emailFormatCheck, which then makes the only report of
// this step.
std::optional<std::string> emailLengthCheck(const std::optional<std::string>& text,
                                            const std::function<void(bool)>& on) {
  const std::size_t length = text ? utf16Length(*text) : 0;
  if (length < kEmailMinLength) {
    report(on, false);
    return "tevra.email_too_short_error";
  }
  if (length > kEmailMaxLength) {
    report(on, false);
    return "tevra.email_too_long_error";
  }
  return emailFormatCheck(text, on);
}

std::optional<std::string> passwordLengthCheck(const std::optional<std::string>& text,
                                               const std::function<void(bool)>& on) {
  // Reached through validateField, the text is present, because requiredCheck has already ended
  // the run for an absent one.
  if (!text) {
    report(on, false);
    return std::nullopt;
  }
  const std::size_t length = utf16Length(*text);
  if (length < kPasswordMinLength) {
    report(on, false);
    return "tevra.password_too_short_error";
  }
  if (length > kPasswordMaxLength) {
    report(on, false);
    return "tevra.password_too_long_error";
  }
  report(on, true);
  return std::nullopt;
}

}  // namespace

std::optional<std::string> validateField(FieldValidationType type, const std::optional<std::string>& text,
                                         const std::function<void(bool)>& onValidity) {
  // Stays null for `required`, whose whole run is the presence check.
  Check second = nullptr;
  switch (type) {
    case FieldValidationType::none:
      return std::nullopt;
    case FieldValidationType::required:
      break;
    case FieldValidationType::email:
      second = emailFormatCheck;
      break;
    case FieldValidationType::emailWithLength:
      second = emailLengthCheck;
      break;
    case FieldValidationType::passwordWithBackendValidation:
      second = passwordLengthCheck;
      break;
  }
  // The password "abcd" is reported true here, as it is not empty, and then false by the length
  // check; an owner that stores each verdict ends with the last one.
  if (auto error = requiredCheck(text, onValidity)) return error;
  return second ? second(text, onValidity) : std::nullopt;
}

std::size_t utf16Length(std::string_view utf8) {
  // "é" is two bytes, of which the second is skipped, so it counts 1; an emoji of four bytes
  // counts 2.
  std::size_t units = 0;
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte
    units += byte >= 0xF0 ? 2 : 1;        // four-byte sequences are surrogate pairs
  }
  return units;
}

}  // namespace tevra::admin::user
