#pragma once

// What the international phone field knows between keystrokes: the country whose dial code builds the
// complete number, the national number as typed, the complete number and its validity, and what it reports
// to its owner. The view only shows this and forwards edits, focus and picks.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tevra::admin::notifications {

// Whether a complete number ("+" and the dial code first) is valid; a number that does not parse is not.
using PhoneValidator = std::function<bool(const std::string&)>;
// libphonenumber's answer, false when it cannot parse.
bool isValidPhoneNumber(const std::string& completeNumber);

struct PhoneFieldCallbacks {
  std::function<void(const std::string&)> onCountryChanged;
  std::function<void(const std::string&)> onPhoneChanged;
  std::function<void(bool)> onValidationChanged;
};

class PhoneFieldModel {
 public:
  static constexpr std::size_t kMinNationalLength = 8;

  // Parses `initialPhoneNumber` and reports validity then number. The country is `initialCountryCode`,
  // unless the number's own prefix names a country of another dial code: that one is kept, so the next
  // keystroke does not rewrite the number's prefix (and nothing reports a country change meanwhile).
  // `localeCountry` is the platform locale's country part ("" for none).
  PhoneFieldModel(std::string initialCountryCode, const std::string& initialPhoneNumber, PhoneFieldCallbacks callbacks,
                  PhoneValidator validator = isValidPhoneNumber, std::string_view localeCountry = {});

  // The user typed: the national number is now `text`.
  void onUserEdited(const std::string& text);
  // The owner passed new inputs. Ignored while the field has the focus.
  void onInputsChanged(const std::string& initialCountryCode, const std::string& initialPhoneNumber, bool hasFocus);
  // A country picked in the picker: builds the next numbers; the national text stays.
  void onCountryPicked(const std::string& code);

  const std::string& selectedCountryCode() const { return selectedCountryCode_; }
  const std::string& text() const { return text_; }
  const std::string& fullPhoneNumber() const { return fullPhoneNumber_; }
  bool isValid() const { return isValid_; }
  // The red border, the error icon and "tevra.phone_number_invalid".
  bool showsInvalid() const { return !isValid_ && !fullPhoneNumber_.empty(); }
  // The country the picker's button shows first: the selected one when offered, else Belgium.
  std::string buttonCountryCode() const;
  // A change of text the model made itself (a parse), which the view puts into its entry.
  std::function<void(const std::string&)> onTextSet;

  // The old codes a locale may still carry, mapped to today's; "BE" when the result is no row's code.
  static std::string defaultCountry(std::string_view localeCountry);

 private:
  void parse(const std::string& number);
  bool candidateValid(const std::string& national, const std::string& complete) const;
  void report();

  PhoneFieldCallbacks callbacks_;
  PhoneValidator validator_;
  std::string selectedCountryCode_ = "BE";
  std::string initialCountryCode_;
  std::string initialPhoneNumber_;
  std::string text_;
  std::string fullPhoneNumber_;
  bool isValid_ = false;
};

}  // namespace tevra::admin::notifications
