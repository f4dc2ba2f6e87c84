#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "base/async/task.h"
#include "base/net/http_client.h"
#include "base/net/url.h"
#include "ulvi_common/data/network/rest/answer.h"
#include "ulvi_common/data/network/rest/interceptor.h"
#include "ulvi_common/data/network/rest/json_serializable_converter.h"
#include "ulvi_common/data/network/rest/request.h"
#include "ulvi_common/data/network/rest/response.h"

namespace ulvi::rest {

// One server base URL, the HTTP client that sends to it, its converter and interceptors (kept in the order
// given), and the services bound to it. Every request goes: body encoder, interceptors in order, answer
// decoder, HTTP call (redirects followed by the HTTP client); the answer comes back the reverse way. No
// error converter, no authenticator. Loop thread only; several requests may run at once.
class RestClient : public std::enable_shared_from_this<RestClient> {
 public:
  // Throws std::invalid_argument when `baseUrl` is not an absolute http(s) URL.
  static std::shared_ptr<RestClient> create(std::string baseUrl, std::shared_ptr<base::net::HttpClient> httpClient,
                                            std::unique_ptr<JsonSerializableConverter> converter,
                                            std::vector<std::shared_ptr<Interceptor>> interceptors);

  const std::string& baseUrl() const { return baseUrl_; }
  // Scheme, host and port of the base URL.
  const base::net::Origin& origin() const { return origin_; }
  // Null once closed.
  const std::shared_ptr<base::net::HttpClient>& httpClient() const { return httpClient_; }
  const JsonSerializableConverter& converter() const { return *converter_; }
  const std::vector<std::shared_ptr<Interceptor>>& interceptors() const { return interceptors_; }

  // The services bound to this client, by type (held weakly: a service owns its client, not the reverse).
  template <class S>
  void bindService(const std::shared_ptr<S>& service) {
    services_[std::type_index(typeid(S))] = service;
  }
  template <class S>
  std::shared_ptr<S> service() const {
    auto it = services_.find(std::type_index(typeid(S)));
    if (it == services_.end()) return nullptr;
    return std::static_pointer_cast<S>(it->second.lock());
  }

  // Lets the HTTP client go and empties the service table. Requests sent afterwards fail with
  // std::logic_error; requests already past their HTTP step finish.
  void close();
  bool isClosed() const { return closed_; }

  // An operation's request: the method, the path template filled by expandPath, the query map, the body.
  Request newRequest(std::string method, std::string_view pathTemplate, const PathArgs& pathArgs, Query query,
                     std::optional<RequestBody> body) const;

  // Sends `request` through the whole chain and completes with the decoded answer. Transport errors
  // (base::net::HttpError, cancellation) and RestTypeError / MissingFactoryError pass to the caller.
  base::async::Task<DynamicResponse> send(Request request, AnswerType answer);

  // One operation, as the operation groups write them: registers the answer's reader, builds the request,
  // sends it and types the answer. Returns the task; the client stays alive until it completes.
  //   return restClient().call<answer::Record<ulvicore::ULVIResponseBoolean>>(
  //       "DELETE", "/user/{userOid}", {{"userOid", userOid}});
  template <class A>
  base::async::Task<Response<typename A::Type>> call(std::string method, std::string pathTemplate,
                                                     PathArgs pathArgs = {}, Query query = {},
                                                     std::optional<RequestBody> body = std::nullopt);

 private:
  friend class Chain;
  RestClient(std::string baseUrl, base::net::Origin origin, std::shared_ptr<base::net::HttpClient> httpClient,
             std::unique_ptr<JsonSerializableConverter> converter,
             std::vector<std::shared_ptr<Interceptor>> interceptors);

  // The untyped part of call(), compiled once: registers the reader, builds and sends the request. Each
  // operation's own coroutine is then only the typing of the answer.
  base::async::Task<DynamicResponse> sendOperation(void (*registerReader)(), AnswerType (*answerType)(),
                                                   std::string method, std::string pathTemplate, PathArgs pathArgs,
                                                   Query query, std::optional<RequestBody> body);
  template <class T>
  static base::async::Task<Response<T>> typed(base::async::Task<DynamicResponse> sending);

  // Interceptor `index` onwards, then the decoder and the HTTP call.
  static base::async::Task<DynamicResponse> runFrom(std::shared_ptr<RestClient> self, std::size_t index,
                                                    Request request, AnswerType answer);
  static base::async::Task<DynamicResponse> decodeAndSend(std::shared_ptr<RestClient> self, Request request,
                                                          AnswerType answer);

  std::string baseUrl_;
  base::net::Origin origin_;
  std::shared_ptr<base::net::HttpClient> httpClient_;
  std::unique_ptr<JsonSerializableConverter> converter_;
  std::vector<std::shared_ptr<Interceptor>> interceptors_;
  std::unordered_map<std::type_index, std::weak_ptr<void>> services_;
  bool closed_ = false;
};

template <class A>
base::async::Task<Response<typename A::Type>> RestClient::call(std::string method, std::string pathTemplate,
                                                               PathArgs pathArgs, Query query,
                                                               std::optional<RequestBody> body) {
  return typed<typename A::Type>(sendOperation(&A::registerReader, &A::answerType, std::move(method),
                                               std::move(pathTemplate), std::move(pathArgs), std::move(query),
                                               std::move(body)));
}

template <class T>
base::async::Task<Response<T>> RestClient::typed(base::async::Task<DynamicResponse> sending) {
  DynamicResponse raw = co_await sending;
  co_return typedResponse<T>(std::move(raw));
}

}  // namespace ulvi::rest
