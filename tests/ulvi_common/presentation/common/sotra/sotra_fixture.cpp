/*
 * Puts a SotraApi on a real HTTP stack that talks to the loopback server, with a recorder in
 * between. A call goes through PlainHttpClient into RecordingHttp, which notes the URL, hands the
 * request to SoupHttpClient and counts the answer once it is back. The API gets its base URL and
 * token as callbacks, so a test can change the token between two calls.
 */
#include "tests/ulvi_common/presentation/common/sotra/sotra_fixture.h"

#include "base/net/soup_http_client.h"
#include "ulvi_common/api/plain_http_client.h"

namespace ulvi::sotra::test {

RecordingHttp::RecordingHttp() {
  base::net::SoupHttpClientOptions options;
  options.useSystemProxy = false;
  inner_ = std::make_shared<base::net::SoupHttpClient>(options);
}

base::async::Task<base::net::HttpResponse> RecordingHttp::send(base::net::HttpRequest request) {
  urls.push_back(request.url);
  auto inner = inner_;
  auto sending = inner->send(std::move(request));
  auto response = co_await sending;
  // Skipped when the send throws, so a failed request adds to urls but not to answered.
  ++answered;
  co_return response;
}

base::async::Task<std::unique_ptr<base::net::HttpStream>> RecordingHttp::openStream(base::net::HttpRequest request) {
  urls.push_back(request.url);
  auto inner = inner_;
  auto opening = inner->openStream(std::move(request));
  auto stream = co_await opening;
  ++answered;
  co_return stream;
}

SotraApiTest::SotraApiTest() {
  SotraApi::Services services;
  services.baseUrl = [this] { return server.url("/broker"); };
  services.userJwt = [this](const std::string& url) -> std::optional<std::string> {
    // The token is given out for the broker's base URL only; a different URL gets none.
    return url == server.url("/broker") ? jwt : std::nullopt;
  };
  services.http = std::make_shared<api::PlainHttpClient>(nullptr, http);
  api_ = std::make_shared<SotraApi>(std::move(services));
}

}  // namespace ulvi::sotra::test
