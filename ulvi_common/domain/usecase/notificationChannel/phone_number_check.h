#pragma once

// Phone numbers of notification channels, checked with libphonenumber, which libtevra_phone_numbers.so holds
// and the first check loads (it pulls in protobuf and abseil; phone_numbers/phone_number_reading.h). Without
// that library every number reads as unparseable (logged once).

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ulvi::usecase {

// The number is no phone number at all (letters, too short, ...), with the parser's reason.
class PhoneNumberParseError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// The translation key the channel forms show for a number that is not valid.
inline constexpr std::string_view kInvalidPhoneNumberKey = "tevra.invalid_phone_number_error";

// An international number ("+" and the country's dial code first) that is a valid number of the country its
// prefix names. Throws PhoneNumberParseError when the text does not parse.
bool isValidInternationalNumber(std::string_view number);

// The country (ISO 3166 two letters, "CH") an international number belongs to; none when the text does not
// parse or names no single country.
std::optional<std::string> regionOfNumber(std::string_view number);

// For a form: none when `number` is a valid number of `regionCode` (ISO 3166 two letters, "BE"; a number
// with its own "+" prefix must belong to that country too), else kInvalidPhoneNumberKey. Never throws.
std::optional<std::string> phoneNumberError(std::string_view number, std::string_view regionCode);

// The E.164 form ("+32470123456") of a number valid for `regionCode`, else none.
std::optional<std::string> e164PhoneNumber(std::string_view number, std::string_view regionCode);

// A number as it will be stored and dialled.
struct DialledNumber {
  std::string e164;           // "+32470123456"
  std::string international;  // "+32 470 12 34 56"
};

// What a person typed for the country `regionCode` (ISO 3166 two letters): a national number, with or without
// its trunk prefix ("0470 12 34 56", "470 12 34 56"), or one with the "+" and that country's calling code.
// None unless it is a possible and valid number of that country's calling code; letters are refused (the parser
// would read them as a keypad's digits). Never throws.
std::optional<DialledNumber> dialledNumber(std::string_view typed, std::string_view regionCode);

}  // namespace ulvi::usecase
