#pragma once

// A location as the router examines it: the full text (path, and query when present), its path and its
// decoded query parameters.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tevra::presentation::my_app {

struct RouteLocation {
  std::string text;
  std::string path;
  std::vector<std::pair<std::string, std::string>> query;  // decoded, in order

  static RouteLocation parse(std::string_view text);
  // The first value of `name`, or none.
  std::optional<std::string> queryParameter(std::string_view name) const;
};

// Percent-decoding of one URI component; malformed escapes leave the text as it was.
std::string decodeUriComponent(std::string_view text);

// `text` with the value of every query parameter named "token" or "password" (any letter case, escapes
// decoded) written as "***", and its control characters escaped (logSafe) so a line break cannot forge a log
// line. Works on any text, parsable or not; for log lines.
std::string maskLink(std::string_view text);

// "{name: value, ...}" of the query, with the secrets masked as maskLink does.
std::string maskedQueryMap(const std::vector<std::pair<std::string, std::string>>& query);

}  // namespace tevra::presentation::my_app
