#pragma once

// Shared by the ICU-backed .cpp files of base/i18n only; public headers stay free of ICU.

#include <fmt/format.h>
#include <unicode/errorcode.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/utypes.h>

#include <stdexcept>
#include <string>
#include <string_view>

namespace base::i18n::internal {

// An ICU locale from an ICU id ("fr_BE") or a BCP 47 tag ("fr-BE"); empty is ICU's default locale,
// something unreadable the root locale.
inline icu::Locale toIcuLocale(std::string_view name) {
  if (name.empty()) return icu::Locale::getDefault();
  if (name.find('-') != std::string_view::npos) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale tagged =
        icu::Locale::forLanguageTag(icu::StringPiece(name.data(), static_cast<int32_t>(name.size())), status);
    if (U_SUCCESS(status) && !tagged.isBogus()) return tagged;
  }
  icu::Locale named(std::string(name).c_str());
  if (named.isBogus()) return icu::Locale::getRoot();
  return named;
}

inline icu::UnicodeString toUnicode(std::string_view utf8) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
}

inline std::string toUtf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

// Throws std::invalid_argument (bad input) or std::runtime_error (anything else) when status is a failure.
inline void check(UErrorCode status, std::string_view what) {
  if (U_SUCCESS(status)) return;
  std::string message = fmt::format("{}: {}", what, u_errorName(status));
  switch (status) {
    case U_ILLEGAL_ARGUMENT_ERROR:
    case U_INVALID_FORMAT_ERROR:
    case U_PATTERN_SYNTAX_ERROR:
    case U_NUMBER_ARG_OUTOFBOUNDS_ERROR:
    case U_NUMBER_SKELETON_SYNTAX_ERROR:
      throw std::invalid_argument(message);
    default:
      throw std::runtime_error(message);
  }
}

// Cache keys: fields joined by a separator that appears in none of them.
inline std::string cacheKey(std::string_view a, std::string_view b, std::string_view c = {}) {
  std::string key;
  key.reserve(a.size() + b.size() + c.size() + 2);
  key.append(a).push_back('\x1f');
  key.append(b).push_back('\x1f');
  key.append(c);
  return key;
}

// Caches hold at most this many formatters; past it they start over (keys are expected to be few).
inline constexpr std::size_t kMaxCachedFormatters = 256;

}  // namespace base::i18n::internal
