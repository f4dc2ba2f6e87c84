#include "base/net/soup_http_client.h"

#include <gio/gio.h>
#include <libsoup/soup.h>

#include <cstdint>
#include <string_view>
#include <utility>

#include "base/async/completer.h"
#include "base/async/scheduler.h"
#include "base/net/redirect.h"
#include "base/net/url.h"

namespace base::net {

using base::async::Completer;
using base::async::Millis;
using base::async::Scheduler;
using base::async::Task;
using base::async::TimerHandle;

namespace {

// Owns one reference to a GObject.
template <class T>
class GRef {
 public:
  GRef() = default;
  static GRef adopt(T* p) {
    GRef r;
    r.p_ = p;
    return r;
  }
  static GRef ref(T* p) {
    if (p) g_object_ref(p);
    return adopt(p);
  }
  GRef(const GRef& o) : p_(o.p_) {
    if (p_) g_object_ref(p_);
  }
  GRef(GRef&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  GRef& operator=(GRef o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ~GRef() {
    if (p_) g_object_unref(p_);
  }
  T* get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  void reset() { GRef().swap(*this); }
  void swap(GRef& o) noexcept { std::swap(p_, o.p_); }

 private:
  T* p_ = nullptr;
};

using ResultCompleter = Completer<GRef<GAsyncResult>>;

// The GAsyncReadyCallback of every operation: hands the result to the waiting coroutine.
void onReady(GObject*, GAsyncResult* result, gpointer data) {
  auto* box = static_cast<ResultCompleter*>(data);
  ResultCompleter c = *box;
  delete box;
  c.tryComplete(GRef<GAsyncResult>::ref(result));
}

Headers headersOf(SoupMessageHeaders* h) {
  Headers out;
  soup_message_headers_foreach(
      h, [](const char* name, const char* value, gpointer data) { static_cast<Headers*>(data)->add(name, value); },
      &out);
  return out;
}

// libsoup 3.2 ends the body without an error when the connection closes between two chunks of a
// chunked answer (later versions report it), so a cut answer would pass for a whole one. Its body
// stream knows whether the last chunk came. That state is private: it is read only after its layout
// was checked against what the stream shows publicly (its base stream and its encoding); when the
// check fails nothing is concluded.
bool chunkedBodyCutShort(GInputStream* stream) {
  static const GType bodyType = g_type_from_name("SoupBodyInputStream");
  if (!bodyType) return false;
  GInputStream* s = stream;
  while (s && G_OBJECT_TYPE(s) != bodyType)
    s = G_IS_FILTER_INPUT_STREAM(s) ? g_filter_input_stream_get_base_stream(G_FILTER_INPUT_STREAM(s)) : nullptr;
  if (!s) return false;
  struct BodyStreamState {
    GInputStream* base;
    SoupEncoding encoding;
    goffset readLength;
    int chunkedState;  // chunk size, chunk end, chunk, trailers, done
    gboolean eof;
    goffset pos;
  };
  constexpr int kTrailers = 3;
  const gint offset = g_type_class_get_instance_private_offset(g_type_class_peek(bodyType));
  const auto* state = reinterpret_cast<const BodyStreamState*>(reinterpret_cast<const char*>(s) + offset);
  SoupEncoding encoding = SOUP_ENCODING_UNRECOGNIZED;
  g_object_get(s, "encoding", &encoding, nullptr);
  if (encoding != SOUP_ENCODING_CHUNKED || state->encoding != encoding ||
      state->base != g_filter_input_stream_get_base_stream(G_FILTER_INPUT_STREAM(s)))
    return false;
  return !state->eof && state->chunkedState >= 0 && state->chunkedState < kTrailers;
}

bool hasRequestBody(const HttpRequest& r) {
  return !r.body.empty() || r.method == "POST" || r.method == "PUT" || r.method == "PATCH";
}

}  // namespace

struct SoupHttpClient::Impl {
  explicit Impl(SoupHttpClientOptions o) : options(std::move(o)) {
    session = GRef<SoupSession>::adopt(soup_session_new_with_options("max-conns-per-host", options.maxConnsPerHost,
                                                                     "max-conns", options.maxConns, "user-agent",
                                                                     options.userAgent.c_str(), nullptr));
    if (!options.useSystemProxy) soup_session_set_proxy_resolver(session.get(), nullptr);
  }
  SoupHttpClientOptions options;
  GRef<SoupSession> session;
};

namespace {

using Impl = SoupHttpClient::Impl;

// One request, across its redirect hops and (for a stream) the reading of its body.
struct Call {
  Call(std::shared_ptr<Impl> i, HttpRequest r)
      : impl(std::move(i)), req(std::move(r)), cancellable(GRef<GCancellable>::adopt(g_cancellable_new())) {}
  ~Call() { releaseBody(false); }

  std::shared_ptr<Impl> impl;
  HttpRequest req;                 // the current hop's (redirects rewrite it)
  GRef<GCancellable> cancellable;  // cancelled by the token, a time-out or close()
  base::async::CancellationRegistration registration;
  const char* timedOut = nullptr;  // "connect", "head" or "body" once a time-out fired
  TimerHandle connectTimer;        // the current hop's, until its connection is up
  bool closed = false;
  bool reading = false;
  GRef<SoupMessage> message;
  GRef<GInputStream> body;
  int status = 0;
  std::string reason;
  Headers headers;

  std::string where() const { return req.method + " " + redactUrl(req.url); }

  void timeOut(const char* phase) {
    if (!timedOut) timedOut = phase;
    g_cancellable_cancel(cancellable.get());
  }

  // Ends the body: `clean` after the end was read (the connection goes back to the pool),
  // otherwise with the cancellable cancelled, which drops the connection without blocking.
  void releaseBody(bool clean) {
    if (!body) return;
    auto stream = std::move(body);
    if (!clean) g_cancellable_cancel(cancellable.get());
    g_input_stream_close(stream.get(), clean ? nullptr : cancellable.get(), nullptr);
  }

  void close() {
    closed = true;
    g_cancellable_cancel(cancellable.get());
    // A pending read keeps the stream busy; it releases the body when it comes back.
    if (!reading) releaseBody(false);
  }

  // Throws the error matching `error` (consumed); the body is dropped.
  [[noreturn]] void fail(GError* error) {
    const GQuark domain = error->domain;
    const int code = error->code;
    const std::string text = error->message ? error->message : "";
    g_error_free(error);
    releaseBody(false);
    if (domain == G_IO_ERROR && code == G_IO_ERROR_CANCELLED) {
      if (timedOut && std::string_view(timedOut) == "connect")
        throw HttpConnectionError(where() + ": connect time-out");
      if (timedOut) throw HttpTimeoutError(where() + ": " + timedOut + " time-out");
      throw HttpCancelledError(where() + ": cancelled");
    }
    if (domain == G_IO_ERROR && code == G_IO_ERROR_TIMED_OUT) throw HttpTimeoutError(where() + ": " + text);
    if (domain == G_TLS_ERROR) throw HttpTlsError(where() + ": " + text);
    throw HttpConnectionError(where() + ": " + text);
  }
};

std::shared_ptr<Call> makeCall(std::shared_ptr<Impl> impl, HttpRequest req) {
  auto call = std::make_shared<Call>(std::move(impl), std::move(req));
  if (call->req.cancel.isCancelled()) throw HttpCancelledError(call->where() + ": cancelled");
  std::weak_ptr<Call> weak = call;
  call->registration = call->req.cancel.onCancel([weak] {
    if (auto c = weak.lock()) g_cancellable_cancel(c->cancellable.get());
  });
  return call;
}

GRef<SoupMessage> buildMessage(const Call& call) {
  const HttpRequest& r = call.req;
  auto origin = parseOrigin(r.url);
  if (!origin || (origin->scheme != "http" && origin->scheme != "https"))
    throw HttpError(call.where() + ": not an http(s) URL");
  GUri* uri = g_uri_parse(r.url.c_str(), static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS), nullptr);
  if (!uri) throw HttpError(call.where() + ": invalid URL");
  SoupMessage* raw = soup_message_new_from_uri(r.method.c_str(), uri);
  g_uri_unref(uri);
  if (!raw) throw HttpError(call.where() + ": invalid URL");
  auto msg = GRef<SoupMessage>::adopt(raw);
  soup_message_add_flags(raw, SOUP_MESSAGE_NO_REDIRECT);
  SoupMessageHeaders* h = soup_message_get_request_headers(raw);
  for (const auto& [name, value] : r.headers) soup_message_headers_append(h, name.c_str(), value.c_str());
  if (hasRequestBody(r)) {
    GBytes* bytes = g_bytes_new(r.body.data(), r.body.size());
    soup_message_set_request_body_from_bytes(raw, nullptr, bytes);
    g_bytes_unref(bytes);
  }
  return msg;
}

// Stops the hop's connect timer once its connection is up: the socket client's "complete" event for a new
// connection, the written request headers for a pooled one (which has no network events).
void connectionUp(gpointer data) {
  if (auto c = static_cast<std::weak_ptr<Call>*>(data)->lock()) c->connectTimer.cancel();
}

void watchConnect(const std::shared_ptr<Call>& call, SoupMessage* msg, Millis limit) {
  std::weak_ptr<Call> weak = call;
  call->connectTimer = Scheduler::current().after(limit, [weak] {
    if (auto c = weak.lock()) c->timeOut("connect");
  });
  auto destroy = [](gpointer data, GClosure*) { delete static_cast<std::weak_ptr<Call>*>(data); };
  g_signal_connect_data(msg, "network-event",
                        G_CALLBACK(+[](SoupMessage*, GSocketClientEvent event, GIOStream*, gpointer data) {
                          if (event == G_SOCKET_CLIENT_COMPLETE) connectionUp(data);
                        }),
                        new std::weak_ptr<Call>(weak), destroy, GConnectFlags{});
  g_signal_connect_data(msg, "wrote-headers", G_CALLBACK(+[](SoupMessage*, gpointer data) { connectionUp(data); }),
                        new std::weak_ptr<Call>(weak), destroy, GConnectFlags{});
}

// The next piece of the body, nullopt at its end or once the call was closed.
Task<std::optional<std::string>> readChunk(std::shared_ptr<Call> call) {
  if (!call->body || call->closed) co_return std::nullopt;
  ResultCompleter done;
  call->reading = true;
  g_input_stream_read_bytes_async(call->body.get(), 64 * 1024, G_PRIORITY_DEFAULT, call->cancellable.get(), onReady,
                                  new ResultCompleter(done));
  GRef<GAsyncResult> result = co_await done.future();
  call->reading = false;
  GError* error = nullptr;
  GBytes* bytes = g_input_stream_read_bytes_finish(call->body.get(), result.get(), &error);
  if (call->closed) {
    if (bytes) g_bytes_unref(bytes);
    if (error) g_error_free(error);
    call->releaseBody(false);
    co_return std::nullopt;
  }
  if (!bytes) call->fail(error);
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  std::optional<std::string> chunk;
  if (size > 0) chunk.emplace(data, size);
  g_bytes_unref(bytes);
  if (!chunk) {
    if (chunkedBodyCutShort(call->body.get())) {
      call->releaseBody(false);
      throw HttpConnectionError(call->where() + ": the connection closed before the last chunk of the body");
    }
    call->releaseBody(true);
  }
  co_return chunk;
}

// The whole body within `limit`, at most `maxBytes` of it. A body that would grow past the maximum
// ends the read at once (its Content-Length already when it declares one) and drops the connection.
Task<std::string> readAll(std::shared_ptr<Call> call, Millis limit, std::size_t maxBytes) {
  auto tooLarge = [&] {
    call->releaseBody(false);
    return HttpBodyTooLargeError(call->where() + ": body larger than the maximum of " + std::to_string(maxBytes) +
                                 " bytes");
  };
  if (call->message) {
    SoupMessageHeaders* h = soup_message_get_response_headers(call->message.get());
    if (soup_message_headers_get_encoding(h) == SOUP_ENCODING_CONTENT_LENGTH &&
        static_cast<std::uint64_t>(soup_message_headers_get_content_length(h)) > maxBytes)
      throw tooLarge();
  }
  std::weak_ptr<Call> weak = call;
  TimerHandle timer = Scheduler::current().after(limit, [weak] {
    if (auto c = weak.lock()) c->timeOut("body");
  });
  std::string out;
  for (;;) {
    auto next = readChunk(call);
    std::optional<std::string> chunk = co_await next;
    if (!chunk) break;
    if (chunk->size() > maxBytes - out.size()) throw tooLarge();
    out += *chunk;
  }
  co_return out;
}

// Sends the request and follows redirects until a response that is not one is in;
// its status and headers are then on the call, its body ready to read.
Task<void> sendHead(std::shared_ptr<Call> call) {
  const SoupHttpClientOptions& opts = call->impl->options;
  const Millis headLimit = call->req.headTimeout.value_or(opts.headTimeout);
  const Millis bodyLimit = call->req.bodyTimeout.value_or(opts.bodyTimeout);
  const std::size_t maxBytes = call->req.maxBodyBytes.value_or(opts.maxBodyBytes);
  std::weak_ptr<Call> weak = call;
  for (int hop = 0;; ++hop) {
    GRef<SoupMessage> msg = buildMessage(*call);
    TimerHandle timer = Scheduler::current().after(headLimit, [weak] {
      if (auto c = weak.lock()) c->timeOut("head");
    });
    if (auto connectLimit = call->req.connectTimeout ? call->req.connectTimeout : opts.connectTimeout)
      watchConnect(call, msg.get(), *connectLimit);
    ResultCompleter done;
    soup_session_send_async(call->impl->session.get(), msg.get(), G_PRIORITY_DEFAULT, call->cancellable.get(), onReady,
                            new ResultCompleter(done));
    GRef<GAsyncResult> result = co_await done.future();
    timer.cancel();
    call->connectTimer.cancel();
    GError* error = nullptr;
    GInputStream* stream = soup_session_send_finish(call->impl->session.get(), result.get(), &error);
    if (!stream) call->fail(error);
    call->message = msg;
    call->body = GRef<GInputStream>::adopt(stream);

    const int status = static_cast<int>(soup_message_get_status(msg.get()));
    SoupMessageHeaders* responseHeaders = soup_message_get_response_headers(msg.get());
    const char* location = soup_message_headers_get_one(responseHeaders, "Location");
    if (isFollowedRedirect(status) && location) {
      if (hop >= opts.maxRedirects) {
        call->releaseBody(false);
        throw HttpRedirectError(call->where() + ": more than " + std::to_string(opts.maxRedirects) + " redirects");
      }
      auto target = resolveUrl(call->req.url, location);
      auto origin = target ? parseOrigin(*target) : std::nullopt;
      if (!origin || (origin->scheme != "http" && origin->scheme != "https")) {
        call->releaseBody(false);
        throw HttpRedirectError(call->where() + ": redirect to a URL that is not http(s)");
      }
      // Read the (small) redirect body so the connection can serve the next hop.
      auto drain = readAll(call, bodyLimit, maxBytes);
      co_await drain;
      applyRedirect(call->req, status, *target);
      continue;
    }
    call->status = status;
    const char* reason = soup_message_get_reason_phrase(msg.get());
    call->reason = reason ? reason : "";
    call->headers = headersOf(responseHeaders);
    co_return;
  }
}

Task<HttpResponse> sendCall(std::shared_ptr<Impl> impl, HttpRequest req) {
  auto call = makeCall(impl, std::move(req));
  auto head = sendHead(call);
  co_await head;
  auto bodyTask = readAll(call, call->req.bodyTimeout.value_or(impl->options.bodyTimeout),
                          call->req.maxBodyBytes.value_or(impl->options.maxBodyBytes));
  std::string body = co_await bodyTask;
  HttpResponse response;
  response.status = call->status;
  response.reason = call->reason;
  response.headers = std::move(call->headers);
  response.body = std::move(body);
  response.finalUrl = call->req.url;
  co_return response;
}

class SoupHttpStream final : public HttpStream {
 public:
  SoupHttpStream(std::shared_ptr<Call> call, std::optional<Millis> idle) : call_(std::move(call)), idle_(idle) {}
  ~SoupHttpStream() override { call_->close(); }

  int status() const override { return call_->status; }
  const std::string& reason() const override { return call_->reason; }
  const Headers& headers() const override { return call_->headers; }
  const std::string& finalUrl() const override { return call_->req.url; }
  Task<std::optional<std::string>> nextChunk() override { return next(call_, idle_); }
  void close() override { call_->close(); }

 private:
  static Task<std::optional<std::string>> next(std::shared_ptr<Call> call, std::optional<Millis> idle) {
    TimerHandle timer;
    if (idle) {
      std::weak_ptr<Call> weak = call;
      timer = Scheduler::current().after(*idle, [weak] {
        if (auto c = weak.lock()) c->timeOut("idle");
      });
    }
    auto read = readChunk(call);
    std::optional<std::string> chunk = co_await read;
    co_return chunk;
  }

  std::shared_ptr<Call> call_;
  std::optional<Millis> idle_;
};

Task<std::unique_ptr<HttpStream>> openCall(std::shared_ptr<Impl> impl, HttpRequest req) {
  auto call = makeCall(impl, std::move(req));
  auto head = sendHead(call);
  co_await head;
  const auto idle = call->req.bodyTimeout ? call->req.bodyTimeout : impl->options.streamIdleTimeout;
  std::unique_ptr<HttpStream> stream = std::make_unique<SoupHttpStream>(call, idle);
  co_return std::move(stream);
}

}  // namespace

SoupHttpClient::SoupHttpClient(SoupHttpClientOptions options) : impl_(std::make_shared<Impl>(std::move(options))) {}
SoupHttpClient::~SoupHttpClient() = default;

Task<HttpResponse> SoupHttpClient::send(HttpRequest request) { return sendCall(impl_, std::move(request)); }

Task<std::unique_ptr<HttpStream>> SoupHttpClient::openStream(HttpRequest request) {
  return openCall(impl_, std::move(request));
}

}  // namespace base::net
