#include "ulvi_common/domain/usecase/notificationChannel/phone_number_check.h"

#include <phonenumbers/phonenumberutil.h>

namespace ulvi::usecase {

namespace {

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;

const char* reason(PhoneNumberUtil::ErrorType error) {
  switch (error) {
    case PhoneNumberUtil::INVALID_COUNTRY_CODE_ERROR:
      return "invalid country code";
    case PhoneNumberUtil::NOT_A_NUMBER:
      return "not a number";
    case PhoneNumberUtil::TOO_SHORT_AFTER_IDD:
    case PhoneNumberUtil::TOO_SHORT_NSN:
      return "too short";
    case PhoneNumberUtil::TOO_LONG_NSN:
      return "too long";
    default:
      return "unreadable";
  }
}

std::optional<PhoneNumber> parsedFor(std::string_view number, std::string_view regionCode) {
  const PhoneNumberUtil& util = *PhoneNumberUtil::GetInstance();
  PhoneNumber parsed;
  if (util.Parse(std::string(number), std::string(regionCode), &parsed) != PhoneNumberUtil::NO_PARSING_ERROR)
    return std::nullopt;
  if (!util.IsValidNumberForRegion(parsed, std::string(regionCode))) return std::nullopt;
  return parsed;
}

}  // namespace

bool isValidInternationalNumber(std::string_view number) {
  const PhoneNumberUtil& util = *PhoneNumberUtil::GetInstance();
  PhoneNumber parsed;
  // "ZZ": no default country, the number's own prefix names it.
  const auto error = util.Parse(std::string(number), "ZZ", &parsed);
  if (error != PhoneNumberUtil::NO_PARSING_ERROR) throw PhoneNumberParseError(reason(error));
  return util.IsValidNumber(parsed);
}

std::optional<std::string> regionOfNumber(std::string_view number) {
  const PhoneNumberUtil& util = *PhoneNumberUtil::GetInstance();
  PhoneNumber parsed;
  if (util.Parse(std::string(number), "ZZ", &parsed) != PhoneNumberUtil::NO_PARSING_ERROR) return std::nullopt;
  std::string region;
  util.GetRegionCodeForNumber(parsed, &region);
  // "ZZ" is libphonenumber's unknown region.
  if (region.empty() || region == "ZZ") return std::nullopt;
  return region;
}

std::optional<std::string> phoneNumberError(std::string_view number, std::string_view regionCode) {
  if (parsedFor(number, regionCode)) return std::nullopt;
  return std::string(kInvalidPhoneNumberKey);
}

std::optional<std::string> e164PhoneNumber(std::string_view number, std::string_view regionCode) {
  auto parsed = parsedFor(number, regionCode);
  if (!parsed) return std::nullopt;
  std::string out;
  PhoneNumberUtil::GetInstance()->Format(*parsed, PhoneNumberUtil::E164, &out);
  return out;
}

}  // namespace ulvi::usecase
