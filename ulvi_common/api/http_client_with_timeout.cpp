/*
 * Bounds a request twice, once until status and headers are in and once for the whole body, and
 * replaces a captive portal's HTML page with a JSON answer. send goes through sendWithinBounds,
 * which opens the stream with openBounded, copies the head and collects the body with readBody;
 * only then is the text examined. openStream ends after openBounded, so the time and size limits
 * on the body and the portal check do not apply there. Either time-out also stops the wrapped
 * request and reaches the caller as HttpTimeoutError.
 */
#include "ulvi_common/api/http_client_with_timeout.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "base/async/combinators.h"
#include "base/json/json.h"
#include "base/net/url.h"
#include "ulvi_common/utils/logged_url.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::api {

using base::net::HttpRequest;
using base::net::HttpResponse;
using base::net::HttpStream;

namespace {

std::string lowerAscii(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return out;
}

// The request as the wrapped client gets it: its own head time-out ends (and frees) the request at the same
// moment this client stops waiting.
HttpRequest bounded(HttpRequest request) {
  request.headTimeout = std::chrono::duration_cast<std::chrono::milliseconds>(HttpClientWithTimeout::kAnswerTimeout);
  return request;
}

// Takes the wrapped client by value: the coroutine keeps its own reference, so a close() during
// the wait does not pull the client away from a request already sent.
base::async::Task<std::unique_ptr<HttpStream>> openBounded(std::shared_ptr<base::net::HttpClient> inner,
                                                           HttpRequest request) {
  if (!inner) throw std::logic_error("HttpClientWithTimeout: client closed");
  // Built before the request is moved away, and from the redacted URL because it ends up in
  // exception texts.
  const std::string what = request.method + " " + base::net::redactUrl(request.url);
  // Giving up cancels the wrapped request too, so it does not live on with its connection.
  auto open = [&](base::async::CancellationToken gaveUp) {
    HttpRequest sent = bounded(std::move(request));
    // The caller's own token is joined, not replaced: a cancel by the caller and the time-out each
    // end the request.
    sent.cancel = base::async::anyOf(sent.cancel, gaveUp);
    return inner->openStream(std::move(sent));
  };
  try {
    co_return co_await base::async::withTimeout(
        open, std::chrono::duration_cast<std::chrono::milliseconds>(HttpClientWithTimeout::kAnswerTimeout));
  } catch (const base::async::TimeoutError&) {
    throw base::net::HttpTimeoutError(what + ": no answer within " +
                                      std::to_string(HttpClientWithTimeout::kAnswerTimeout.count()) + " s");
  }
}

// The whole body, refused past `maxBytes`. It owns the stream, so it may outlive a caller that gave up;
// giving up closes the stream, which ends a pending read.
base::async::Task<std::string> readBody(std::shared_ptr<HttpStream> stream, std::size_t maxBytes, std::string what,
                                        base::async::CancellationToken gaveUp) {
  // The callback holds the stream weakly, so a registered callback alone does not keep it alive;
  // the coroutine's parameter is the owner while the body is read.
  std::weak_ptr<HttpStream> weak = stream;
  auto closeOnGiveUp = gaveUp.onCancel([weak] {
    if (auto s = weak.lock()) s->close();
  });
  std::string body;
  while (auto chunk = co_await stream->nextChunk()) {
    // Compares with the room left instead of adding sizes. The body never grows past maxBytes, so
    // the subtraction cannot wrap: with a maximum of 10 and 8 bytes read, a chunk of 2 is accepted
    // and one of 3 is refused.
    if (chunk->size() > maxBytes - body.size()) {
      stream->close();
      throw base::net::HttpBodyTooLargeError(what + ": body larger than the maximum of " + std::to_string(maxBytes) +
                                             " bytes");
    }
    body += *chunk;
  }
  co_return body;
}

}  // namespace

base::async::Task<HttpResponse> sendWithinBounds(std::shared_ptr<base::net::HttpClient> inner, HttpRequest request) {
  // The text, the size limit and the time limit are taken out here because the request is moved
  // into openBounded below.
  const std::string what = request.method + " " + base::net::redactUrl(request.url);
  const std::size_t maxBytes = request.maxBodyBytes.value_or(base::net::kDefaultMaxBodyBytes);
  const auto bodyLimit = request.bodyTimeout.value_or(
      std::chrono::duration_cast<std::chrono::milliseconds>(HttpClientWithTimeout::kBodyTimeout));
  // The wrapped stream's idle bound is the whole body's bound at most.
  request.bodyTimeout = bodyLimit;
  std::shared_ptr<HttpStream> stream = co_await openBounded(std::move(inner), std::move(request));

  HttpResponse response;
  response.status = stream->status();
  response.reason = stream->reason();
  response.headers = stream->headers();
  response.finalUrl = stream->finalUrl();
  // A server that stalls after its headers must not hold its caller forever.
  auto read = [&](base::async::CancellationToken gaveUp) { return readBody(stream, maxBytes, what, gaveUp); };
  try {
    // This limit starts once the head is in, so with the defaults a slow request can take about
    // 300 + 300 = 600 s before it fails.
    response.body = co_await base::async::withTimeout(read, bodyLimit);
  } catch (const base::async::TimeoutError&) {
    throw base::net::HttpTimeoutError(
        what + ": body not read within " +
        std::to_string(std::chrono::duration_cast<std::chrono::seconds>(bodyLimit).count()) + " s");
  }
  co_return response;
}

// The two script markers count anywhere in the text, "<html" only at its start. A page that begins
// with "<!doctype html>" and has neither marker is therefore not taken for a portal.
bool HttpClientWithTimeout::isCaptivePortalPage(std::string_view body) {
  const std::string text = lowerAscii(base::json::toValidUtf8(body));
  if (text.find("fgtauth") != std::string::npos || text.find("window.location") != std::string::npos) return true;
  const auto start = text.find_first_not_of(" \t\r\n\f\v");
  // For an empty or blank text start is npos, and compare would throw std::out_of_range for it, so
  // that test must stay first.
  return start != std::string::npos && text.compare(start, 5, "<html") == 0;
}

std::string HttpClientWithTimeout::captivePortalBody() {
  base::json::Json body = base::json::Json::object();
  body["data"] = nullptr;
  body["error"] = "captive_portal";
  body["message"] = "Network authentication required (captive portal blocking the request)";
  return base::json::dumpJson(body);
}

base::async::Task<HttpResponse> HttpClientWithTimeout::send(HttpRequest request) {
  // Method and URL are copied for the log line below, as the request itself is moved into
  // sendWithinBounds.
  const std::string method = request.method;
  const std::string url = request.url;
  if (!inner_) throw std::logic_error("HttpClientWithTimeout: client closed");
  HttpResponse response = co_await sendWithinBounds(inner_, std::move(request));

  const std::string contentType = lowerAscii(response.headers.get("content-type").value_or(""));
  // The content type is tested first, so a JSON answer that merely contains "window.location"
  // passes through unchanged and its body is not searched.
  if (contentType.find("text/html") == std::string::npos || !isCaptivePortalPage(response.body)) co_return response;

  Logger::instance().api("⚠️ CAPTIVE PORTAL detected on " + method + " " + loggedUrl(url) + " (HTTP " +
                         std::to_string(response.status) + ", text/html) — rewriting to 511");
  HttpResponse portal;
  portal.status = kCaptivePortalStatus;
  portal.reason = std::string(kCaptivePortalReason);
  // The portal's own headers are dropped, since they describe the HTML page and not the new JSON
  // body. Its status survives only in the log line above.
  portal.headers = base::net::Headers{{"content-type", "application/json"}};
  portal.body = captivePortalBody();
  portal.finalUrl = response.finalUrl;
  co_return portal;
}

base::async::Task<std::unique_ptr<HttpStream>> HttpClientWithTimeout::openStream(HttpRequest request) {
  co_return co_await openBounded(inner_, std::move(request));
}

}  // namespace ulvi::api
