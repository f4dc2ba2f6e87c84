/*
 * Equality and hashing here form a pair: whatever jsonEquals calls equal, hashValue must hash
 * alike, so a change to one needs the matching change in the other. Both walk the value
 * recursively and share asInt64 and asUInt64 to bring numbers of different kinds to a common form.
 * Separately, toValidUtf8 repairs text byte by byte, and dumpJson measures nesting before it lets
 * the recursive writer run.
 */
#include "base/json/json.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>

namespace base::json {

namespace {

using value_t = Json::value_t;

// The exact int64 an integral double equals, if any.
std::optional<std::int64_t> asInt64(double d) {
  // The negated range test also rejects NaN, which fails every comparison. 2^63 itself is excluded
  // because it does not fit, and casting it would be undefined behaviour.
  if (!(d >= -0x1p63 && d < 0x1p63) || std::trunc(d) != d) return std::nullopt;
  return static_cast<std::int64_t>(d);
}

// The exact uint64 an integral non-negative double equals, if any.
std::optional<std::uint64_t> asUInt64(double d) {
  if (!(d >= 0.0 && d < 0x1p64) || std::trunc(d) != d) return std::nullopt;
  return static_cast<std::uint64_t>(d);
}

// The sign is tested first, as -1 cast to unsigned would equal 2^64-1.
bool intEqualsUInt(std::int64_t i, std::uint64_t u) { return i >= 0 && static_cast<std::uint64_t>(i) == u; }

// The double is converted to an integer, not the reverse, because integers above 2^53 lose digits
// as doubles: 9007199254740993 would round to 9007199254740992.0 and wrongly compare equal.
bool intEqualsDouble(std::int64_t i, double d) {
  auto v = asInt64(d);
  return v && *v == i;
}

bool uintEqualsDouble(std::uint64_t u, double d) {
  auto v = asUInt64(d);
  return v && *v == u;
}

// Both arguments must be numbers; a kind that is neither integer nor unsigned is read as a double.
bool numbersEqual(const Json& a, const Json& b) {
  const auto ta = a.type();
  const auto tb = b.type();
  if (ta == value_t::number_integer) {
    const auto i = a.get<std::int64_t>();
    if (tb == value_t::number_integer) return i == b.get<std::int64_t>();
    if (tb == value_t::number_unsigned) return intEqualsUInt(i, b.get<std::uint64_t>());
    return intEqualsDouble(i, b.get<double>());
  }
  if (ta == value_t::number_unsigned) {
    const auto u = a.get<std::uint64_t>();
    if (tb == value_t::number_integer) return intEqualsUInt(b.get<std::int64_t>(), u);
    if (tb == value_t::number_unsigned) return u == b.get<std::uint64_t>();
    return uintEqualsDouble(u, b.get<double>());
  }
  const auto d = a.get<double>();
  if (tb == value_t::number_integer) return intEqualsDouble(b.get<std::int64_t>(), d);
  if (tb == value_t::number_unsigned) return uintEqualsDouble(b.get<std::uint64_t>(), d);
  const auto e = b.get<double>();
  return d == e || (std::isnan(d) && std::isnan(e));
}

// splitmix64 finalizer: spreads bits so that sums and combinations of hashes stay well mixed.
std::uint64_t mix(std::uint64_t x) {
  // Without this offset zero would stay zero through the shifts and multiplications.
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

// Not symmetric in its arguments, so chaining it over array elements makes their order count.
std::uint64_t combine(std::uint64_t seed, std::uint64_t value) {
  return mix(seed ^ (value + 0x632be59bd9b4e019ULL + (seed << 6) + (seed >> 2)));
}

// Seeds that keep kinds apart, so that false, 0 and an empty array start from different values.
// kNumber covers whole numbers in 64-bit range, whatever their stored kind; kFloat covers the
// remaining doubles.
enum Tag : std::uint64_t { kNull = 1, kBool, kNumber, kFloat, kString, kArray, kObject, kBinary, kDiscarded };

std::uint64_t hashNumber(const Json& v) {
  switch (v.type()) {
    case value_t::number_integer:
      return combine(kNumber, static_cast<std::uint64_t>(v.get<std::int64_t>()));
    case value_t::number_unsigned:
      // Values that fit an int64 hash like the int64 they equal; larger ones hash their own bits.
      return combine(kNumber, v.get<std::uint64_t>());
    default: {
      const double d = v.get<double>();
      // The signed form is tried first, so 3.0 hashes like the integer 3 and -0.0 like 0; 2^63 as
      // a double falls through to the unsigned form.
      if (auto i = asInt64(d)) return combine(kNumber, static_cast<std::uint64_t>(*i));
      if (auto u = asUInt64(d)) return combine(kNumber, *u);
      // NaNs can differ in their bits yet jsonEquals treats them as equal, so they share one fixed
      // pattern.
      if (std::isnan(d)) return combine(kFloat, 0x7ff8000000000000ULL);
      std::uint64_t bits;
      std::memcpy(&bits, &d, sizeof bits);
      return combine(kFloat, bits);
    }
  }
}

std::uint64_t hashValue(const Json& v) {
  switch (v.type()) {
    case value_t::null:
      return mix(kNull);
    case value_t::boolean:
      return combine(kBool, v.get<bool>() ? 1 : 0);
    case value_t::number_integer:
    case value_t::number_unsigned:
    case value_t::number_float:
      return hashNumber(v);
    case value_t::string:
      return combine(kString, std::hash<std::string>{}(v.get_ref<const std::string&>()));
    case value_t::array: {
      std::uint64_t h = combine(kArray, v.size());
      for (const auto& e : v) h = combine(h, hashValue(e));
      return h;
    }
    case value_t::object: {
      // A sum of well-mixed member hashes does not depend on member order.
      std::uint64_t sum = 0;
      for (const auto& [key, value] : v.items()) {
        sum += mix(combine(std::hash<std::string>{}(key), hashValue(value)));
      }
      return combine(combine(kObject, v.size()), sum);
    }
    case value_t::binary: {
      const auto& bin = v.get_binary();
      // The shift by one separates subtype 0 from having no subtype.
      std::uint64_t h = combine(kBinary, bin.has_subtype() ? bin.subtype() + 1 : 0);
      const std::string_view bytes(reinterpret_cast<const char*>(bin.data()), bin.size());
      return combine(h, std::hash<std::string_view>{}(bytes));
    }
    case value_t::discarded:
      return mix(kDiscarded);
  }
  return 0;
}

bool isNumber(value_t t) {
  return t == value_t::number_integer || t == value_t::number_unsigned || t == value_t::number_float;
}

void appendReplacement(std::string& out) { out += "\xEF\xBF\xBD"; }

}  // namespace

bool jsonEquals(const Json& a, const Json& b) {
  const auto ta = a.type();
  const auto tb = b.type();
  // Numbers are settled before the type comparison below, which would otherwise part 1 from 1.0.
  if (isNumber(ta) || isNumber(tb)) return isNumber(ta) && isNumber(tb) && numbersEqual(a, b);
  if (ta != tb) return false;
  switch (ta) {
    case value_t::array: {
      if (a.size() != b.size()) return false;
      for (std::size_t i = 0; i < a.size(); ++i) {
        if (!jsonEquals(a[i], b[i])) return false;
      }
      return true;
    }
    case value_t::object: {
      // With equal sizes and unique keys, finding each key of a in b is enough. The lookup scans
      // the ordered object linearly, so large objects cost quadratic time.
      if (a.size() != b.size()) return false;
      for (const auto& [key, value] : a.items()) {
        auto it = b.find(key);
        if (it == b.end() || !jsonEquals(value, *it)) return false;
      }
      return true;
    }
    // Two discarded values count as equal, in line with their single fixed hash.
    case value_t::discarded:
      return true;
    default:
      return a == b;  // null, boolean, string, binary
  }
}

// Good within a running process only: std::hash promises no stable values between runs, so the
// result should not be stored.
std::size_t jsonHash(const Json& value) { return static_cast<std::size_t>(hashValue(value)); }

// Copies well-formed sequences and substitutes the others. For E2 82 41 the scan stops at 41 with
// k = 2, writes one U+FFFD, then reads 41 afresh as "A".
std::string toValidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char c = s[i];
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    // Length and the allowed range of the second byte (Unicode table 3-7); later bytes are 80..BF.
    std::size_t len = 0;
    // The narrowed ranges below reject overlong forms (after E0 and F0), surrogates (after ED) and
    // code points above U+10FFFF (after F4) at the second byte.
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
    } else if (c == 0xE0) {
      len = 3, lo = 0xA0;
    } else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) {
      len = 3;
    } else if (c == 0xED) {
      len = 3, hi = 0x9F;
    } else if (c == 0xF0) {
      len = 4, lo = 0x90;
    } else if (c >= 0xF1 && c <= 0xF3) {
      len = 4;
    } else if (c == 0xF4) {
      len = 4, hi = 0x8F;
    } else {
      appendReplacement(out);  // 80..C1, F5..FF never start a sequence
      ++i;
      continue;
    }
    std::size_t k = 1;
    // Also ends at the end of the text, so a truncated last sequence leaves k below len and is
    // replaced.
    for (; k < len && i + k < n; ++k) {
      const unsigned char b = s[i + k];
      const unsigned char bl = k == 1 ? lo : 0x80;
      const unsigned char bh = k == 1 ? hi : 0xBF;
      if (b < bl || b > bh) break;
    }
    if (k == len) {
      out.append(text.substr(i, len));
    } else {
      appendReplacement(out);  // the maximal ill-formed subpart s[i, i+k)
    }
    // k is at least 1, so the loop advances, and the byte that broke the sequence is not skipped.
    i += k;
  }
  return out;
}

namespace {

// Whether `value` nests more than `levels` arrays and objects. Recurses at most `levels` + 1 deep, whatever the
// value's depth: nlohmann's writer recurses once per level, so a value built deeper than the parse bound would
// take the stack with it.
bool nestsDeeperThan(const Json& value, int levels) {
  if (!value.is_structured()) return false;
  // A container met with no levels left is too deep even when empty: with levels = 1, [1] passes
  // and [[]] does not.
  if (levels == 0) return true;
  for (const auto& child : value)
    if (nestsDeeperThan(child, levels - 1)) return true;
  return false;
}

}  // namespace

std::string dumpJson(const Json& value, int indent) {
  // Must precede dump(), whose recursion has no bound of its own.
  if (nestsDeeperThan(value, kMaxJsonDepth)) {
    throw JsonError("the value nests deeper than " + std::to_string(kMaxJsonDepth) + " levels");
  }
  return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}

}  // namespace base::json
