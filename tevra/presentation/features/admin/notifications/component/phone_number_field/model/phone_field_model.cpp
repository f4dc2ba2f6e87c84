#include "tevra/presentation/features/admin/notifications/component/phone_number_field/model/phone_field_model.h"

#include <utility>

#include "tevra/presentation/features/admin/notifications/component/phone_number_field/model/countries.h"
#include "tevra/presentation/features/admin/user/model/field_validation.h"
#include "ulvi_common/domain/usecase/notificationChannel/phone_number_check.h"

namespace tevra::admin::notifications {

std::optional<ulvi::usecase::DialledNumber> readPhoneNumber(const std::string& typed, const std::string& country) {
  return ulvi::usecase::dialledNumber(typed, country);
}

std::string PhoneFieldModel::defaultCountry(std::string_view localeCountry) {
  static constexpr std::pair<std::string_view, std::string_view> kOldCodes[] = {
      {"BU", "MM"}, {"DD", "DE"}, {"FX", "FR"}, {"TP", "TL"}, {"YD", "YE"}, {"ZR", "CD"}};
  std::string code(localeCountry);
  for (const auto& [old, now] : kOldCodes) {
    if (code == old) code = now;
  }
  return countryByCode(code) ? code : std::string("BE");
}

PhoneFieldModel::PhoneFieldModel(std::string initialCountryCode, const std::string& initialPhoneNumber,
                                 PhoneFieldCallbacks callbacks, PhoneReader reader, std::string_view localeCountry)
    : callbacks_(std::move(callbacks)),
      reader_(std::move(reader)),
      initialCountryCode_(std::move(initialCountryCode)),
      initialPhoneNumber_(initialPhoneNumber) {
  selectedCountryCode_ = defaultCountry(localeCountry);
  // The owner's country, unless the stored number's own prefix is another dial code: the number's country then,
  // so that it reads as the number it is and the next keystroke does not rewrite its prefix.
  const Country* prefixed = countryOfPrefix(initialPhoneNumber);
  selectedCountryCode_ =
      !prefixed || prefixed->dialCode == dialCodeOf(initialCountryCode_) ? initialCountryCode_ : prefixed->code;
  parse(initialPhoneNumber);
}

void PhoneFieldModel::parse(const std::string& number) {
  if (const Country* country = countryOfPrefix(number)) {
    if (country->dialCode != dialCodeOf(selectedCountryCode_)) selectedCountryCode_ = country->code;
    text_ = number.substr(1 + country->dialCode.size());
  } else {
    text_ = number;
  }
  if (onTextSet) onTextSet(text_);
  if (number.empty()) {
    fullPhoneNumber_.clear();
    dialledNumber_.clear();
    isValid_ = false;
  } else {
    // The stored number whole: its own prefix, when it has one, says more than the national digits alone.
    read(number);
  }
  report();
}

void PhoneFieldModel::read(const std::string& typed) {
  const auto dialled = reader_ && user::utf16Length(text_) >= kMinNationalLength
                           ? reader_(typed, selectedCountryCode_)
                           : std::optional<ulvi::usecase::DialledNumber>();
  isValid_ = dialled.has_value();
  if (dialled) {
    fullPhoneNumber_ = dialled->e164;
    dialledNumber_ = dialled->international;
  } else {
    fullPhoneNumber_ = typed.starts_with('+') ? typed : "+" + dialCodeOf(selectedCountryCode_) + typed;
    dialledNumber_.clear();
  }
}

void PhoneFieldModel::report() {
  if (callbacks_.onValidationChanged) callbacks_.onValidationChanged(isValid_);
  if (callbacks_.onPhoneChanged) callbacks_.onPhoneChanged(fullPhoneNumber_);
}

void PhoneFieldModel::onUserEdited(const std::string& text) {
  text_ = text;
  read(text_);
  report();
}

void PhoneFieldModel::onInputsChanged(const std::string& initialCountryCode, const std::string& initialPhoneNumber,
                                      bool hasFocus) {
  if (hasFocus) return;
  // The owner passing back what the field reported (the E.164 form of the typed text) changes nothing.
  if (initialPhoneNumber != initialPhoneNumber_ && !initialPhoneNumber.empty() &&
      initialPhoneNumber != fullPhoneNumber_) {
    if (text_.empty() || "+" + dialCodeOf(selectedCountryCode_) + text_ != initialPhoneNumber)
      parse(initialPhoneNumber);
  }
  initialPhoneNumber_ = initialPhoneNumber;
  if (initialCountryCode != initialCountryCode_) {
    initialCountryCode_ = initialCountryCode;
    selectedCountryCode_ = initialCountryCode;
  }
}

void PhoneFieldModel::onCountryPicked(const std::string& code) {
  selectedCountryCode_ = code;
  if (callbacks_.onCountryChanged) callbacks_.onCountryChanged(code);
  // The owner rewrote its number's prefix; the digits typed so far are read again as this country's.
  if (text_.empty()) return;
  read(text_);
  report();
}

std::string PhoneFieldModel::buttonCountryCode() const {
  for (const auto& country : favouriteCountries()) {
    if (country.code == selectedCountryCode_) return country.code;
  }
  return favouriteCountries().front().code;
}

}  // namespace tevra::admin::notifications
