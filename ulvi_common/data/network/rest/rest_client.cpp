/*
 * Builds a request from an operation's parts, passes it through the interceptors and turns the
 * HTTP answer into a decoded response. Control runs from sendOperation to send, then into runFrom,
 * which hands an interceptor a Chain; its proceed re-enters runFrom one place further on, until
 * the list is used up and decodeAndSend makes the call. The answer returns through the same awaits
 * in reverse. These coroutines hold a shared pointer to the client, so it outlives the awaits,
 * while close may still take the HTTP client away in between.
 */
#include "ulvi_common/data/network/rest/rest_client.h"

#include <stdexcept>

#include "base/async/background.h"

namespace ulvi::rest {

std::shared_ptr<RestClient> RestClient::create(std::string baseUrl, std::shared_ptr<base::net::HttpClient> httpClient,
                                               std::unique_ptr<JsonSerializableConverter> converter,
                                               std::vector<std::shared_ptr<Interceptor>> interceptors) {
  auto origin = base::net::parseOrigin(baseUrl);
  if (!origin || (origin->scheme != "http" && origin->scheme != "https")) {
    throw std::invalid_argument("not an http(s) base URL: " + base::net::redactUrl(baseUrl));
  }
  if (!httpClient) throw std::invalid_argument("a client needs an HTTP client");
  if (!converter) throw std::invalid_argument("a client needs a converter");
  // The constructor is private, which rules out std::make_shared. A shared_ptr must own the client
  // from the start, because shared_from_this in the send functions depends on it.
  return std::shared_ptr<RestClient>(new RestClient(std::move(baseUrl), std::move(*origin), std::move(httpClient),
                                                    std::move(converter), std::move(interceptors)));
}

RestClient::RestClient(std::string baseUrl, base::net::Origin origin, std::shared_ptr<base::net::HttpClient> httpClient,
                       std::unique_ptr<JsonSerializableConverter> converter,
                       std::vector<std::shared_ptr<Interceptor>> interceptors)
    : baseUrl_(std::move(baseUrl)),
      origin_(std::move(origin)),
      httpClient_(std::move(httpClient)),
      converter_(std::move(converter)),
      interceptors_(std::move(interceptors)) {}

// The converter and interceptors stay in place, so an answer that arrives after closing can still
// be decoded, and a new request runs through the interceptors before decodeAndSend refuses it.
void RestClient::close() {
  closed_ = true;
  httpClient_.reset();
  services_.clear();
}

Request RestClient::newRequest(std::string method, std::string_view pathTemplate, const PathArgs& pathArgs, Query query,
                               std::optional<RequestBody> body) const {
  Request request;
  request.method = std::move(method);
  request.baseUrl = baseUrl_;
  request.path = expandPath(pathTemplate, pathArgs);
  request.query = std::move(query);
  request.body = std::move(body);
  // Operations take no token; the one of the scope they are started in reaches their HTTP call.
  request.cancel = base::async::CancellationScope::current();
  request.jwt = JwtScope::current();
  return request;
}

base::async::Task<DynamicResponse> RestClient::sendOperation(void (*registerReader)(), AnswerType (*answerType)(),
                                                             std::string method, std::string pathTemplate,
                                                             PathArgs pathArgs, Query query,
                                                             std::optional<RequestBody> body) {
  registerReader();
  // Taken before the first suspension: the coroutine itself holds only a raw `this`, which would
  // dangle if the caller dropped the client during the await.
  std::shared_ptr<RestClient> self = shared_from_this();
  Request request = self->newRequest(std::move(method), pathTemplate, pathArgs, std::move(query), std::move(body));
  AnswerType answer = answerType();
  base::async::Task<DynamicResponse> sending = self->send(std::move(request), std::move(answer));
  co_return co_await sending;
}

base::async::Task<DynamicResponse> RestClient::send(Request request, AnswerType answer) {
  std::shared_ptr<RestClient> self = shared_from_this();
  // Encoding happens once, ahead of index 0, so interceptors see the converted request.
  Request encoded = self->converter_->convertRequest(std::move(request));
  base::async::Task<DynamicResponse> rest = runFrom(self, 0, std::move(encoded), std::move(answer));
  co_return co_await rest;
}

base::async::Task<DynamicResponse> Chain::proceed(Request request) const {
  if (nextFunction_) return nextFunction_(std::move(request));
  // `next_` and `answer_` are left unchanged, so calling proceed again runs the same remaining
  // steps.
  return RestClient::runFrom(client_, next_, std::move(request), answer_);
}

base::async::Task<DynamicResponse> RestClient::runFrom(std::shared_ptr<RestClient> self, std::size_t index,
                                                       Request request, AnswerType answer) {
  // With two interceptors, indexes 0 and 1 call intercept with chains pointing at 1 and 2; index 2
  // equals the size and goes to HTTP. An interceptor that never calls proceed ends the descent
  // with its own answer.
  if (index < self->interceptors_.size()) {
    std::shared_ptr<Interceptor> interceptor = self->interceptors_[index];
    Chain chain(self, index + 1, std::move(request), std::move(answer));
    base::async::Task<DynamicResponse> intercepted = interceptor->intercept(std::move(chain));
    co_return co_await intercepted;
  }
  base::async::Task<DynamicResponse> sent = decodeAndSend(self, std::move(request), std::move(answer));
  co_return co_await sent;
}

base::async::Task<DynamicResponse> RestClient::decodeAndSend(std::shared_ptr<RestClient> self, Request request,
                                                             AnswerType answer) {
  // This copy keeps the HTTP client alive if close resets the member during the await. Null here
  // means closed, since create rejects a null client.
  std::shared_ptr<base::net::HttpClient> http = self->httpClient_;
  if (!http) throw ClosedClientError("request on a closed client: " + base::net::redactUrl(self->baseUrl_));
  base::net::HttpRequest httpRequest;
  httpRequest.method = request.method;
  httpRequest.url = request.url();
  httpRequest.headers = request.headers.entries();
  if (request.body) httpRequest.body = request.body->content();
  httpRequest.cancel = request.cancel;
  base::async::Task<base::net::HttpResponse> sending = http->send(std::move(httpRequest));
  base::net::HttpResponse answerHttp = co_await sending;

  DynamicResponse response;
  // The text must be read before the next line moves the answer away, and the move must precede
  // isSuccessful, which reads the status from `response.http`.
  response.bodyString = readAnswerText(answerHttp);
  response.http = std::move(answerHttp);
  if (!response.isSuccessful()) {
    // No error converter: the caller reads the status and the raw text.
    response.error = response.bodyString;
    co_return response;
  }
  std::optional<JsonSerializableConverter::JsonAnswerJob> job = self->converter_->beginResponse(response, answer);
  if (!job) co_return response;
  JsonSerializableConverter::JsonAnswerJob::Result result;
  // A text of exactly kBackgroundDecodeBytes is still decoded inline. Beyond that, the job moves
  // into the background function, so `job` must not be used afterwards.
  if (job->text.size() > kBackgroundDecodeBytes) {
    // A large answer is parsed and read into records off the loop; the records come back here.
    base::async::Task<JsonSerializableConverter::JsonAnswerJob::Result> decoding =
        base::async::runInBackground([job = std::move(*job)] { return job.run(); });
    result = co_await decoding;
  } else {
    result = job->run();
  }
  self->converter_->finishResponse(response, std::move(result));
  co_return response;
}

}  // namespace ulvi::rest
