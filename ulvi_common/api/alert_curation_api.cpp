#include "ulvi_common/api/alert_curation_api.h"

#include <algorithm>
#include <exception>
#include <set>

#include "base/async/cancellation.h"
#include "base/json/json.h"
#include "base/net/http_client.h"
#include "base/net/soup_http_client.h"
#include "ulvi_common/api/http_client_with_timeout.h"
#include "ulvi_common/core/models/observables/model_time.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::api {
namespace {

using base::json::Json;

std::vector<std::string> idsOf(const AlertList& alerts) {
  std::vector<std::string> ids;
  for (const auto& alert : alerts) ids.push_back(alert->id());
  return ids;
}

}  // namespace

std::vector<std::pair<std::string, AlertList>> curationTargets(const AlertList& selected) {
  std::vector<std::pair<std::string, AlertList>> targets;
  std::set<std::string> seen;
  auto add = [&](const std::shared_ptr<ObservableAlert>& alert, const std::string& fallbackUrl) {
    if (!alert || !seen.insert(alert->id()).second) return;
    const std::string url = alert->instanceUrl().empty() ? fallbackUrl : alert->instanceUrl();
    auto it = std::find_if(targets.begin(), targets.end(), [&](const auto& t) { return t.first == url; });
    if (it == targets.end()) it = targets.insert(targets.end(), {url, AlertList{}});
    it->second.push_back(alert);
  };
  for (const auto& alert : selected) {
    if (!alert) continue;
    add(alert, alert->instanceUrl());
    if (const auto& children = alert->children())
      for (const auto& child : *children) add(child, alert->instanceUrl());
  }
  return targets;
}

bool alertsShareOneRoom(const AlertList& alerts) {
  std::set<std::optional<std::string>> rooms;
  for (const auto& alert : alerts) rooms.insert(alert->roomOid());
  return rooms.size() == 1 && rooms.begin()->has_value();
}

AlertCurationApi::AlertCurationApi(std::shared_ptr<base::net::HttpClient> http) : http_(std::move(http)) {
  if (!http_) http_ = std::make_shared<HttpClientWithTimeout>(std::make_shared<base::net::SoupHttpClient>());
}

std::vector<std::pair<std::string, std::string>> AlertCurationApi::headers(const std::string& jwt) {
  return {{"Authorization", "Bearer " + jwt}, {"Accept", "application/json"}, {"Content-Type", "application/json"}};
}

base::async::Task<std::optional<Json>> AlertCurationApi::post(std::string baseUrl, std::string path, Json body) const {
  auto tokens = di::ServiceLocator::current().tryGet<TokenStore>();
  std::optional<std::string> jwt = tokens ? tokens->getUserJWT(baseUrl) : std::nullopt;
  if (!jwt || jwt->empty()) {
    Logger::instance().alertError("AlertCurationApi: pas de JWT pour " + baseUrl);
    co_return std::nullopt;
  }
  std::optional<Json> data;
  std::optional<std::string> failure;
  try {
    base::net::HttpRequest request;
    request.method = "POST";
    request.url = baseUrl + path;
    request.headers = headers(*jwt);
    request.body = base::json::dumpJson(body);
    request.sensitiveHeaders = {"Authorization"};
    request.cancel = base::async::CancellationScope::current();
    const base::net::HttpResponse response = co_await http_->send(std::move(request));
    if (response.status < 200 || response.status > 299) {
      Logger::instance().alertError("AlertCurationApi: " + path + " a répondu " + std::to_string(response.status));
      co_return std::nullopt;
    }
    const Json answer = base::json::parseJsonLenient(response.body);
    if (!answer.is_object()) throw std::runtime_error("the answer is not a JSON object");
    if (const auto it = answer.find("data"); it != answer.end() && it->is_object()) data = *it;
  } catch (const std::exception& e) {
    failure = e.what();
  }
  if (failure) Logger::instance().alertError("AlertCurationApi: échec de " + path, *failure);
  co_return data;
}

base::async::Task<std::optional<std::int64_t>> AlertCurationApi::setHidden(std::vector<std::string> alertIds,
                                                                           bool hidden, std::string baseUrl) const {
  Json body = Json::object();
  body["alertIds"] = alertIds;
  body["hidden"] = hidden;
  const std::optional<Json> data = co_await post(std::move(baseUrl), std::string(kHidePath), std::move(body));
  if (!data) co_return std::nullopt;
  const auto updated = data->find("updated");
  if (updated == data->end() || !updated->is_number_integer()) co_return std::nullopt;
  co_return updated->get<std::int64_t>();
}

base::async::Task<std::optional<AlertGroupingResult>> AlertCurationApi::setGrouped(std::vector<std::string> alertIds,
                                                                                   bool grouped,
                                                                                   std::string baseUrl) const {
  Json body = Json::object();
  body["alertIds"] = alertIds;
  body["grouped"] = grouped;
  const std::optional<Json> data = co_await post(std::move(baseUrl), std::string(kGroupPath), std::move(body));
  if (!data) co_return std::nullopt;
  AlertGroupingResult result;
  if (const auto id = data->find("groupId"); id != data->end() && id->is_string())
    result.groupId = id->get<std::string>();
  if (const auto updated = data->find("updated"); updated != data->end() && updated->is_number_integer())
    result.updated = updated->get<std::int64_t>();
  co_return result;
}

base::async::Task<CurationOutcome> AlertCurationApi::hideSelection(AlertList selected, bool hidden,
                                                                   std::string byEmail) const {
  CurationOutcome outcome;
  for (auto& [baseUrl, alerts] : curationTargets(selected)) {
    const auto updated = co_await setHidden(idsOf(alerts), hidden, baseUrl);
    if (!updated) {
      outcome.failed.push_back(baseUrl);
      continue;
    }
    outcome.succeeded.push_back(baseUrl);
    const wire::DateTime now = localNow();
    for (const auto& alert : alerts) {
      alert->setClientHiddenAt(hidden ? std::optional(now) : std::nullopt);
      alert->setClientHiddenBy(hidden ? std::optional(byEmail) : std::nullopt);
    }
  }
  co_return outcome;
}

base::async::Task<CurationOutcome> AlertCurationApi::groupSelection(AlertList selected, bool grouped) const {
  CurationOutcome outcome;
  for (auto& [baseUrl, alerts] : curationTargets(selected)) {
    const auto result = co_await setGrouped(idsOf(alerts), grouped, baseUrl);
    if (!result) {
      outcome.failed.push_back(baseUrl);
      continue;
    }
    outcome.succeeded.push_back(baseUrl);
    for (const auto& alert : alerts) {
      if (!grouped)
        alert->setGroupKey(std::nullopt);
      else if (result->groupId)
        alert->setGroupKey("client:" + *result->groupId);
    }
  }
  co_return outcome;
}

}  // namespace ulvi::api
