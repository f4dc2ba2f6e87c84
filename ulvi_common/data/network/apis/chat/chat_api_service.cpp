#include "ulvi_common/data/network/apis/chat/chat_api_service.h"

#include <cctype>
#include <stdexcept>
#include <utility>

#include "base/json/json.h"
#include "base/net/http_client.h"
#include "base/net/soup_http_client.h"
#include "base/net/url.h"
#include "ulvi_common/api/admin_organization.h"
#include "ulvi_common/api/http_client_with_timeout.h"
#include "ulvi_common/constants/app_config.h"
#include "ulvi_common/constants/build_config.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/auth/interfaces/language_store_interface.h"

namespace ulvi::chat {

using base::json::Json;

namespace {

std::shared_ptr<base::net::HttpClient> defaultHttp() {
  return std::make_shared<api::HttpClientWithTimeout>(std::make_shared<base::net::SoupHttpClient>());
}

std::string lowerFirst(const std::string& key) {
  if (key.empty()) return key;
  std::string out = key;
  out[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(out[0])));
  return out;
}

std::optional<std::string> nonEmpty(std::optional<std::string> text) {
  if (text && text->empty()) return std::nullopt;
  return text;
}

Json textOrNull(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

}  // namespace

std::string pathSegment(const std::string& text) {
  // Parsers resolve "." and ".." even escaped, and an empty segment changes the route: none names anything.
  if (text.empty() || text == "." || text == "..") throw std::invalid_argument("not a path segment");
  return base::net::encodePathSegment(text);
}

ChatApiError::ChatApiError(int status, const std::string& body)
    : std::runtime_error("Chat API error " + std::to_string(status) + ": " + body), status_(status) {}

struct ChatApiService::Answer {
  int status = 0;
  std::string body;
};

ChatApiService::ChatApiService(ChatApiServiceConfig config) : config_(std::move(config)) {
  if (!config_.http) config_.http = defaultHttp();
}

ChatApiService::~ChatApiService() = default;

Json ChatApiService::toCamelCase(const Json& value) {
  if (value.is_object()) {
    Json out = Json::object();
    for (auto it = value.begin(); it != value.end(); ++it) out[lowerFirst(it.key())] = toCamelCase(it.value());
    return out;
  }
  if (value.is_array()) {
    // Objects of a list are converted; a list inside a list is left as it is.
    Json out = Json::array();
    for (const auto& element : value) out.push_back(element.is_object() ? toCamelCase(element) : element);
    return out;
  }
  return value;
}

std::vector<std::pair<std::string, std::string>> ChatApiService::headers() const {
  std::vector<std::pair<std::string, std::string>> out{{"Content-Type", "application/json"}};
  const std::string token = config_.token ? config_.token() : std::string();
  if (!token.empty()) out.emplace_back("Authorization", "Bearer " + token);
  if (config_.adminOrganization) {
    if (auto label = nonEmpty(config_.adminOrganization())) out.emplace_back("X-Karvo-Admin-Org", *label);
  }
  const std::string language = config_.language ? config_.language() : std::string();
  if (!language.empty()) out.emplace_back("X-Karvo-Lang", language);
  return out;
}

std::string ChatApiService::conversationPath(const std::string& conversationId, const std::string& tail) const {
  return "/api/chat/conversations/" + pathSegment(conversationId) + tail;
}

base::async::Task<ChatApiService::Answer> ChatApiService::request(std::string method, std::string path,
                                                                  std::optional<std::string> body) {
  base::net::HttpRequest request;
  request.method = std::move(method);
  request.url = config_.baseUrl + path;
  request.headers = headers();
  request.body = body.value_or(std::string());
  // Like Authorization, the administrator's organization is not passed on to another server by a redirect.
  request.sensitiveHeaders = {"X-Karvo-Admin-Org"};
  auto http = config_.http;
  base::net::HttpResponse response = co_await http->send(std::move(request));
  co_return Answer{response.status, std::move(response.body)};
}

base::async::Task<Json> ChatApiService::requestJson(std::string method, std::string path,
                                                    std::optional<std::string> body) {
  Answer answer = co_await request(std::move(method), std::move(path), std::move(body));
  if (answer.status < 200 || answer.status > 299) throw ChatApiError(answer.status, answer.body);
  co_return base::json::parseJsonLenient(answer.body);
}

base::async::Task<ChatConversation> ChatApiService::conversationCall(std::string path,
                                                                     std::optional<std::string> body) {
  Json json = co_await requestJson("POST", std::move(path), std::move(body));
  if (!json.is_object()) throw ChatApiTypeError("Chat API answer is not an object");
  co_return ChatConversation::fromJson(toCamelCase(json));
}

base::async::Task<std::vector<ChatConversation>> ChatApiService::getMyConversations() {
  Json json = co_await requestJson("GET", "/api/chat/conversations", std::nullopt);
  if (!json.is_array()) throw ChatApiTypeError("Chat API answer is not a list");
  std::vector<ChatConversation> out;
  for (const auto& element : json) {
    if (!element.is_object()) throw ChatApiTypeError("Chat API list element is not an object");
    out.push_back(ChatConversation::fromJson(toCamelCase(element)));
  }
  co_return out;
}

base::async::Task<ChatConversation> ChatApiService::createConversation(std::optional<std::string> subject) {
  Json body = Json::object();
  body["subject"] = textOrNull(subject);
  Json json = co_await requestJson("POST", "/api/chat/conversations", base::json::dumpJson(body));
  if (!json.is_object()) throw ChatApiTypeError("Chat API answer is not an object");
  co_return ChatConversation::fromJson(toCamelCase(json));
}

base::async::Task<std::vector<ChatMessage>> ChatApiService::getMessages(std::string conversationId, int limit) {
  const std::string path =
      conversationPath(conversationId, "/messages?limit=" + std::to_string(limit) + "&offset=" + std::to_string(0));
  Json json = co_await requestJson("GET", path, std::nullopt);
  if (!json.is_array()) throw ChatApiTypeError("Chat API answer is not a list");
  std::vector<ChatMessage> out;
  for (const auto& element : json) {
    if (!element.is_object()) throw ChatApiTypeError("Chat API list element is not an object");
    out.push_back(ChatMessage::fromJson(toCamelCase(element)));
  }
  co_return out;
}

base::async::Task<SendMessageResponse> ChatApiService::sendMessage(std::string conversationId, std::string content,
                                                                   std::optional<std::string> userContext) {
  Json body = Json::object();
  body["content"] = std::move(content);
  if (userContext) body["userContext"] = *userContext;
  Json json = co_await requestJson("POST", conversationPath(conversationId, "/messages"), base::json::dumpJson(body));
  if (!json.is_object()) throw ChatApiTypeError("Chat API answer is not an object");
  co_return SendMessageResponse::fromJson(toCamelCase(json));
}

base::async::Task<void> ChatApiService::sendTyping(std::string conversationId) {
  co_await request("POST", conversationPath(conversationId, "/typing"), std::nullopt);
}

base::async::Task<void> ChatApiService::markReadAsCustomer(std::string conversationId) {
  co_await request("POST", conversationPath(conversationId, "/read"), std::nullopt);
}

base::async::Task<ChatConversation> ChatApiService::requestAgent(std::string conversationId) {
  return conversationCall(conversationPath(conversationId, "/request-agent"), std::nullopt);
}

base::async::Task<ChatConversation> ChatApiService::closeConversation(std::string conversationId) {
  return conversationCall(conversationPath(conversationId, "/close"), std::nullopt);
}

base::async::Task<ChatConversation> ChatApiService::rateConversation(std::string conversationId, int rating,
                                                                     std::optional<std::string> comment) {
  Json body = Json::object();
  body["rating"] = rating;
  body["comment"] = textOrNull(comment);
  return conversationCall(conversationPath(conversationId, "/rate"), base::json::dumpJson(body));
}

std::shared_ptr<ChatApiService> makeChatApiService(di::ServiceLocator& locator) {
  ChatApiServiceConfig config;
  config.baseUrl = AppConfig::read("API_ulvicoreBrokerEu_url", defaults::ulvicoreBrokerEuUrl);
  // Looked up once, when the service is built.
  std::shared_ptr<TokenStore> tokens = locator.tryGet<TokenStore>();
  config.token = [tokens, baseUrl = config.baseUrl]() -> std::string {
    if (!tokens) return {};
    if (auto jwt = tokens->getUserJWT(baseUrl); jwt && !jwt->empty()) return *jwt;
    return tokens->getPrimaryUserJWT().value_or(std::string());
  };
  config.adminOrganization = [] { return api::adminOrganizationLabel(); };
  config.language = []() -> std::string {
    auto store = di::ServiceLocator::current().tryGet<LanguageStoreInterface>();
    return store ? store->locale() : std::string();
  };
  return std::make_shared<ChatApiService>(std::move(config));
}

void registerChatApiService(di::ServiceLocator& locator) {
  locator.registerLazySingletonIfAbsent<ChatApiService>([&locator] { return makeChatApiService(locator); });
}

}  // namespace ulvi::chat
