#pragma once

// What the international phone field knows between keystrokes: the selected country, the national number as
// typed, the complete number and its validity, and what it reports to its owner. The typed text is read as a
// number of the selected country, so a national number with its trunk prefix ("0470 12 34 56") is the number
// "+32470123456" and not "+320470 12 34 56"; a valid number is reported in E.164, as the server dials it. The
// view only shows this and forwards edits, focus and picks.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ulvi_common/domain/usecase/notificationChannel/phone_number_check.h"

namespace tevra::admin::notifications {

// The number as it will be dialled ("+32470123456", "+32 470 12 34 56") of what a person typed (a national
// number, or "+" and the calling code) for a country (ISO 3166 two letters); none when it is no number of that
// country.
using PhoneReader =
    std::function<std::optional<ulvi::usecase::DialledNumber>(const std::string& typed, const std::string& country)>;
// libphonenumber's answer (ulvi::usecase::dialledNumber); none when it cannot parse.
std::optional<ulvi::usecase::DialledNumber> readPhoneNumber(const std::string& typed, const std::string& country);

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
                  PhoneReader reader = readPhoneNumber, std::string_view localeCountry = {});

  // The user typed: the national number is now `text`.
  void onUserEdited(const std::string& text);
  // The owner passed new inputs. Ignored while the field has the focus.
  void onInputsChanged(const std::string& initialCountryCode, const std::string& initialPhoneNumber, bool hasFocus);
  // A country picked in the picker: the national text stays and is read again as a number of that country.
  void onCountryPicked(const std::string& code);

  const std::string& selectedCountryCode() const { return selectedCountryCode_; }
  const std::string& text() const { return text_; }
  // E.164 when valid; else "+", the dial code and the text, as typed.
  const std::string& fullPhoneNumber() const { return fullPhoneNumber_; }
  bool isValid() const { return isValid_; }
  // The valid number as a person reads it before dialling ("+32 470 12 34 56"); empty while it is not valid.
  const std::string& dialledNumber() const { return dialledNumber_; }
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
  // Reads the text as a number of the selected country: the complete number, its validity and its dialled form.
  void read(const std::string& typed);
  void report();

  PhoneFieldCallbacks callbacks_;
  PhoneReader reader_;
  std::string selectedCountryCode_ = "BE";
  std::string initialCountryCode_;
  std::string initialPhoneNumber_;
  std::string text_;
  std::string fullPhoneNumber_;
  std::string dialledNumber_;
  bool isValid_ = false;
};

}  // namespace tevra::admin::notifications
