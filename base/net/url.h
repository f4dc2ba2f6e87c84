#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace base::net {

// Percent-encoding with the RFC 3986 unreserved set (ALPHA DIGIT - . _ ~) kept and every other
// byte (UTF-8 taken byte by byte) written as %XX with upper-case hex. The two names say where the
// result goes; they encode alike, so "/" in a segment and "&" or "=" in a value are escaped.
std::string encodePathSegment(std::string_view segment);
std::string encodeQueryValue(std::string_view value);

// "a=1&b=2" from the pairs in the given order, names and values encoded; no leading '?'.
std::string buildQuery(const std::vector<std::pair<std::string, std::string>>& params);

// Appends `path` (which may carry a query) to `base` with exactly one '/' between them.
// Not RFC 3986 resolution: joinUrl("http://h/api", "/rooms") is "http://h/api/rooms".
std::string joinUrl(std::string_view base, std::string_view path);

// Scheme, host (both lower-cased) and port (80 for http and ws, 443 for https and wss when not given).
struct Origin {
  std::string scheme;
  std::string host;
  int port = 0;
  bool operator==(const Origin&) const = default;
};
// nullopt when `url` is not absolute ("scheme://host...") or its port is not a number.
std::optional<Origin> parseOrigin(std::string_view url);
// False when either side does not parse.
bool sameOrigin(std::string_view a, std::string_view b);

// RFC 3986 resolution of `reference` (absolute, or relative like "/x" or "../y") against `base`,
// fragment dropped, percent-encoding left as it was; nullopt when it does not resolve.
std::optional<std::string> resolveUrl(std::string_view base, std::string_view reference);

// `url` for error messages and logs: credentials and query removed ("?..." marks a dropped query).
std::string redactUrl(std::string_view url);

}  // namespace base::net
