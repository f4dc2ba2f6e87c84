#include "ulvi_common/domain/entity/json_table.h"

#include <chrono>
#include <limits>

#include "base/sys/clock.h"

namespace ulvi {

std::string jsonTextForm(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  return value.dump();
}

std::optional<std::int64_t> parseDecimalInteger(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return std::nullopt;
  // Accumulated negatively so that the smallest value fits.
  std::int64_t value = 0;
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    const int digit = c - '0';
    if (value < (kMin + digit) / 10) return std::nullopt;
    value = value * 10 - digit;
  }
  if (!negative) {
    if (value == kMin) return std::nullopt;
    value = -value;
  }
  return value;
}

namespace codec {

void readWholeNumber(const Json& v, std::int64_t& out) {
  if (v.is_number_integer() && !v.is_number_unsigned()) {
    out = v.get<std::int64_t>();
  } else if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      throw wire::ReadError("integer out of the 64-bit range");
    }
    out = static_cast<std::int64_t>(u);
  } else {
    throw wire::ReadError(std::string("expected an integer, got ") +
                          (v.is_number_float() ? std::string("a decimal number") : std::string(v.type_name())));
  }
}

wire::DateTime currentUtcTime() {
  const auto since = base::sys::Clock::current().now().time_since_epoch();
  return wire::DateTime{std::chrono::duration_cast<std::chrono::microseconds>(since).count(), true};
}

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// "Z", or a sign, two digits, an optional colon and two digits, at the very end.
bool endsWithZone(std::string_view t) {
  if (!t.empty() && t.back() == 'Z') return true;
  const std::size_t n = t.size();
  if (n < 5 || !isDigit(t[n - 1]) || !isDigit(t[n - 2])) return false;
  std::size_t p = n - 2;
  if (t[p - 1] == ':') --p;
  if (p < 3) return false;
  return isDigit(t[p - 1]) && isDigit(t[p - 2]) && (t[p - 3] == '+' || t[p - 3] == '-');
}

}  // namespace

wire::DateTime readUtcTime(const Json& v) {
  if (!v.is_string() || v.get_ref<const std::string&>().empty()) return currentUtcTime();
  std::string text = v.get<std::string>();
  if (!endsWithZone(text)) text += 'Z';
  const auto parsed = wire::parseDateTime(text);
  if (!parsed) {
    throw wire::ReadError("not an ISO-8601 date-time: \"" + (text.size() > 64 ? text.substr(0, 64) + "..." : text) +
                          "\"");
  }
  return *parsed;
}

}  // namespace codec

}  // namespace ulvi
