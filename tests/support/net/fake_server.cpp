/*
 * Runs a scripted HTTP server on libsoup, driven by the default GLib main context. Each request is
 * recorded, matched against the routes, and then answered at once, kept as a paused message, or
 * opened as a stream. Kept messages and streams share one reference-counted record between the
 * server's list and the test's handle, so either side may go first. Signals from libsoup mark that
 * record as gone and count its written bytes, which decides when the next piece is fed or the
 * connection is cut. Nothing moves unless the main context is iterated.
 */
#include "tests/support/net/fake_server.h"

#include <libsoup/soup.h>
#include <sys/socket.h>

#include <cerrno>
#include <stdexcept>

#include "base/async/completer.h"
#include "tests/support/drive.h"

namespace tevra::test {

Reply Reply::text(std::string body, int status) {
  Reply r;
  r.status = status;
  r.headers = {{"Content-Type", "text/plain; charset=utf-8"}};
  r.body = std::move(body);
  return r;
}

Reply Reply::json(std::string body, int status) {
  Reply r;
  r.status = status;
  r.headers = {{"Content-Type", "application/json"}};
  r.body = std::move(body);
  return r;
}

Reply Reply::redirect(int status, std::string location) {
  Reply r;
  r.status = status;
  r.headers = {{"Location", std::move(location)}};
  return r;
}

bool matchesPathPattern(const std::string& pattern, const std::string& path) {
  // Greedy glob with backtracking to the last '*'.
  std::size_t p = 0, s = 0, star = std::string::npos, mark = 0;
  while (s < path.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      // The star starts out matching nothing; `mark` is where the path resumes if the rest of the
      // pattern fails.
      mark = s;
    } else if (p < pattern.size() && pattern[p] == path[s]) {
      ++p;
      ++s;
    } else if (star != std::string::npos) {
      // Mismatch after a star: let it take one more character and retry the rest of the pattern
      // from there.
      p = star + 1;
      s = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

namespace {

// A server message kept past its handler: a delayed reply or a stream.
struct Pending {
  // Takes its own reference on the message, so `msg` stays valid after libsoup is done with it.
  // The signals carry a raw `this`, which is why the struct can't be copied and must detach before
  // it dies.
  explicit Pending(SoupServerMessage* m) : msg(SOUP_SERVER_MESSAGE(g_object_ref(m))) {
    g_signal_connect(msg, "finished", G_CALLBACK(onGone), this);
    g_signal_connect(msg, "disconnected", G_CALLBACK(onGone), this);
  }
  ~Pending() {
    detach();
    g_object_unref(msg);
  }
  Pending(const Pending&) = delete;
  Pending& operator=(const Pending&) = delete;

  // Nothing more goes to the message.
  void detach() {
    // Setting `gone` turns later sends and releases into no-ops. Disconnecting by data also
    // removes the "wrote-body-data" handlers, since they are connected with this same pointer.
    gone = true;
    if (timer) g_source_remove(timer);
    timer = 0;
    g_signal_handlers_disconnect_by_data(msg, this);
  }

  // Only sets the flag: the record may still be in use by a stream, so freeing it is left to
  // purge().
  static void onGone(SoupServerMessage*, gpointer data) { static_cast<Pending*>(data)->gone = true; }

  SoupServerMessage* msg;
  bool gone = false;
  bool released = false;  // a held answer was let go
  guint timer = 0;
  Reply reply;
  std::size_t queued = 0;   // body bytes handed to the message (a pieced body or a stream)
  std::size_t written = 0;  // of those, written to the connection
  bool cutWhenWritten = false;
};

// Whether the client closed the connection after sending the request: the end of the stream (or a reset) is all
// there is to read. A client that waits for the answer, or sent its next request, does not look so.
bool clientClosed(SoupServerMessage* msg) {
  GSocket* socket = soup_server_message_get_socket(msg);
  if (!socket) return false;
  char c = 0;
  // MSG_PEEK leaves the byte for the server to read, and MSG_DONTWAIT keeps a quiet connection
  // from blocking here. An open, idle client gives -1 with EAGAIN and a further request gives 1;
  // both count as not closed.
  const auto n = recv(g_socket_get_fd(socket), &c, 1, MSG_PEEK | MSG_DONTWAIT);
  return n == 0 || (n < 0 && errno == ECONNRESET);
}

// Shuts the socket down under the server: the client sees the end of the connection where it stands, and the
// server's own writes fail from here on.
void cutConnection(SoupServerMessage* msg) {
  if (GSocket* socket = soup_server_message_get_socket(msg)) g_socket_shutdown(socket, TRUE, TRUE, nullptr);
}

void applyHead(SoupServerMessage* msg, const Reply& reply) {
  soup_server_message_set_status(msg, static_cast<guint>(reply.status), nullptr);
  SoupMessageHeaders* h = soup_server_message_get_response_headers(msg);
  for (const auto& [name, value] : reply.headers) {
    // The server writes its own Date; a handler's replaces it.
    if (g_ascii_strcasecmp(name.c_str(), "Date") == 0) {
      soup_message_headers_replace(h, name.c_str(), value.c_str());
    } else {
      // Appending keeps repeated names, so two Set-Cookie entries both go out.
      soup_message_headers_append(h, name.c_str(), value.c_str());
    }
  }
}

void applyReply(SoupServerMessage* msg, const Reply& reply) {
  applyHead(msg, reply);
  SoupMessageHeaders* h = soup_server_message_get_response_headers(msg);
  SoupMessageBody* body = soup_server_message_get_response_body(msg);
  soup_message_body_truncate(body);
  // Copied, because the reply may be destroyed before libsoup writes the body.
  soup_message_body_append(body, SOUP_MEMORY_COPY, reply.body.data(), reply.body.size());
  // Set after the reply's own headers, so the real body size replaces a Content-Length given
  // there.
  soup_message_headers_set_content_length(h, static_cast<goffset>(reply.body.size()));
}

// A pieced body: the next piece once everything handed over is written, so at most one piece is held.
void feedPiece(Pending* p) {
  if (p->gone || !p->reply.bodyPieces) return;
  std::string piece = p->reply.bodyPieces();
  // Never hands over more than was announced: with bodyLength 10, 8 bytes queued and a piece of 5,
  // only 2 are kept. The call after that is trimmed to nothing and ends the body as complete.
  if (piece.size() > p->reply.bodyLength - p->queued) piece.resize(p->reply.bodyLength - p->queued);
  if (piece.empty()) {
    // Cleared so that a later write signal can't ask for another piece.
    p->reply.bodyPieces = nullptr;
    if (p->queued < p->reply.bodyLength) cutConnection(p->msg);
    return;
  }
  p->queued += piece.size();
  soup_message_body_append(soup_server_message_get_response_body(p->msg), SOUP_MEMORY_COPY, piece.data(), piece.size());
  // libsoup stops writing when it has no chunk left, so each appended piece needs an unpause to
  // get going again.
  soup_server_message_unpause(p->msg);
}

void onPieceWritten(SoupServerMessage*, guint size, gpointer data) {
  auto* p = static_cast<Pending*>(data);
  // One piece may be reported in several writes; the next is fetched only when the written total
  // has caught up with the queued one.
  p->written += size;
  if (p->written >= p->queued) feedPiece(p);
}

// Sends a kept message's answer now.
void deliver(Pending* p) {
  if (p->gone) return;
  if (p->reply.bodyPieces) {
    applyHead(p->msg, p->reply);
    // The announced length goes out before the body exists, which is what lets a short body show
    // up as a broken answer.
    soup_message_headers_set_content_length(soup_server_message_get_response_headers(p->msg),
                                            static_cast<goffset>(p->reply.bodyLength));
    // Written chunks are dropped instead of collected, so a large body doesn't pile up in memory.
    soup_message_body_set_accumulate(soup_server_message_get_response_body(p->msg), FALSE);
    g_signal_connect(p->msg, "wrote-body-data", G_CALLBACK(onPieceWritten), p);
    feedPiece(p);
  } else {
    applyReply(p->msg, p->reply);
  }
  soup_server_message_unpause(p->msg);
}

// The test's handle on a stream. Dropping the last pointer closes the stream and so ends the
// response, unless it was cut before.
class StreamImpl final : public ServerStream {
 public:
  explicit StreamImpl(std::shared_ptr<Pending> p) : p_(std::move(p)) {
    g_signal_connect(p_->msg, "wrote-body-data", G_CALLBACK(onWrote), p_.get());
  }
  ~StreamImpl() override { close(); }

  void send(const std::string& bytes) override {
    // An empty chunk would mean the end of the body in chunked encoding, so empty input is
    // ignored.
    if (!open() || bytes.empty()) return;
    p_->queued += bytes.size();
    soup_message_body_append(soup_server_message_get_response_body(p_->msg), SOUP_MEMORY_COPY, bytes.data(),
                             bytes.size());
    soup_server_message_unpause(p_->msg);
  }
  void comment(const std::string& text) override { send(": " + text + "\n"); }
  void close() override {
    if (!open()) return;
    // Set first, so a second close(), the destructor's included, does nothing.
    closed_ = true;
    soup_message_body_complete(soup_server_message_get_response_body(p_->msg));
    soup_server_message_unpause(p_->msg);
  }
  void cut() override {
    if (!open()) return;
    // Also keeps the destructor's close() from completing the body, which would send the
    // terminating chunk.
    closed_ = true;
    // The client sees the end of the connection without the terminating chunk, after what was sent. The
    // server keeps the message until then, so this stream may go at once.
    if (p_->written >= p_->queued) {
      cutConnection(p_->msg);
    } else {
      p_->cutWhenWritten = true;
    }
  }
  std::size_t written() const override { return p_->written; }
  bool open() const override { return !closed_ && !p_->gone; }

 private:
  // Works on the shared record and not on the stream object, which may be destroyed while bytes
  // are still on their way.
  static void onWrote(SoupServerMessage*, guint size, gpointer data) {
    auto* p = static_cast<Pending*>(data);
    p->written += size;
    // A cut waits for the bytes sent before it: with 12 queued and 5 written, it happens once the
    // other 7 are reported.
    if (p->cutWhenWritten && p->written >= p->queued && !p->gone) {
      p->cutWhenWritten = false;
      cutConnection(p->msg);
    }
  }

  std::shared_ptr<Pending> p_;
  bool closed_ = false;
};

// One of the two handlers is set, depending on whether route() or stream() added the entry;
// handle() tests `streamHandler` to tell them apart.
struct Route {
  std::string method;
  std::string pattern;
  FakeServer::Handler handler;
  FakeServer::StreamHandler streamHandler;
};

// `count` is compared with the number of requests now in the list, so clearRequests() makes a
// waiter start counting from zero again.
struct Waiter {
  std::size_t count;
  base::async::Completer<> done;
};

}  // namespace

struct FakeServer::Impl {
  SoupServer* server = nullptr;
  int port = 0;
  bool listening = false;
  FakeServer::Before before;
  FakeServer::After after;
  std::vector<Route> routes;
  std::vector<RecordedRequest> requests;
  std::vector<std::shared_ptr<Pending>> pending;
  std::vector<Waiter> waiters;

  ~Impl() {
    // Detached before the server is disconnected, so no timer or signal reaches a record that is
    // being freed. A stream the test still holds keeps its record, marked gone, and its calls do
    // nothing.
    for (auto& p : pending) p->detach();
    pending.clear();
    if (server) {
      soup_server_disconnect(server);
      g_object_unref(server);
    }
  }

  void purge() {
    // A use count of 1 means that only this list holds the record. A stream kept by the test
    // raises it, so written() still works after the client left.
    std::erase_if(pending, [](const auto& p) { return p->gone && p.use_count() == 1; });
  }

  static void onRequest(SoupServer*, SoupServerMessage* msg, const char*, GHashTable*, gpointer data) {
    static_cast<Impl*>(data)->handle(msg);
  }

  void handle(SoupServerMessage* msg) {
    purge();
    RecordedRequest req;
    req.method = soup_server_message_get_method(msg);
    GUri* uri = soup_server_message_get_uri(msg);
    req.path = g_uri_get_path(uri);
    // The query is null when the URL has none; the field then stays empty.
    if (const char* q = g_uri_get_query(uri)) req.query = q;
    soup_message_headers_foreach(
        soup_server_message_get_request_headers(msg),
        [](const char* name, const char* value, gpointer out) {
          static_cast<base::net::Headers*>(out)->add(name, value);
        },
        &req.headers);
    if (GBytes* bytes = soup_message_body_flatten(soup_server_message_get_request_body(msg))) {
      gsize size = 0;
      const auto* d = static_cast<const char*>(g_bytes_get_data(bytes, &size));
      // The data pointer may be null for an empty body.
      req.body.assign(d ? d : "", size);
      g_bytes_unref(bytes);
    }
    req.clientGone = clientClosed(msg);
    // Recorded before hooks and handlers run, so they find the current request in requests().
    // `req` stays a separate copy, which holds even if a handler clears the list.
    requests.push_back(req);

    // A copy: a handler may add routes.
    std::optional<Route> route;
    // Searched from the back so that the newest match wins: a "*" route added first serves as the
    // fallback for the ones added later.
    for (auto it = routes.rbegin(); it != routes.rend(); ++it) {
      if ((it->method == "*" || it->method == req.method) && matchesPathPattern(it->pattern, req.path)) {
        route = *it;
        break;
      }
    }
    std::optional<Reply> early;
    if (before) early = before(req);
    if (early) {
      answer(msg, req, std::move(*early));
    } else if (!route) {
      answer(msg, req, Reply::text("not found", 404));
    } else if (route->streamHandler) {
      startStream(msg, req, route->streamHandler);
    } else {
      answer(msg, req, route->handler(req));
    }
    // Comes last, so the answer or stream has been set up before anyone waiting for this request
    // is told.
    notifyWaiters();
  }

  void answer(SoupServerMessage* msg, const RecordedRequest& req, Reply reply) {
    // Runs before the choice below, so the hook can also add or remove a delay, a hold or a pieced
    // body.
    if (after) after(req, reply);
    if (!reply.hold && reply.delay.count() <= 0 && !reply.bodyPieces) {
      applyReply(msg, reply);
      return;
    }
    auto p = std::make_shared<Pending>(msg);
    p->reply = std::move(reply);
    // Listed before `hold` is called: the release callback has only a weak pointer, so this list
    // is what keeps the record alive.
    pending.push_back(p);
    // Without the pause libsoup would send the response as soon as this handler returns. deliver()
    // lifts it.
    soup_server_message_pause(msg);
    // Moved out so the record doesn't keep the hold's captures; a moved-from std::function has no
    // defined content, hence the reset.
    if (auto hold = std::move(p->reply.hold)) {
      p->reply.hold = nullptr;
      // `release` may be called late or twice. After the record is freed the weak pointer is
      // empty, and `released` stops a second call from sending the answer again.
      hold([weak = std::weak_ptr<Pending>(p)] {
        auto p = weak.lock();
        if (!p || p->gone || p->released) return;
        p->released = true;
        proceed(p.get());
      });
    } else {
      proceed(p.get());
    }
  }

  // A kept answer after its hold: its delay, then out.
  static void proceed(Pending* p) {
    if (p->reply.delay.count() <= 0) {
      deliver(p);
      return;
    }
    // The timer carries a raw pointer; detach() removes it before the record dies.
    p->timer = g_timeout_add(
        static_cast<guint>(p->reply.delay.count()),
        [](gpointer data) -> gboolean {
          auto* p = static_cast<Pending*>(data);
          // Returning G_SOURCE_REMOVE ends the source, so its id is forgotten here and detach()
          // won't remove it a second time.
          p->timer = 0;
          deliver(p);
          return G_SOURCE_REMOVE;
        },
        p);
  }

  void listen() {
    GError* error = nullptr;
    if (!soup_server_listen_local(server, static_cast<guint>(port), SOUP_SERVER_LISTEN_IPV4_ONLY, &error)) {
      std::string text = error ? error->message : "unknown error";
      if (error) g_error_free(error);
      throw std::runtime_error("FakeServer cannot listen: " + text);
    }
    // Reached only on success, so after a throw the server still counts as not listening.
    listening = true;
  }

  void startStream(SoupServerMessage* msg, const RecordedRequest& req, const StreamHandler& handler) {
    soup_server_message_set_status(msg, SOUP_STATUS_OK, nullptr);
    SoupMessageHeaders* h = soup_server_message_get_response_headers(msg);
    soup_message_headers_replace(h, "Content-Type", "text/event-stream");
    soup_message_headers_replace(h, "Cache-Control", "no-cache");
    // Chunked, because the length of a stream isn't known when the head goes out.
    soup_message_headers_set_encoding(h, SOUP_ENCODING_CHUNKED);
    soup_message_body_set_accumulate(soup_server_message_get_response_body(msg), FALSE);
    auto p = std::make_shared<Pending>(msg);
    pending.push_back(p);
    // Once the head is out, the I/O pauses itself whenever no chunk is waiting.
    handler(req, std::make_shared<StreamImpl>(p));
  }

  void notifyWaiters() {
    // Finished waiters leave the list before any is completed, so code resumed by a completion can
    // add new waiters without disturbing the loop.
    std::vector<base::async::Completer<>> ready;
    std::erase_if(waiters, [&](Waiter& w) {
      if (requests.size() < w.count) return false;
      ready.push_back(w.done);
      return true;
    });
    for (auto& c : ready) c.tryComplete();
  }
};

FakeServer::FakeServer(int port) : impl_(std::make_unique<Impl>()) {
  impl_->server = soup_server_new("server-header", "tevra-fake-server", nullptr);
  // A null path sends every request to onRequest, which does its own routing. The Impl is passed
  // as a raw pointer and has a fixed address behind `impl_`.
  soup_server_add_handler(impl_->server, nullptr, &Impl::onRequest, impl_.get(), nullptr);
  impl_->port = port;
  impl_->listen();
  // The requested port may be 0, so the real one is read back from the server. listenAgain() then
  // reuses that number.
  impl_->port = 0;
  GSList* uris = soup_server_get_uris(impl_->server);
  if (uris) impl_->port = g_uri_get_port(static_cast<GUri*>(uris->data));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  if (impl_->port <= 0) throw std::runtime_error("FakeServer has no port");
}

FakeServer::~FakeServer() = default;

std::string FakeServer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(impl_->port); }
int FakeServer::port() const { return impl_->port; }

void FakeServer::route(std::string method, std::string pattern, Handler handler) {
  impl_->routes.push_back(Route{std::move(method), std::move(pattern), std::move(handler), {}});
}

void FakeServer::route(std::string method, std::string pattern, Reply reply) {
  // Each request gets its own copy, so what the `after` hook changes in one answer doesn't show in
  // the next.
  route(std::move(method), std::move(pattern), [reply](const RecordedRequest&) { return reply; });
}

void FakeServer::stream(std::string method, std::string pattern, StreamHandler handler) {
  impl_->routes.push_back(Route{std::move(method), std::move(pattern), {}, std::move(handler)});
}

void FakeServer::intercept(Before before, After after) {
  // Both hooks are replaced together: leaving out `after` removes an earlier one.
  impl_->before = std::move(before);
  impl_->after = std::move(after);
}

void FakeServer::stopListening() {
  if (!impl_->listening) return;
  impl_->listening = false;
  // Kept answers and streams first: their connections end where they stand.
  for (auto& p : impl_->pending) {
    // The cut needs the message, so it comes before detach(), which marks the record as gone.
    if (!p->gone) cutConnection(p->msg);
    p->detach();
  }
  impl_->pending.clear();
  soup_server_disconnect(impl_->server);
}

void FakeServer::listenAgain() {
  if (!impl_->listening) impl_->listen();
}

bool FakeServer::listening() const { return impl_->listening; }

const std::vector<RecordedRequest>& FakeServer::requests() const { return impl_->requests; }

// Compares the decoded path exactly, without patterns and without the query.
std::vector<RecordedRequest> FakeServer::requestsTo(const std::string& path) const {
  std::vector<RecordedRequest> out;
  for (const auto& r : impl_->requests)
    if (r.path == path) out.push_back(r);
  return out;
}

void FakeServer::clearRequests() { impl_->requests.clear(); }

bool FakeServer::waitForRequests(std::size_t n, std::chrono::milliseconds bound) {
  return pumpGlib([&] { return impl_->requests.size() >= n; }, bound);
}

base::async::Task<void> FakeServer::untilRequests(std::size_t n) {
  if (impl_->requests.size() >= n) co_return;
  base::async::Completer<> done;
  // The waiter holds a copy of the completer, and completing that copy resumes the future awaited
  // here.
  impl_->waiters.push_back(Waiter{n, done});
  co_await done.future();
}

}  // namespace tevra::test
