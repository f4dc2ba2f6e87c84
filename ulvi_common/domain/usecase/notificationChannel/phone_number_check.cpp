#include "ulvi_common/domain/usecase/notificationChannel/phone_number_check.h"

#include <dlfcn.h>

#include "ulvi_common/domain/usecase/notificationChannel/phone_numbers/phone_number_reading.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::usecase {

namespace {

constexpr const char* kLibrary = "libtevra_phone_numbers.so";

// libphonenumber, protobuf and abseil are loaded with the first number checked, not with the program: a kiosk
// never checks one. Found through the run path of the object that calls dlopen (the application library's
// "$ORIGIN", a test program's build folder); never unloaded.
TevraPhoneNumberReadFunction readFunction() {
  static const TevraPhoneNumberReadFunction read = [] {
    void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    void* symbol = library ? dlsym(library, kTevraPhoneNumberReadSymbol) : nullptr;
    if (!symbol) {
      const char* why = dlerror();
      Logger::instance().alwaysError(std::string("Phone numbers cannot be checked: ") + (why ? why : kLibrary));
    }
    return reinterpret_cast<TevraPhoneNumberReadFunction>(symbol);
  }();
  return read;
}

// None when the library is missing or failed.
std::optional<TevraPhoneNumberReading> read(std::string_view number, const char* region) {
  const auto function = readFunction();
  TevraPhoneNumberReading reading{};
  if (!function || !function(number.data(), number.size(), region, &reading)) return std::nullopt;
  return reading;
}

std::optional<TevraPhoneNumberReading> validFor(std::string_view number, std::string_view regionCode) {
  auto reading = read(number, std::string(regionCode).c_str());
  if (!reading || reading->error || !reading->validForRegion) return std::nullopt;
  return reading;
}

}  // namespace

bool isValidInternationalNumber(std::string_view number) {
  // "ZZ": no default country, the number's own prefix names it.
  const auto reading = read(number, "ZZ");
  if (!reading) throw PhoneNumberParseError("phone numbers cannot be checked");
  if (reading->error) throw PhoneNumberParseError(reading->error);
  return reading->valid;
}

std::optional<std::string> regionOfNumber(std::string_view number) {
  const auto reading = read(number, "ZZ");
  if (!reading || reading->error || reading->region[0] == '\0') return std::nullopt;
  return std::string(reading->region);
}

std::optional<std::string> phoneNumberError(std::string_view number, std::string_view regionCode) {
  if (validFor(number, regionCode)) return std::nullopt;
  return std::string(kInvalidPhoneNumberKey);
}

std::optional<std::string> e164PhoneNumber(std::string_view number, std::string_view regionCode) {
  const auto reading = validFor(number, regionCode);
  if (!reading) return std::nullopt;
  return std::string(reading->e164);
}

std::optional<DialledNumber> dialledNumber(std::string_view typed, std::string_view regionCode) {
  // Digits, "+" first, and what people put between groups; anything else is no number to dial.
  for (std::size_t i = 0; i < typed.size(); ++i) {
    const char c = typed[i];
    const bool separator = c == ' ' || c == '.' || c == '-' || c == '/' || c == '(' || c == ')';
    if (!(c >= '0' && c <= '9') && !separator && !(c == '+' && i == typed.find_first_not_of(' '))) {
      return std::nullopt;
    }
  }
  if (regionCode.size() != 2) return std::nullopt;
  const auto reading = read(typed, std::string(regionCode).c_str());
  if (!reading || reading->error || !reading->possible || !reading->valid || !reading->callingCodeOfRegion) {
    return std::nullopt;
  }
  return DialledNumber{reading->e164, reading->international};
}

}  // namespace ulvi::usecase
