/*
 * Builds, compares and shortens URLs as plain strings, keeping no state between calls. The
 * encoders and buildQuery share one byte-wise escaper, while joinUrl only glues text together and
 * escapes nothing. parseOrigin reduces a URL to scheme, host and numeric port, and sameOrigin
 * compares two such results, so path and query play no part. resolveUrl leaves the work to GLib;
 * redactUrl cuts the text itself and so gives a result even where parseOrigin refuses.
 */
#include "base/net/url.h"

#include <glib.h>

#include <charconv>

namespace base::net {
namespace {

bool unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

std::string percentEncode(std::string_view in) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(in.size());
  // Bytes are taken unsigned so that c >> 4 stays within 0 to 15 above 0x7F: 0xC3 picks hex[12]
  // and hex[3], giving %C3.
  for (unsigned char c : in) {
    if (unreserved(c)) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 0xF]);
    }
  }
  return out;
}

std::string lowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

int defaultPort(const std::string& scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  // Two URLs of such a scheme that both leave out the port still compare equal, at 0.
  return 0;
}

}  // namespace

std::string encodePathSegment(std::string_view segment) { return percentEncode(segment); }
std::string encodeQueryValue(std::string_view value) { return percentEncode(value); }

std::string buildQuery(const std::vector<std::pair<std::string, std::string>>& params) {
  std::string out;
  for (const auto& [name, value] : params) {
    if (!out.empty()) out.push_back('&');
    out += percentEncode(name);
    out.push_back('=');
    out += percentEncode(value);
  }
  return out;
}

std::string joinUrl(std::string_view base, std::string_view path) {
  if (path.empty()) return std::string(base);
  std::string out(base);
  const bool baseSlash = !out.empty() && out.back() == '/';
  const bool pathSlash = path.front() == '/';
  if (baseSlash && pathSlash) {
    out.pop_back();
  } else if (!baseSlash && !pathSlash && path.front() != '?') {
    out.push_back('/');
  }
  out += path;
  return out;
}

std::optional<Origin> parseOrigin(std::string_view url) {
  const auto sep = url.find("://");
  if (sep == std::string_view::npos || sep == 0) return std::nullopt;
  Origin o;
  o.scheme = lowerAscii(url.substr(0, sep));
  for (char c : o.scheme)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')) return std::nullopt;
  std::string_view authority = url.substr(sep + 3);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  // Credentials must go before the port is looked for: in "u:p@h" the last colon would otherwise
  // make "p@h" the port.
  if (auto at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);
  std::string_view host = authority;
  std::string_view port;
  // A bracketed IPv6 host holds colons of its own, so the port is sought only after ']':
  // "[::1]:8080" gives host "[::1]" and port 8080.
  if (!authority.empty() && authority.front() == '[') {
    const auto close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = authority.substr(0, close + 1);
    std::string_view rest = authority.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return std::nullopt;
      port = rest.substr(1);
    }
  } else if (auto colon = authority.rfind(':'); colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
  }
  if (host.empty()) return std::nullopt;
  o.host = lowerAscii(host);
  if (port.empty()) {
    o.port = defaultPort(o.scheme);
  } else {
    auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), o.port);
    // The end check refuses "80x", where from_chars stops early without an error; it also reads a
    // minus sign, hence the lower bound.
    if (ec != std::errc() || end != port.data() + port.size() || o.port < 0 || o.port > 65535) return std::nullopt;
  }
  return o;
}

bool sameOrigin(std::string_view a, std::string_view b) {
  auto oa = parseOrigin(a);
  auto ob = parseOrigin(b);
  return oa && ob && *oa == *ob;
}

std::optional<std::string> resolveUrl(std::string_view base, std::string_view reference) {
  // GLib wants NUL-terminated strings, which a string_view does not promise.
  const std::string b(base);
  const std::string r(reference);
  char* resolved = g_uri_resolve_relative(b.c_str(), r.c_str(), G_URI_FLAGS_ENCODED, nullptr);
  if (!resolved) return std::nullopt;
  std::string out(resolved);
  g_free(resolved);
  if (auto hash = out.find('#'); hash != std::string::npos) out.erase(hash);
  return out;
}

std::string redactUrl(std::string_view url) {
  std::string_view rest = url;
  std::string out;
  if (auto sep = url.find("://"); sep != std::string_view::npos) {
    out = std::string(url.substr(0, sep + 3));
    rest = url.substr(sep + 3);
    const auto authEnd = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, authEnd);
    if (auto at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);
    out += authority;
    // substr throws when its start is past the end, so a URL that ends with its authority needs
    // the empty view.
    rest = authEnd == std::string_view::npos ? std::string_view() : rest.substr(authEnd);
  }
  const auto cut = rest.find_first_of("?#");
  out += rest.substr(0, cut);
  // A fragment goes without a mark: "/a#f" becomes "/a", and "/a?k=1#f" becomes "/a?...".
  if (cut != std::string_view::npos && rest[cut] == '?') out += "?...";
  return out;
}

}  // namespace base::net
