#include "tevra/presentation/my_app/utils/routes/route_location.h"

#include <glib.h>

#include <algorithm>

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
  auto end = std::min(text.find('?'), text.find('#'));
  location.path = std::string(text.substr(0, end));
  if (end == std::string_view::npos || text[end] != '?') return location;
  std::string_view query = text.substr(end + 1);
  query = query.substr(0, query.find('#'));
  while (!query.empty()) {
    const auto amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (pair.empty()) continue;
    const auto eq = pair.find('=');
    std::string name(pair.substr(0, eq));
    std::string value(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1));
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

}  // namespace tevra::presentation::my_app
