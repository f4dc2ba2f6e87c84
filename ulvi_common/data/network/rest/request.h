#pragma once

#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/async/cancellation.h"
#include "base/json/json_fwd.h"
#include "base/net/headers.h"
#include "ulvi_common/data/network/rest/query_value.h"
#include "ulvi_common/data/network/wire/schema.h"

namespace ulvi::rest {

// A request body: either text given by the caller, or the JSON text of a record or JSON value.
class RequestBody {
 public:
  enum class Kind { text, json };

  // Text as given; the body encoder sends it unchanged when it parses as JSON, else as a JSON string.
  static RequestBody text(std::string text) { return RequestBody(Kind::text, std::move(text)); }
  static RequestBody json(const base::json::Json& value);
  // A record written by its JSON writer (request bodies are never written through toString()).
  template <class R>
  requires requires { R::wireSchema(); }
  RequestBody(const R& record) : RequestBody(Kind::json, recordJsonText(R::wireSchema(), &record)) {}

  Kind kind() const { return kind_; }
  const std::string& content() const { return content_; }

 private:
  RequestBody(Kind kind, std::string content) : kind_(kind), content_(std::move(content)) {}
  static std::string recordJsonText(const ulvi::wire::Schema& schema, const void* record);

  Kind kind_;
  std::string content_;
};

// Which stored JWT the authentication interceptor sends with a request: its usual choice (the user's JWT
// of the server, else the kiosk's), or only the one named. The kiosk stream's token request names the
// kiosk JWT, so a person logged in on the same server does not take it over.
enum class JwtChoice { automatic, user, kiosk };

// Names the JWT of the operations started while it lives (on this thread), as CancellationScope does
// for their token:
//   rest::JwtScope kioskOnly(rest::JwtChoice::kiosk);
//   auto answer = co_await api->kioskSseurlGet();
class JwtScope {
 public:
  explicit JwtScope(JwtChoice choice);
  ~JwtScope();
  JwtScope(const JwtScope&) = delete;
  JwtScope& operator=(const JwtScope&) = delete;

  // The innermost scope's choice; automatic outside every scope.
  static JwtChoice current();

 private:
  JwtChoice choice_;
  JwtScope* outer_;
};

// One request as it goes through a client's chain. `path` is the operation's path (placeholders already
// filled in and encoded), without the base URL; interceptors read and change it, the query and the headers.
struct Request {
  std::string method = "GET";
  std::string baseUrl;
  std::string path;
  Query query;
  base::net::Headers headers;
  std::optional<RequestBody> body;
  // Cancels the HTTP call: the CancellationScope the operation was started in (withTimeout's, say).
  base::async::CancellationToken cancel;
  // The JWT the authentication interceptor sends (the JwtScope the operation was started in).
  JwtChoice jwt = JwtChoice::automatic;

  // The full URL: joinBaseUrl(baseUrl, path), then "?" and the query string when it is not empty.
  std::string url() const;
};

// A path argument's text form: texts as given, integers in decimal.
class PathValue {
 public:
  PathValue(std::string text) : text_(std::move(text)) {}
  PathValue(std::string_view text) : text_(text) {}
  PathValue(const char* text) : text_(text) {}
  template <std::integral I>
  requires(!std::same_as<I, bool> && !std::same_as<I, char>) PathValue(I number) : text_(std::to_string(number)) {}
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};
using PathArgs = std::vector<std::pair<std::string, PathValue>>;

// The path template with each {name} replaced by its argument percent-encoded as one path segment, so a
// "/" or "?" inside an argument stays in that segment. A placeholder without an argument, or an argument
// without a placeholder, is a programming error: std::invalid_argument. So is an argument that is empty or
// a dot segment ("." or "..", also percent-encoded): the HTTP stack would drop it and address another path.
std::string expandPath(std::string_view pathTemplate, const PathArgs& args);

// Scheme, host and port of `baseUrl` kept; an empty base path gives `path` as is; otherwise the base path
// without trailing blanks and one trailing "/", then "/", then `path` without leading blanks and one
// leading "/". The base URL's own query and fragment are dropped.
std::string joinBaseUrl(std::string_view baseUrl, std::string_view path);

}  // namespace ulvi::rest
