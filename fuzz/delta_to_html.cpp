// The delta to HTML converter on any editor document: it never fails, and every href it writes is an http,
// https or mailto address that ends at its own closing quote (quotes inside are entities).
#include "tevra/presentation/features/ticketing/utils/delta_to_html.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/json/json.h"

namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto json = base::json::tryParseJsonLenient(text);
  if (!json) return 0;
  const std::string html = tevra::presentation::features::ticketing::deltaToHtml(
      tevra::presentation::features::ticketing::deltaFromJson(*json));
  constexpr std::string_view kHref = "<a href=\"";
  for (auto at = html.find(kHref); at != std::string::npos; at = html.find(kHref, at + 1)) {
    const std::string_view address = std::string_view(html).substr(at + kHref.size());
    if (!startsWithNoCase(address, "http:") && !startsWithNoCase(address, "https:") &&
        !startsWithNoCase(address, "mailto:"))
      std::abort();
    const auto close = address.find('"');
    if (close == std::string_view::npos || close + 1 >= address.size() || address[close + 1] != '>') std::abort();
  }
  return 0;
}
