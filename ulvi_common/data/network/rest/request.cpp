/*
 * Assembles the URL and body text of a request and tracks which JWT choice is in force. expandPath
 * fills an operation's path template, and Request::url later joins that path to the base URL and
 * adds the query. JwtScope objects form a per-thread stack whose top is what JwtScope::current
 * reports.
 */
#include "ulvi_common/data/network/rest/request.h"

#include <stdexcept>

#include "base/json/json.h"
#include "base/net/url.h"

namespace ulvi::rest {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One round of percent-decoding; malformed escapes stay as they are.
std::string percentDecoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // An escape cut off by the end of the text, such as "%4", is copied as it stands.
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = hexValue(text[i + 1]), low = hexValue(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high * 16 + low);
        // Skips the two digits; the loop's own step skips the percent sign.
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// An argument the HTTP stack or a proxy would fold away: empty, or "." / ".." once decoded (a server or proxy
// may decode "%2E%2E" more than once). Sent, it would address another resource (POST /room/../take-in-charge
// is POST /take-in-charge).
bool isDotOrEmptySegment(std::string_view text) {
  std::string current(text);
  // "%252E%252E" turns into "%2E%2E", then "..", and is caught in the third round. Text that
  // decoding no longer changes, such as "room", ends the loop at once. The check after the loop
  // covers the result of the fourth decoding.
  for (int round = 0; round < 4; ++round) {
    if (current.empty() || current == "." || current == "..") return true;
    std::string decoded = percentDecoded(current);
    if (decoded == current) return false;
    current = std::move(decoded);
  }
  return current.empty() || current == "." || current == "..";
}

thread_local JwtScope* innermostJwtScope = nullptr;

}  // namespace

// Scopes link to the one they cover, and the destructor puts that one back. They must therefore
// end in reverse order of creation and on the thread that made them, as local variables in a block
// do.
JwtScope::JwtScope(JwtChoice choice) : choice_(choice), outer_(innermostJwtScope) { innermostJwtScope = this; }
JwtScope::~JwtScope() { innermostJwtScope = outer_; }
JwtChoice JwtScope::current() { return innermostJwtScope ? innermostJwtScope->choice_ : JwtChoice::automatic; }

RequestBody RequestBody::json(const base::json::Json& value) {
  return RequestBody(Kind::json, base::json::dumpJson(value));
}

// The schema must describe the very type behind the untyped pointer; the RequestBody constructor
// takes both from the same R.
std::string RequestBody::recordJsonText(const ulvi::wire::Schema& schema, const void* record) {
  base::json::Json out;
  ulvi::wire::writeRecord(schema, record, out);
  return base::json::dumpJson(out);
}

// Put together anew on each call, so changes made to the path or query by interceptors show up.
std::string Request::url() const {
  std::string out = joinBaseUrl(baseUrl, path);
  const std::string queryString = buildQueryString(query);
  if (!queryString.empty()) {
    out += '?';
    out += queryString;
  }
  return out;
}

std::string expandPath(std::string_view pathTemplate, const PathArgs& args) {
  // Marks arguments by position. If a name is given twice, the first one is used and the second
  // stays unmarked, which the final loop reports as an error.
  std::vector<bool> used(args.size(), false);
  std::string out;
  std::size_t pos = 0;
  while (pos < pathTemplate.size()) {
    const std::size_t open = pathTemplate.find('{', pos);
    if (open == std::string_view::npos) {
      out.append(pathTemplate.substr(pos));
      break;
    }
    const std::size_t close = pathTemplate.find('}', open);
    if (close == std::string_view::npos)
      throw std::invalid_argument("unclosed placeholder in " + std::string(pathTemplate));
    out.append(pathTemplate.substr(pos, open - pos));
    const std::string_view name = pathTemplate.substr(open + 1, close - open - 1);
    bool found = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
      if (args[i].first == name) {
        if (isDotOrEmptySegment(args[i].second.text()))
          throw std::invalid_argument("path argument {" + std::string(name) + "} is empty or a dot segment in " +
                                      std::string(pathTemplate));
        // With "a/b" for id, "/room/{id}/x" becomes "/room/a%2Fb/x". Scanning goes on in the
        // template and not in the output, so braces inside an argument are not expanded.
        out += base::net::encodePathSegment(args[i].second.text());
        used[i] = true;
        found = true;
        break;
      }
    }
    if (!found)
      throw std::invalid_argument("no argument for {" + std::string(name) + "} in " + std::string(pathTemplate));
    pos = close + 1;
  }
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (!used[i]) throw std::invalid_argument("no placeholder {" + args[i].first + "} in " + std::string(pathTemplate));
  }
  return out;
}

std::string joinBaseUrl(std::string_view baseUrl, std::string_view path) {
  // Split "scheme://authority" from the base path; the base's query and fragment are not part of it.
  std::size_t authorityStart = baseUrl.find("://");
  // Steps over "://", whose slashes would otherwise be taken for the start of the path.
  authorityStart = authorityStart == std::string_view::npos ? 0 : authorityStart + 3;
  std::size_t pathStart = baseUrl.find_first_of("/?#", authorityStart);
  if (pathStart == std::string_view::npos) pathStart = baseUrl.size();
  const std::string_view origin = baseUrl.substr(0, pathStart);
  std::string_view basePath = baseUrl.substr(pathStart);
  basePath = basePath.substr(0, basePath.find_first_of("?#"));

  std::string out(origin);
  // No slash is added in this case, so the path has to bring its own.
  if (basePath.empty()) {
    out.append(path);
    return out;
  }
  while (!basePath.empty() && isBlank(basePath.back())) basePath.remove_suffix(1);
  if (!basePath.empty() && basePath.back() == '/') basePath.remove_suffix(1);
  while (!path.empty() && isBlank(path.front())) path.remove_prefix(1);
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  out.append(basePath);
  out += '/';
  out.append(path);
  return out;
}

}  // namespace ulvi::rest
