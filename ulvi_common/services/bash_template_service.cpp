#include "ulvi_common/services/bash_template_service.h"

#include <stdexcept>
#include <utility>

#include "base/json/json.h"
#include "base/net/errors.h"
#include "base/net/soup_http_client.h"
#include "base/net/url.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/services/pellam_token.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace ulvi {

using base::async::Millis;
using base::async::Scheduler;
using base::async::Task;
using base::json::Json;

namespace {

void logTemplates(const std::string& line) { smartPrint("[BashTemplateService] " + line); }

// A status outside 2xx or a transport failure: the message the operations pass on.
class ClientError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One path segment: an empty, "." or ".." id would name another resource once the HTTP stack folds it.
std::string templatePath(const std::string& id) {
  if (id.empty() || id == "." || id == "..") throw std::invalid_argument("Invalid bash template id");
  return "/bashtemplate/" + base::net::encodePathSegment(id);
}

std::string bodyOf(const std::string& label, const std::string& command, HardwareType hardware,
                   const std::optional<std::string>& description, std::int64_t timeoutMs, bool isActive) {
  Json body = Json::object();
  body["label"] = label;
  body["command"] = command;
  body["hardware"] = hardwareCode(hardware);
  body["description"] = description ? Json(*description) : Json(nullptr);
  body["timeoutMs"] = timeoutMs;
  body["isActive"] = isActive;
  return base::json::dumpJson(body);
}

}  // namespace

struct BashTemplateService::Answer {
  int status = 0;
  std::string body;
};

std::shared_ptr<BashTemplateService> BashTemplateService::create(Options options) {
  return std::shared_ptr<BashTemplateService>(new BashTemplateService(std::move(options)));
}

BashTemplateService::BashTemplateService(Options options) : options_(std::move(options)) {
  if (!options_.tokens) options_.tokens = di::ServiceLocator::current().get<TokenStore>();
  if (!options_.client) {
    base::net::SoupHttpClientOptions o;
    o.connectTimeout = Millis(10000);
    o.headTimeout = Millis(30000);
    o.bodyTimeout = Millis(30000);
    options_.client = std::make_shared<base::net::SoupHttpClient>(o);
  }
}

void BashTemplateService::clearCache() {
  cache_.reset();
  cachedAt_.reset();
}

Task<BashTemplateService::Answer> BashTemplateService::send(std::string method, std::string pathAndQuery,
                                                            std::optional<std::string> body) {
  auto self = shared_from_this();
  auto token = pellamUserJwt(*options_.tokens);
  if (!token) throw std::runtime_error("No authentication token available");
  base::net::HttpRequest request;
  request.method = std::move(method);
  request.url = base::net::joinUrl(options_.pellamUrl, pathAndQuery);
  request.headers = {{"Authorization", "Bearer " + *token}, {"Accept", "application/json"}};
  if (body) {
    request.headers.emplace_back("Content-Type", "application/json");
    request.body = std::move(*body);
  }
  base::net::HttpResponse response;
  try {
    response = co_await options_.client->send(std::move(request));
  } catch (const base::net::HttpError& e) {
    throw ClientError(e.what());
  }
  if (response.status < 200 || response.status > 299)
    throw ClientError("HTTP status " + std::to_string(response.status));
  co_return Answer{response.status, std::move(response.body)};
}

Task<std::vector<BashTemplate>> BashTemplateService::getTemplates(HardwareType hardware, std::optional<bool> isActive,
                                                                  bool useCache) {
  auto self = shared_from_this();
  const auto now = Scheduler::current().now();
  if (useCache && cache_ && cachedAt_ && now - *cachedAt_ < kCacheFor) {
    logTemplates("Using cached templates");
    std::vector<BashTemplate> out;
    for (const auto& t : *cache_)
      if ((hardware == HardwareType::unknown || t.hardware == hardware) && t.isActive) out.push_back(t);
    co_return out;
  }
  logTemplates("Fetching templates from API");
  std::vector<std::pair<std::string, std::string>> query;
  if (hardware != HardwareType::unknown) query.emplace_back("hardware", std::to_string(hardwareCode(hardware)));
  if (isActive) query.emplace_back("isActive", *isActive ? "true" : "false");
  std::string path = "/bashtemplate";
  if (!query.empty()) path += "?" + base::net::buildQuery(query);
  Answer answer;
  try {
    answer = co_await send("GET", path, std::nullopt);
  } catch (const ClientError& e) {
    logTemplates(std::string("❌ Failed to fetch templates: ") + e.what());
    throw std::runtime_error(std::string("Failed to fetch bash templates: ") + e.what());
  }
  auto parsed = base::json::tryParseJsonLenient(answer.body);
  if (!parsed || !parsed->is_array()) co_return std::vector<BashTemplate>{};
  std::vector<BashTemplate> list;
  list.reserve(parsed->size());
  for (const auto& item : *parsed) list.push_back(BashTemplate::fromJson(item));
  cache_ = list;
  cachedAt_ = Scheduler::current().now();
  logTemplates("✅ Fetched " + std::to_string(list.size()) + " templates");
  co_return list;
}

Task<std::optional<BashTemplate>> BashTemplateService::write(std::string method, std::string path, std::string body,
                                                             std::string what) {
  auto self = shared_from_this();
  Answer answer;
  try {
    answer = co_await send(std::move(method), std::move(path), std::move(body));
  } catch (const ClientError& e) {
    logTemplates("❌ Failed to " + what + " template: " + e.what());
    throw std::runtime_error("Failed to " + what + " bash template: " + e.what());
  }
  if (answer.body.empty()) co_return std::nullopt;
  BashTemplate created = BashTemplate::fromJson(base::json::parseJsonLenient(answer.body));
  clearCache();
  co_return created;
}

Task<std::optional<BashTemplate>> BashTemplateService::createTemplate(std::string label, std::string command,
                                                                      HardwareType hardware,
                                                                      std::optional<std::string> description,
                                                                      std::int64_t timeoutMs, bool isActive) {
  return write("POST", "/bashtemplate", bodyOf(label, command, hardware, description, timeoutMs, isActive), "create");
}

Task<std::optional<BashTemplate>> BashTemplateService::updateTemplate(std::string id, std::string label,
                                                                      std::string command, HardwareType hardware,
                                                                      std::optional<std::string> description,
                                                                      std::int64_t timeoutMs, bool isActive) {
  return write("PUT", templatePath(id), bodyOf(label, command, hardware, description, timeoutMs, isActive), "update");
}

Task<bool> BashTemplateService::deleteTemplate(std::string id) {
  auto self = shared_from_this();
  const std::string path = templatePath(id);
  try {
    (void)co_await send("DELETE", path, std::nullopt);
  } catch (const ClientError& e) {
    logTemplates(std::string("❌ Failed to delete template: ") + e.what());
    co_return false;
  }
  clearCache();
  logTemplates("✅ Template " + id + " deleted");
  co_return true;
}

void registerBashTemplateService(di::ServiceLocator& locator, std::string pellamUrl) {
  locator.registerLazySingleton<BashTemplateService>([&locator, pellamUrl] {
    BashTemplateService::Options o;
    o.pellamUrl = pellamUrl;
    o.tokens = locator.get<TokenStore>();
    return BashTemplateService::create(std::move(o));
  });
}

}  // namespace ulvi
