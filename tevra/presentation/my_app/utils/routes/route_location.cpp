/*
 * Splits router locations into path and decoded query, and prepares links for log lines. Parsing
 * separates on the raw delimiters first and decodes each name and value afterwards, so an escaped
 * "&" stays inside its value. Masking a link works on the raw text instead of a parsed location,
 * which keeps its order, escapes and empty pairs as they were.
 */
#include "tevra/presentation/my_app/utils/routes/route_location.h"

#include <glib.h>

#include <algorithm>
#include <cctype>

#include "ulvi_common/utils/logged_url.h"

namespace tevra::presentation::my_app {

std::string decodeUriComponent(std::string_view text) {
  if (text.find('%') == std::string_view::npos) return std::string(text);
  const std::string raw(text);
  // No escape may decode to a NUL byte: such a text stays as it was.
  gchar* decoded = g_uri_unescape_string(raw.c_str(), nullptr);
  if (!decoded) return raw;
  std::string out(decoded);
  g_free(decoded);
  return out;
}

RouteLocation RouteLocation::parse(std::string_view text) {
  RouteLocation location;
  location.text = std::string(text);
  // npos is the largest value, so the minimum is whichever delimiter comes first. In "/a#b?c" that
  // is "#", and the location has no query.
  auto end = std::min(text.find('?'), text.find('#'));
  location.path = std::string(text.substr(0, end));
  if (end == std::string_view::npos || text[end] != '?') return location;
  std::string_view query = text.substr(end + 1);
  query = query.substr(0, query.find('#'));
  while (!query.empty()) {
    const auto amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    // Skips the gap in "a=1&&b=2".
    if (pair.empty()) continue;
    // Only the first "=" separates, so "k=a=b" has the value "a=b"; a name without "=" gets an
    // empty value.
    const auto eq = pair.find('=');
    std::string name(pair.substr(0, eq));
    std::string value(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1));
    // Must come before decoding: "a+b%2Bc" becomes "a b+c", whereas the reverse order would also
    // lose the real plus sign.
    std::replace(name.begin(), name.end(), '+', ' ');
    std::replace(value.begin(), value.end(), '+', ' ');
    location.query.emplace_back(decodeUriComponent(name), decodeUriComponent(value));
  }
  return location;
}

std::optional<std::string> RouteLocation::queryParameter(std::string_view name) const {
  for (const auto& [key, value] : query)
    if (key == name) return value;
  return std::nullopt;
}

namespace {

std::string lowerAscii(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Decodes before comparing, so "%74oken" and "TOKEN" are both recognised as "token".
bool isSecretName(std::string_view encodedName) {
  std::string name(encodedName);
  std::replace(name.begin(), name.end(), '+', ' ');
  name = lowerAscii(decodeUriComponent(name));
  return name == "token" || name == "password";
}

}  // namespace

// "/reset?Token=abc&x=1#f" becomes "/reset?Token=***&x=1#f".
std::string maskLink(std::string_view text) {
  const auto question = text.find('?');
  if (question == std::string_view::npos) return ulvi::logSafe(text);
  const auto hash = text.find('#', question);
  std::string out(text.substr(0, question + 1));
  std::string_view query = text.substr(question + 1, hash == std::string_view::npos ? hash : hash - question - 1);
  bool first = true;
  while (true) {
    const auto amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    if (!first) out += '&';
    first = false;
    const auto eq = pair.find('=');
    // A secret name without "=" is also written with "=***".
    if (isSecretName(pair.substr(0, eq))) {
      out += std::string(pair.substr(0, eq)) + "=***";
    } else {
      out += pair;
    }
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  if (hash != std::string_view::npos) out += text.substr(hash);
  return ulvi::logSafe(out);
}

// Expects names that are already decoded, as RouteLocation::parse leaves them, so only letter case
// is evened out here. An empty query gives "{}".
std::string maskedQueryMap(const std::vector<std::pair<std::string, std::string>>& query) {
  std::string out = "{";
  for (std::size_t i = 0; i < query.size(); ++i) {
    if (i) out += ", ";
    const std::string name = lowerAscii(query[i].first);
    const bool secret = name == "token" || name == "password";
    out += ulvi::logSafe(query[i].first) + ": " + (secret ? std::string("***") : ulvi::logSafe(query[i].second));
  }
  return out + "}";
}

}  // namespace tevra::presentation::my_app
