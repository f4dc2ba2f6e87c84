#pragma once

// The HTTP client under every API client: it bounds the wait for an answer's status and headers to 300
// seconds and turns the HTML page a captive portal puts in the way of a request into a JSON answer with
// status 511, so callers see an ordinary unsuccessful answer instead of an HTML body they cannot read.

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "base/net/http_client.h"

namespace ulvi::api {

class HttpClientWithTimeout final : public base::net::HttpClient {
 public:
  static constexpr std::chrono::seconds kAnswerTimeout{300};
  // Reading the whole body once the headers are in, unless the request sets its own bodyTimeout.
  static constexpr std::chrono::seconds kBodyTimeout{300};
  static constexpr int kCaptivePortalStatus = 511;
  static constexpr std::string_view kCaptivePortalReason = "Network Authentication Required (captive portal)";

  explicit HttpClientWithTimeout(std::shared_ptr<base::net::HttpClient> inner) : inner_(std::move(inner)) {}

  // Fails with base::net::HttpTimeoutError when status and headers take longer than 300 s, or reading the
  // body longer than the request's bodyTimeout (300 s when unset), with base::net::HttpBodyTooLargeError when the body
  // passes the request's maxBodyBytes (base::net::kDefaultMaxBodyBytes when unset). An answer whose content type
  // contains "text/html" and whose text looks like a captive portal (contains "fgtauth" or "window.location", or starts
  // with "<html" after leading white space, in any case) comes back as status 511 with a JSON body; every other answer
  // as received.
  base::async::Task<base::net::HttpResponse> send(base::net::HttpRequest request) override;
  // Event streams: the same bound on the head; the stream as the wrapped client gives it.
  base::async::Task<std::unique_ptr<base::net::HttpStream>> openStream(base::net::HttpRequest request) override;

  // Lets the wrapped client go; later requests fail with std::logic_error. Requests already sent finish.
  void close() { inner_.reset(); }
  bool isClosed() const { return inner_ == nullptr; }

  // Whether an HTML answer's text is a captive portal's page.
  static bool isCaptivePortalPage(std::string_view body);
  // The JSON text of the 511 answer.
  static std::string captivePortalBody();

 private:
  std::shared_ptr<base::net::HttpClient> inner_;
};

// Sends through `inner` with 300 s for status and headers and the request's bodyTimeout (300 s when
// unset) for the whole body, which is held to maxBodyBytes; the time-outs end as base::net::HttpTimeoutError
// and cancel the wrapped request. No answer is rewritten: the plain requests go this way too.
base::async::Task<base::net::HttpResponse> sendWithinBounds(std::shared_ptr<base::net::HttpClient> inner,
                                                            base::net::HttpRequest request);

}  // namespace ulvi::api
