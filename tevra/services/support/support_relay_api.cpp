#include "tevra/services/support/support_relay_api.h"

#include <exception>

#include "base/async/cancellation.h"
#include "base/async/combinators.h"
#include "base/net/errors.h"
#include "base/net/http_client.h"
#include "base/net/url.h"

namespace tevra::services::support {

using base::json::Json;

namespace {

// A member in text form: a string as it is, another value as JSON text, missing or null as "".
std::string relayMemberText(const Json& object, const char* key) {
  if (!object.is_object()) return {};
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return {};
  if (it->is_string()) return it->get<std::string>();
  return base::json::dumpJson(*it);
}

bool relayIs2xx(int status) { return status >= 200 && status <= 299; }

}  // namespace

Json SupportRelaySeenSensor::toJson() const {
  Json out = Json::object();
  out["roomId"] = roomId;
  if (rssi) out["rssi"] = *rssi;
  return out;
}

SupportRelayActiveSession SupportRelayActiveSession::fromJson(const Json& object) {
  return SupportRelayActiveSession{relayMemberText(object, "id"), relayMemberText(object, "conversationId"),
                                   relayMemberText(object, "roomId"), relayMemberText(object, "organizationLabel")};
}

struct SupportRelayApi::Answer {
  int status = 0;
  std::string body;
};

SupportRelayApi::SupportRelayApi(std::string baseUrl, std::function<std::string()> token,
                                 std::shared_ptr<base::net::HttpClient> http, base::async::Millis timeout)
    : baseUrl_(std::move(baseUrl)), token_(std::move(token)), http_(std::move(http)), timeout_(timeout) {}

SupportRelayApi::~SupportRelayApi() = default;

std::vector<std::pair<std::string, std::string>> SupportRelayApi::_headers() const {
  std::vector<std::pair<std::string, std::string>> headers{{"Content-Type", "application/json"}};
  const std::string token = token_ ? token_() : std::string();
  if (!token.empty()) headers.emplace_back("Authorization", "Bearer " + token);
  return headers;
}

base::async::Task<SupportRelayApi::Answer> SupportRelayApi::request(std::string method, std::string path,
                                                                    std::string body) {
  base::net::HttpRequest req;
  req.method = std::move(method);
  req.url = baseUrl_ + path;
  req.headers = _headers();
  req.body = std::move(body);
  req.sensitiveHeaders = {"Authorization"};
  auto http = http_;
  auto send = [&req, http](base::async::CancellationToken t) {
    req.cancel = t;
    return http->send(req);
  };
  auto response = co_await base::async::withTimeout(send, timeout_);
  co_return Answer{response.status, std::move(response.body)};
}

base::async::Task<bool> SupportRelayApi::post(std::string path, Json body) {
  try {
    auto answer = co_await request("POST", std::move(path), base::json::dumpJson(body));
    co_return relayIs2xx(answer.status);
  } catch (...) {
    co_return false;
  }
}

std::optional<std::string> SupportRelayApi::sessionPath(const std::string& sessionId, const char* suffix) {
  if (sessionId.empty() || sessionId == "." || sessionId == "..") return std::nullopt;
  return "/api/support/session/" + base::net::encodePathSegment(sessionId) + suffix;
}

base::async::Task<bool> SupportRelayApi::postHeartbeat(std::string relayInstanceId,
                                                       std::vector<SupportRelaySeenSensor> sensors) {
  Json body = Json::object();
  body["relayInstanceId"] = relayInstanceId;
  Json list = Json::array();
  for (const auto& s : sensors) list.push_back(s.toJson());
  body["sensors"] = std::move(list);
  co_return co_await post("/api/support/relay/heartbeat", std::move(body));
}

base::async::Task<std::optional<SupportRelayActiveSession>> SupportRelayApi::getActiveForRelay(
    std::string relayInstanceId) {
  auto answer = co_await request(
      "GET", "/api/support/session/active-for-relay?relayInstanceId=" + base::net::encodeQueryValue(relayInstanceId),
      std::string());
  if (answer.status == 204) co_return std::nullopt;
  if (!relayIs2xx(answer.status))
    throw SupportRelayHttpError("get active-for-relay " + std::to_string(answer.status), baseUrl_);
  Json parsed = base::json::parseJsonLenient(answer.body);
  if (!parsed.is_object()) co_return std::nullopt;
  co_return SupportRelayActiveSession::fromJson(parsed);
}

base::async::Task<bool> SupportRelayApi::appendIo(std::string sessionId, std::string contentBase64, std::string kind) {
  auto path = sessionPath(sessionId, "/io");
  if (!path) co_return false;
  Json body = Json::object();
  body["contentBase64"] = std::move(contentBase64);
  body["kind"] = std::move(kind);
  co_return co_await post(std::move(*path), std::move(body));
}

base::async::Task<bool> SupportRelayApi::closeSession(std::string sessionId, std::string reason) {
  auto path = sessionPath(sessionId, "/close");
  if (!path) co_return false;
  Json body = Json::object();
  body["reason"] = std::move(reason);
  co_return co_await post(std::move(*path), std::move(body));
}

}  // namespace tevra::services::support
