// Any bytes as a tevra:// link handed over by the desktop: the parser gives a link or DeepLinkParseError, and
// the masking for logs leaves no token or password value readable in a link that still parses.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tevra/presentation/my_app/utils/deep_links/deep_link_uri.h"

namespace {

using tevra::presentation::my_app::DeepLinkParseError;
using tevra::presentation::my_app::DeepLinkUri;

void check(bool ok) {
  if (!ok) std::abort();
}

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string masked = tevra::presentation::my_app::maskLink(text);
  try {
    const DeepLinkUri link = DeepLinkUri::parse(text);
    check(link.scheme == lower(link.scheme));
    (void)link.pathSegments();
    (void)link.queryParameter("token");
    (void)tevra::presentation::my_app::maskedQueryMap(link.query);
  } catch (const DeepLinkParseError&) {
  }
  try {
    const DeepLinkUri shown = DeepLinkUri::parse(masked);
    for (const auto& [name, value] : shown.query) {
      const std::string key = lower(name);
      if (key == "token" || key == "password") check(value == "***" || value.empty());
    }
  } catch (const DeepLinkParseError&) {
  }
  return 0;
}
