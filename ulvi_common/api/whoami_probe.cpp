/*
 * Builds the list of servers, asks them one after another who the stored token belongs to, and
 * reduces each answer to one identity text. Every backend yields exactly one result, in list
 * order, whether it was skipped, failed or answered. Failures of a request or of parsing become
 * fields of the result, so one unreachable server does not stop the rest.
 */
#include "ulvi_common/api/whoami_probe.h"

#include <exception>

#include "base/json/json.h"
#include "ulvi_common/api/plain_http_client.h"
#include "ulvi_common/constants/app_config.h"
#include "ulvi_common/constants/build_config.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/utils/karvo_app.h"

namespace ulvi::api {

std::vector<WhoamiBackend> whoamiBackends() {
  const KarvoApp* app = KarvoApp::currentApp();
  // The labels stay even without an app, so the probe still returns three rows, each with "no
  // url".
  if (!app) return {{"OpenAPI", ""}, {"ULVICore Servilo", ""}, {"ULVICore Logistic", ""}};
  return {{"OpenAPI", app->API_openapi_url()},
          {"ULVICore Servilo", AppConfig::read("API_ulvicoreBrokerEu_url", defaults::ulvicoreBrokerEuUrl)},
          {"ULVICore Logistic", app->API_ulvicoreLogistic_url()}};
}

std::optional<std::string> whoamiIdentity(const std::string& body) {
  base::json::Json parsed;
  try {
    parsed = base::json::parseJsonLenient(body);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (!parsed.is_object()) return std::nullopt;
  const auto data = parsed.find("data");
  if (data == parsed.end() || !data->is_object()) return std::nullopt;
  // A user map replaces data and is not merged with it:
  // {"data":{"username":"x","user":{"oid":42}}} gives "42", and an empty user map gives no
  // identity.
  const base::json::Json* holder = &*data;
  if (const auto user = data->find("user"); user != data->end() && user->is_object()) holder = &*user;
  for (const char* key : {"username", "userName", "email", "mail", "oid"}) {
    const auto value = holder->find(key);
    // A null counts as absent and the next key is tried, but an empty string is accepted as the
    // identity.
    if (value == holder->end() || value->is_null()) continue;
    return value->is_string() ? value->get<std::string>() : base::json::dumpJson(*value);
  }
  return std::nullopt;
}

// The client is held by reference across the awaits, so it must outlive the task; the overload
// without arguments keeps it in its own coroutine frame.
base::async::Task<std::vector<WhoamiResult>> probeWhoamiAllBackends(const PlainHttpClient& client,
                                                                    std::vector<WhoamiBackend> backends) {
  std::vector<WhoamiResult> results;
  for (const WhoamiBackend& backend : backends) {
    WhoamiResult result;
    result.backend = backend.label;
    if (backend.baseUrl.empty()) {
      result.error = "no url";
      results.push_back(std::move(result));
      continue;
    }
    const auto jwt = client.jwtFor(backend.baseUrl);
    if (!jwt) {
      result.error = "no JWT loaded";
      results.push_back(std::move(result));
      continue;
    }
    result.attempted = true;
    std::optional<base::net::HttpResponse> answer;
    try {
      answer = co_await client.send("GET", backend.baseUrl + "/user/whoami", jwt);
    } catch (const std::exception& e) {
      result.statusCode = -1;
      result.error = e.what();
    }
    // An error status such as 401 is still an answer: the status is kept, error stays unset, and
    // the identity depends on the body alone.
    if (answer) {
      result.statusCode = answer->status;
      result.identity = whoamiIdentity(answer->body);
    }
    results.push_back(std::move(result));
  }
  co_return results;
}

base::async::Task<std::vector<WhoamiResult>> probeWhoamiAllBackends() {
  auto& locator = di::ServiceLocator::current();
  std::shared_ptr<TokenStore> tokens = locator.isRegistered<TokenStore>() ? locator.get<TokenStore>() : nullptr;
  const PlainHttpClient client(std::move(tokens));
  co_return co_await probeWhoamiAllBackends(client, whoamiBackends());
}

}  // namespace ulvi::api
