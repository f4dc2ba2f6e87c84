/*
 * Parses one number with libphonenumber and flattens the outcome into a plain struct of flags and
 * fixed char arrays, so neither a C++ library type nor an exception crosses the C boundary. The
 * struct is zeroed first, then filled either with a parse error or with the flags and texts of the
 * parsed number.
 */
#include <phonenumbers/phonenumberutil.h>

#include <cstring>
#include <string>

#include "ulvi_common/domain/usecase/notificationChannel/phone_numbers/phone_number_reading.h"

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

// Cuts `from` to N - 1 bytes and always ends it with a zero: `region[4]` takes at most three
// characters. N comes from the array's type, so a field can change size without a change here.
template <std::size_t N>
void copyInto(char (&to)[N], const std::string& from) {
  const std::size_t n = from.size() < N ? from.size() : N - 1;
  std::memcpy(to, from.data(), n);
  to[n] = '\0';
}

}  // namespace

extern "C" __attribute__((visibility("default"))) bool tevra_phone_number_read(const char* number, std::size_t length,
                                                                               const char* region,
                                                                               TevraPhoneNumberReading* out) {
  if (!out || !region) return false;
  *out = TevraPhoneNumberReading{};
  try {
    const PhoneNumberUtil& util = *PhoneNumberUtil::GetInstance();
    const std::string regionCode(region);
    PhoneNumber parsed;
    // A null `number` is read as empty text whatever `length` says. A parse failure still returns
    // true, with the cause in `error` and the other fields left at zero.
    const auto error = util.Parse(std::string(number ? number : "", number ? length : 0), regionCode, &parsed);
    if (error != PhoneNumberUtil::NO_PARSING_ERROR) {
      out->error = reason(error);
      return true;
    }
    out->valid = util.IsValidNumber(parsed);
    out->validForRegion = util.IsValidNumberForRegion(parsed, regionCode);
    out->possible = util.IsPossibleNumber(parsed);
    // libphonenumber gives 0 as the calling code of a region it does not know, which no parsed
    // number has, so "ZZ" yields false.
    out->callingCodeOfRegion = util.GetCountryCodeForRegion(regionCode) == parsed.country_code();
    std::string text;
    util.GetRegionCodeForNumber(parsed, &text);
    // "ZZ" is libphonenumber's unknown region.
    copyInto(out->region, text == "ZZ" ? std::string() : text);
    text.clear();
    util.Format(parsed, PhoneNumberUtil::E164, &text);
    copyInto(out->e164, text);
    text.clear();
    util.Format(parsed, PhoneNumberUtil::INTERNATIONAL, &text);
    copyInto(out->international, text);
    return true;
  } catch (...) {
    // `out` may be partly filled here, so its fields mean nothing after false.
    return false;
  }
}
