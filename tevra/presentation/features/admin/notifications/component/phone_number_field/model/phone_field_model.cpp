#include "tevra/presentation/features/admin/notifications/component/phone_number_field/model/phone_field_model.h"

#include <utility>

#include "tevra/presentation/features/admin/notifications/component/phone_number_field/model/countries.h"
#include "tevra/presentation/features/admin/user/model/field_validation.h"
#include "ulvi_common/domain/usecase/notificationChannel/phone_number_check.h"

namespace tevra::admin::notifications {

bool isValidPhoneNumber(const std::string& completeNumber) {
  try {
    return ulvi::usecase::isValidInternationalNumber(completeNumber);
  } catch (const std::exception&) {
    return false;
  }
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
                                 PhoneFieldCallbacks callbacks, PhoneValidator validator,
                                 std::string_view localeCountry)
    : callbacks_(std::move(callbacks)),
      validator_(std::move(validator)),
      initialCountryCode_(std::move(initialCountryCode)),
      initialPhoneNumber_(initialPhoneNumber) {
  selectedCountryCode_ = defaultCountry(localeCountry);
  parse(initialPhoneNumber);
  const Country* parsed = countryOfPrefix(initialPhoneNumber);
  if (!parsed || parsed->dialCode == dialCodeOf(initialCountryCode_)) selectedCountryCode_ = initialCountryCode_;
}

bool PhoneFieldModel::candidateValid(const std::string& national, const std::string& complete) const {
  if (user::utf16Length(national) < kMinNationalLength) return false;
  return validator_ && validator_(complete);
}

void PhoneFieldModel::parse(const std::string& number) {
  if (const Country* country = countryOfPrefix(number)) {
    selectedCountryCode_ = country->code;
    text_ = number.substr(1 + country->dialCode.size());
  } else {
    text_ = number;
  }
  if (onTextSet) onTextSet(text_);
  fullPhoneNumber_ = number;
  // The stored number's own validity, as a keystroke would judge it.
  isValid_ = !number.empty() && validator_ && validator_(number);
  report();
}

void PhoneFieldModel::report() {
  if (callbacks_.onValidationChanged) callbacks_.onValidationChanged(isValid_);
  if (callbacks_.onPhoneChanged) callbacks_.onPhoneChanged(fullPhoneNumber_);
}

void PhoneFieldModel::onUserEdited(const std::string& text) {
  text_ = text;
  fullPhoneNumber_ = "+" + dialCodeOf(selectedCountryCode_) + text_;
  isValid_ = candidateValid(text_, fullPhoneNumber_);
  report();
}

void PhoneFieldModel::onInputsChanged(const std::string& initialCountryCode, const std::string& initialPhoneNumber,
                                      bool hasFocus) {
  if (hasFocus) return;
  if (initialPhoneNumber != initialPhoneNumber_ && !initialPhoneNumber.empty()) {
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
}

std::string PhoneFieldModel::buttonCountryCode() const {
  for (const auto& country : favouriteCountries()) {
    if (country.code == selectedCountryCode_) return country.code;
  }
  return favouriteCountries().front().code;
}

}  // namespace tevra::admin::notifications
