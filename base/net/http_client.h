#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/async/cancellation.h"
#include "base/async/task.h"
#include "base/net/errors.h"
#include "base/net/headers.h"

namespace base::net {

// The largest body send() reads unless the request or the client says otherwise: 16 MiB, for ordinary
// answers. Reading one costs several times its size while it is parsed, so this bound is what keeps a kiosk
// polling three servers inside its memory; the largest real answers are measured in docs/subsystems.md (base/net).
inline constexpr std::size_t kDefaultMaxBodyBytes = std::size_t{16} << 20;
// The bound of the requests that download files (a file read off a sensor through a command's answer): 64 MiB.
inline constexpr std::size_t kDownloadMaxBodyBytes = std::size_t{64} << 20;

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // Until status and headers are in (each redirect hop has its own); nullopt: the client's default.
  std::optional<std::chrono::milliseconds> headTimeout;
  // Until the connection is up (ended by the socket client's "complete" network event, or at once on a
  // pooled connection); its expiry is an HttpConnectionError, so callers can tell "could not reach" from
  // "reached but no answer". nullopt: the client's default.
  std::optional<std::chrono::milliseconds> connectTimeout;
  // send(): the whole body; openStream(): the longest silence between two chunks (the stream's idle
  // time-out). nullopt: the client's default.
  std::optional<std::chrono::milliseconds> bodyTimeout;
  // send(): the largest body accepted (HttpBodyTooLargeError beyond it); nullopt: the client's
  // default. Callers that download files set kDownloadMaxBodyBytes. Streams are not bounded by it.
  std::optional<std::size_t> maxBodyBytes;
  base::async::CancellationToken cancel;
  // Header names (any case) dropped on a redirect to another origin, like Authorization and Cookie.
  std::set<std::string> sensitiveHeaders;
};

struct HttpResponse {
  int status = 0;
  std::string reason;
  Headers headers;
  std::string body;
  // The URL that answered, after redirects.
  std::string finalUrl;
};

// A response whose body is read as it arrives (event streams, large downloads).
class HttpStream {
 public:
  virtual ~HttpStream() = default;
  virtual int status() const = 0;
  virtual const std::string& reason() const = 0;
  virtual const Headers& headers() const = 0;
  virtual const std::string& finalUrl() const = 0;
  // The next piece of the body as it came off the wire; nullopt at the end, or once closed.
  // Throws HttpTimeoutError after the idle time-out of silence (every client has a default),
  // HttpConnectionError when the connection ends before the body's end, HttpCancelledError on cancel.
  virtual base::async::Task<std::optional<std::string>> nextChunk() = 0;
  // Drops the connection; idempotent. A pending nextChunk() ends with nullopt.
  virtual void close() = 0;
};

// Sends requests and follows redirects (301/302/303/307/308, up to a limit). A redirect to
// another origin (scheme, host or port) drops Authorization, Cookie and the request's sensitive
// headers. 303, and 301/302 after POST, go on as GET without a body; 307/308 keep method and body.
// Results arrive on the loop thread.
class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // The whole response; any status is a response. Errors: the HttpError family (HttpBodyTooLargeError
  // for a body over the maximum), HttpCancelledError.
  virtual base::async::Task<HttpResponse> send(HttpRequest request) = 0;
  // Resumes once status and headers are in; the body is read with nextChunk().
  virtual base::async::Task<std::unique_ptr<HttpStream>> openStream(HttpRequest request) = 0;
};

}  // namespace base::net
