#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/async/task.h"
#include "base/net/headers.h"

namespace tevra::test {

// One request as the server saw it.
struct RecordedRequest {
  std::string method;
  std::string path;   // percent-escapes decoded by the server ("%2F" reads "/"): check encoding on the client URL
  std::string query;  // raw, without '?', in the order sent; empty when there was none
  base::net::Headers headers;
  std::string body;
  // The client had closed the connection when the request came to be handled (it gave up on the answer).
  bool clientGone = false;
};

// What a handler answers. Content-Length is set from the body.
struct Reply {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // The answer goes out after this (the message is paused meanwhile).
  std::chrono::milliseconds delay{0};
  // Set: the answer, status line and head included, goes out once the handler's own timer calls `release`
  // (the message is paused meanwhile), for holds on virtual time. `release` is safe after the server went.
  std::function<void(std::function<void()> release)> hold{};
  // Set: the body is made as it is written, for bodies not worth holding. Content-Length is bodyLength and
  // each call gives the next piece; an empty piece ends it, and ending short of bodyLength cuts the
  // connection there (a server dying mid-answer). `body` is then unused.
  std::function<std::string()> bodyPieces{};
  std::size_t bodyLength = 0;

  static Reply text(std::string body, int status = 200);
  static Reply json(std::string body, int status = 200);
  static Reply redirect(int status, std::string location);
  Reply& after(std::chrono::milliseconds d) {
    delay = d;
    return *this;
  }
};

// The server side of a streamed (chunked) response, driven by the test. Every call is a no-op
// once the client went away or the stream was closed.
class ServerStream {
 public:
  virtual ~ServerStream() = default;
  // Sends `bytes` as one chunk, exactly as given (the test chooses the boundaries).
  virtual void send(const std::string& bytes) = 0;
  // An event-stream comment line, ": text\n".
  virtual void comment(const std::string& text) = 0;
  // Ends the response.
  virtual void close() = 0;
  // Drops the connection without the last chunk, as a server that dies mid-answer (once what was sent
  // before is written).
  virtual void cut() = 0;
  // Body bytes written to the connection so far (chunk framing left out).
  virtual std::size_t written() const = 0;
  // False once closed or once the client disconnected.
  virtual bool open() const = 0;
};

// An HTTP server on 127.0.0.1 for tests, on the default GLib main context. Several can run at
// once, each on its own OS-chosen port. Routes match by method ("*" for any) and path pattern:
// an exact path, or a glob where '*' matches any run of characters ("/api/rooms/*"). The route
// added last wins; unrouted requests answer 404. Every request is recorded.
class FakeServer {
 public:
  using Handler = std::function<Reply(const RecordedRequest&)>;
  // Called with the stream once the 200 text/event-stream head is under way; keep the pointer.
  using StreamHandler = std::function<void(const RecordedRequest&, std::shared_ptr<ServerStream>)>;

  // Port 0: chosen by the OS. Throws std::runtime_error when it cannot listen.
  explicit FakeServer(int port = 0);
  ~FakeServer();
  FakeServer(const FakeServer&) = delete;
  FakeServer& operator=(const FakeServer&) = delete;

  // "http://127.0.0.1:PORT", no trailing slash.
  std::string baseUrl() const;
  // baseUrl() + path.
  std::string url(const std::string& path) const { return baseUrl() + path; }
  int port() const;

  void route(std::string method, std::string pattern, Handler handler);
  void route(std::string method, std::string pattern, Reply reply);
  void stream(std::string method, std::string pattern, StreamHandler handler);

  // Hooks around every request: `before` may answer in place of the route (stream routes included);
  // `after` may change every answer but streams before it goes. Replaces earlier hooks.
  using Before = std::function<std::optional<Reply>(const RecordedRequest&)>;
  using After = std::function<void(const RecordedRequest&, Reply&)>;
  void intercept(Before before, After after = {});

  // A server gone: stops listening and drops every connection, open streams and held answers included
  // (connections are refused). listenAgain() listens on the same port again; throws std::runtime_error
  // when it cannot. Routes, hooks and recorded requests are kept.
  void stopListening();
  void listenAgain();
  bool listening() const;

  const std::vector<RecordedRequest>& requests() const;
  // The recorded requests whose path is `path`.
  std::vector<RecordedRequest> requestsTo(const std::string& path) const;
  void clearRequests();
  // Iterates the default main context until `n` requests are recorded; false after `bound`.
  // For test bodies; a coroutine awaits untilRequests() instead.
  bool waitForRequests(std::size_t n, std::chrono::milliseconds bound = std::chrono::milliseconds(5000));
  base::async::Task<void> untilRequests(std::size_t n);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// Whether `path` matches `pattern` ('*' matches any run of characters, '/' included).
bool matchesPathPattern(const std::string& pattern, const std::string& path);

}  // namespace tevra::test
