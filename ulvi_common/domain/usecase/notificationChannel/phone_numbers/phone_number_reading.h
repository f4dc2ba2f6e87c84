#pragma once

// The one entry point of libtevra_phone_numbers.so, the library that holds libphonenumber (and with it
// protobuf and abseil, 2 MB of the program's resident memory when loaded). The phone-number checks load it on
// first use (phone_number_check.cpp), so a program that never checks a number never loads them. C linkage:
// the symbol is looked up by name.

#include <cstddef>

extern "C" {

struct TevraPhoneNumberReading {
  // Null when the text parsed, else the parser's reason ("too short", ...).
  const char* error;
  // A valid number of the country its own prefix (or else `region`) names.
  bool valid;
  // A valid number of `region` itself (never for "ZZ").
  bool validForRegion;
  // Of a length some number of its country may have.
  bool possible;
  // The number's country calling code is `region`'s (never for "ZZ"): a national number typed for that country,
  // or one whose own "+" prefix is that country's.
  bool callingCodeOfRegion;
  // The country the number belongs to (ISO 3166 two letters), empty when none or unknown.
  char region[4];
  // The number's E.164 form ("+32470123456").
  char e164[32];
  // As a person reads it before dialling ("+32 470 12 34 56").
  char international[48];
};

// Reads `number` (`length` bytes) as a number of `region` (two letters; "ZZ": none, the number names its
// own). Returns false only when `out` cannot be filled.
bool tevra_phone_number_read(const char* number, std::size_t length, const char* region, TevraPhoneNumberReading* out);
inline constexpr const char* kTevraPhoneNumberReadSymbol = "tevra_phone_number_read";
using TevraPhoneNumberReadFunction = bool (*)(const char*, std::size_t, const char*, TevraPhoneNumberReading*);
}
