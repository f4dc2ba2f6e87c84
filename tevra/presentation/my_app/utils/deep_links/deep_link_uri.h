#pragma once

// A deep link ("tevra://host/path?query") as the handler examines it, and the masking of the secrets links
// carry before any of them reaches a log line.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tevra/presentation/my_app/utils/routes/route_location.h"  // maskLink, maskedQueryMap

namespace tevra::presentation::my_app {

// A text that is not an absolute URI (or has a malformed escape, port or host).
class DeepLinkParseError : public std::runtime_error {
 public:
  explicit DeepLinkParseError(const std::string& what) : std::runtime_error(what) {}
};

struct DeepLinkUri {
  std::string text;                                        // as received
  std::string scheme;                                      // lower case
  std::string host;                                        // empty when the link has none
  std::string path;                                        // still percent-encoded, as the forms compare it
  std::vector<std::pair<std::string, std::string>> query;  // decoded, in order

  // Throws DeepLinkParseError.
  static DeepLinkUri parse(std::string_view text);
  // The first value of `name`, or none.
  std::optional<std::string> queryParameter(std::string_view name) const;
  // The decoded segments of the path, without the empty one before a leading "/".
  std::vector<std::string> pathSegments() const;
};

}  // namespace tevra::presentation::my_app
