/*
 * Splits a link with GLib's URI parser and copies the pieces into a value that owns them. Parsing
 * either throws or yields a complete value, which the two lookups then read without changing it.
 * The query goes through RouteLocation::parse, so deep links and router locations treat "+" and
 * escapes alike.
 */
#include "tevra/presentation/my_app/utils/deep_links/deep_link_uri.h"

#include <glib.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include "tevra/presentation/my_app/utils/routes/route_location.h"

namespace tevra::presentation::my_app {

namespace {

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::string orEmpty(const char* text) { return text ? std::string(text) : std::string(); }

}  // namespace

DeepLinkUri DeepLinkUri::parse(std::string_view text) {
  const std::string raw(text);
  GError* error = nullptr;
  // Everything stays encoded: the path keeps its escapes for comparison, segments and parameters are decoded
  // one by one, so an escaped "/" or "&" cannot change how the link splits. Escapes are still checked.
  GUri* uri = g_uri_parse(raw.c_str(), G_URI_FLAGS_ENCODED, &error);
  if (!uri) {
    std::string message = error ? error->message : "Invalid URI";
    if (error) g_error_free(error);
    throw DeepLinkParseError(message);
  }
  // Releases the GUri on every way out, also when a later copy throws. The getters return pointers
  // into it, so each result is copied while it lives.
  std::unique_ptr<GUri, decltype(&g_uri_unref)> owner(uri, &g_uri_unref);
  DeepLinkUri out;
  out.text = raw;
  out.scheme = lower(orEmpty(g_uri_get_scheme(uri)));
  out.host = orEmpty(g_uri_get_host(uri));
  out.path = orEmpty(g_uri_get_path(uri));
  // The added "?" gives RouteLocation::parse an empty path and makes it read the rest as the
  // query.
  if (const char* query = g_uri_get_query(uri)) out.query = RouteLocation::parse("?" + std::string(query)).query;
  return out;
}

std::optional<std::string> DeepLinkUri::queryParameter(std::string_view name) const {
  for (const auto& [key, value] : query)
    if (key == name) return value;
  return std::nullopt;
}

// "/a%2Fb/c" gives "a/b" and "c", "/a/" gives "a" and an empty segment, and "/" or an empty path
// gives none.
std::vector<std::string> DeepLinkUri::pathSegments() const {
  std::vector<std::string> segments;
  std::string_view rest = path;
  if (rest.starts_with('/')) rest.remove_prefix(1);
  if (rest.empty()) return segments;
  while (true) {
    const auto slash = rest.find('/');
    segments.push_back(decodeUriComponent(rest.substr(0, slash)));
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  return segments;
}

}  // namespace tevra::presentation::my_app
