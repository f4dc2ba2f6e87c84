#include "ulvi_common/domain/usecase/alert/get_video_url_use_case.h"

#include <exception>
#include <vector>

#include "base/json/json.h"
#include "base/net/url.h"
#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/core/models/observables/observable_alert.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/video_url.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/user.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/reports/video_url.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/data/network/rest/rest_client.h"
#include "ulvi_common/data/network/wire/date_time.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/usecase/error_handling_mixin.h"
#include "ulvi_common/utils/karvo_app.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace ulvi::usecase {

namespace {

using base::json::Json;
using Instance = GetVideoUrlUseCase::Instance;

void trace(const std::string& message) { smartPrint("[GetVideoUrlUseCase] " + message); }

VideoServers currentVideoServers() {
  VideoServers s;
  const KarvoApp* app = KarvoApp::currentApp();
  if (!app) return s;
  s.editionActive = true;
  s.brokerEnabled = app->enable_API_ulvicoreBrokerEu();
  if (auto service = di::ServiceLocator::current().tryGet<api::KarvoApiService>())
    s.brokerUrl = service->activeBrokerUrl();
  s.logisticUrl = app->API_ulvicoreLogistic_url();
  s.openapiUrl = app->API_openapi_url();
  return s;
}

// The playable address: the token and the user identifier each encoded where they are inserted.
std::string playableUrl(const std::string& base, const std::string& token, const std::string& userOid) {
  return base + "/report/video/" + base::net::encodePathSegment(token) + "?o=" + base::net::encodeQueryValue(userOid);
}

const Json* member(const Json& object, const char* camel, const char* snake = nullptr) {
  if (auto it = object.find(camel); it != object.end()) return &*it;
  if (snake) {
    if (auto it = object.find(snake); it != object.end()) return &*it;
  }
  return nullptr;
}

std::optional<std::string> textOf(const Json& v) {
  if (v.is_string()) return v.get<std::string>();
  return std::nullopt;
}

std::optional<wire::DateTime> dateOf(const Json& v) {
  return v.is_string() ? wire::parseDateTime(v.get<std::string>()) : std::nullopt;
}

std::optional<std::int64_t> codeOf(const Json& v) {
  if (v.is_number_integer()) return v.get<std::int64_t>();
  if (v.is_string()) {
    try {
      std::size_t used = 0;
      const std::string& t = v.get_ref<const std::string&>();
      const long long n = std::stoll(t, &used);
      if (used == t.size()) return n;
    } catch (...) {
    }
  }
  return std::nullopt;
}

// The handling details the answer carries, each only when its key is present, so details the answer
// leaves out stay as the alert had them.
void enrichHandling(ObservableAlert& alert, const Json& details) {
  if (const Json* v = member(details, "takenInChargeAt", "taken_in_charge_at")) alert.setTakenInChargeAt(dateOf(*v));
  if (const Json* v = member(details, "handledBy", "handled_by")) alert.setHandledBy(textOf(*v));
  if (const Json* v = member(details, "handledCode", "handled_code")) alert.setHandledCode(codeOf(*v));
  if (const Json* v = member(details, "endedAt")) alert.setEndedAt(dateOf(*v));
  if (const Json* v = member(details, "endedBy")) alert.setEndedBy(textOf(*v));
  if (const Json* v = member(details, "snoozedAt")) alert.setSnoozedAt(dateOf(*v));
  if (const Json* v = member(details, "snoozedBy")) alert.setSnoozedBy(textOf(*v));
}

// The core answer's "data", read from the text the server sent (the decoded record drops the handling keys).
std::optional<Json> coreData(const std::string& text) {
  auto parsed = base::json::tryParseJsonLenient(text);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  auto data = parsed->find("data");
  if (data == parsed->end() || !data->is_object()) return std::nullopt;
  return *data;
}

void enrichFromCore(ObservableAlert& alert, const Json& details) {
  if (const Json* list = member(details, "twilioList"); list && list->is_array() && !list->empty()) {
    alert.setTwilioList(TwilioList(list->begin(), list->end()));
    trace("ULVICore: enriched alert with " + std::to_string(list->size()) + " twilio items");
  }
  if (const Json* date = member(details, "date")) {
    if (auto parsed = dateOf(*date)) alert.setDate(*parsed);
  }
  enrichHandling(alert, details);
}

base::async::Task<std::optional<std::string>> userOidAt(const Instance& instance) {
  try {
    if (instance.type == ApiType::ulvicore) {
      auto client = ErrorHandlingMixin::clientUnderUrl<ulvi_api::SwaggerUlvicore>(instance.url);
      auto answer = co_await client->userWhoamiGet();
      if (!answer.isSuccessful() || !answer.body || !answer.body->data || !answer.body->data->user)
        co_return std::nullopt;
      co_return answer.body->data->user->oid;
    }
    auto client = ErrorHandlingMixin::clientUnderUrl<ulvi_api::Swagger>(instance.url);
    auto answer = co_await client->userWhoamiGet();
    if (!answer.isSuccessful() || answer.bodyString.empty()) co_return std::nullopt;
    try {
      const Json parsed = base::json::parseJsonLenient(answer.bodyString);
      co_return parsed.at("data").at("oid").get<std::string>();
    } catch (const std::exception& e) {
      trace(std::string("Failed to parse whoami response: ") + e.what());
    }
  } catch (...) {
    trace("_getUserOidFromWhoami error: " + ErrorHandlingMixin::exceptionText(std::current_exception()));
  }
  co_return std::nullopt;
}

void traceFailedStatus(const char* server, int status, const std::string& url) {
  trace(std::string(server) + " video URL failed: " + std::to_string(status));
  if (status == 404) trace("Video not available in " + url + " (404)");
}

// The URL one instance gives, none when it has none; throws when the video request itself fails.
base::async::Task<std::optional<std::string>> videoAt(const Instance& instance, ObservableAlert& alert) {
  const auto userOid = co_await userOidAt(instance);
  if (!userOid) {
    trace("Failed to get userOid from " + instance.url);
    co_return std::nullopt;
  }
  const std::string capture = alert.video();
  if (instance.type == ApiType::ulvicore) {
    auto client = ErrorHandlingMixin::clientUnderUrl<ulvi_api::SwaggerUlvicore>(instance.url);
    auto answer = co_await client->reportVideourlCaptureOIDGet(capture);
    if (!answer.isSuccessful() || !answer.body) {
      traceFailedStatus("ULVICore", answer.statusCode(), instance.url);
      co_return std::nullopt;
    }
    const auto data = coreData(answer.bodyString);
    if (data) {
      if (const Json* details = member(*data, "alertDetails"); details && details->is_object())
        enrichFromCore(alert, *details);
    }
    const Json* token = data ? member(*data, "videoUrl") : nullptr;
    if (token && token->is_string() && !token->get_ref<const std::string&>().empty()) {
      co_return playableUrl(instance.url, token->get<std::string>(), *userOid);
    }
    trace("ULVICore returned no video token (alert enriched with details)");
    co_return std::nullopt;
  }
  auto client = ErrorHandlingMixin::clientUnderUrl<ulvi_api::Swagger>(instance.url);
  trace("Calling OpenAPI /report/videourlng/" + capture);
  rest::Response<openapi::VideoUrlNGWrappedResponse> answer;
  std::exception_ptr failed;
  try {
    answer = co_await client->reportVideourlngCaptureOIDGet(capture);
  } catch (...) {
    failed = std::current_exception();
  }
  if (failed) {
    // The same request once more without decoding, to see what the server sent.
    const std::string why = ErrorHandlingMixin::exceptionText(failed);
    try {
      std::string method = "GET";
      std::string path = "/report/videourlng/{captureOID}";
      rest::PathArgs args{{"captureOID", capture}};
      auto sending = client->client()->call<rest::answer::Text>(std::move(method), std::move(path), std::move(args));
      auto raw = co_await std::move(sending);
      // Its length only: the answer can hold the video's playable address, which is a capability.
      trace("OpenAPI videourlng answer of " + std::to_string(raw.bodyString.size()) + " bytes did not decode: " + why);
    } catch (...) {
      trace("OpenAPI videourlng parsing failed: " + why);
    }
    std::rethrow_exception(failed);
  }
  if (!answer.isSuccessful() || !answer.body) {
    traceFailedStatus("OpenAPI", answer.statusCode(), instance.url);
    co_return std::nullopt;
  }
  const auto& data = answer.body->data;
  if (data.alertDetails) {
    TwilioList list;
    for (const auto& item : data.alertDetails->twilioList) list.push_back(item.get());
    trace("Enriched alert with twilioList: " + std::to_string(list.size()) + " items");
    alert.setTwilioList(std::move(list));
  }
  if (data.videoUrl && !data.videoUrl->empty()) co_return playableUrl(instance.url, *data.videoUrl, *userOid);
  trace("OpenAPI returned empty videoGuid (alert enriched with details)");
  co_return std::nullopt;
}

std::string instanceName(const std::string& url, const VideoServers& s) {
  if (url == s.brokerUrl) return "Broker";
  if (url == s.logisticUrl) return "Logistic";
  if (url == s.openapiUrl) return "OpenAPI";
  return url;
}

}  // namespace

std::string GetVideoUrlParams::toString() const {
  return "GetVideoUrlParams(alert: " + (alert ? alert->id() : std::string("null")) + ")";
}

Json GetVideoUrlResult::toJson() const {
  Json j = {{"success", success}};
  if (videoUrl) j["videoUrl"] = *videoUrl;
  if (error) j["error"] = *error;
  return j;
}

std::vector<Instance> GetVideoUrlUseCase::instancesFor(ApiType alertType, const std::string& alertUrl,
                                                       const VideoServers& servers) {
  if (!servers.editionActive) return {{alertType, alertUrl, "Original"}};
  std::vector<Instance> list;
  auto add = [&](ApiType type, const std::string& url, std::string name) {
    for (const auto& held : list)
      if (held.url == url) return;
    list.push_back({type, url, std::move(name)});
  };
  if (!alertUrl.empty()) add(alertType, alertUrl, "Original (" + instanceName(alertUrl, servers) + ")");
  if (servers.brokerEnabled) add(ApiType::ulvicore, servers.brokerUrl, "ULVICore Broker");
  add(ApiType::ulvicore, servers.logisticUrl, "ULVICore Logistic");
  add(ApiType::openAPI, servers.openapiUrl, "OpenAPI");
  return list;
}

base::async::Task<GetVideoUrlResult> GetVideoUrlUseCase::execute(GetVideoUrlParams params) {
  if (!params.alert) co_return GetVideoUrlResult::failure("Video file not available");
  ObservableAlert& alert = *params.alert;
  const auto instances =
      instancesFor(alert.apiType(), alert.instanceUrl(), servers_ ? servers_() : currentVideoServers());
  std::string names;
  for (const auto& i : instances) names += (names.empty() ? "" : ", ") + i.name;
  trace("Will try " + std::to_string(instances.size()) + " instances for video: " + names);
  std::string lastError;
  bool raised = false;
  for (const auto& instance : instances) {
    trace("Trying " + instance.name + " (" + instance.url + ")...");
    std::optional<std::string> url;
    try {
      url = co_await videoAt(instance, alert);
    } catch (...) {
      const std::string why = ErrorHandlingMixin::exceptionText(std::current_exception());
      trace("Failed to get video from " + instance.name + ": " + why);
      lastError = "Error from " + instance.name + ": " + why;
      raised = true;
      continue;
    }
    if (url && !url->empty()) {
      trace("Successfully got video URL from " + instance.name);
      co_return GetVideoUrlResult::succeeded(std::move(*url));
    }
    lastError = "No video URL from " + instance.name;
  }
  if (raised) {
    ErrorHandlingMixin::showGenericError("server");
    co_return GetVideoUrlResult::failure(lastError);
  }
  trace("Video not available in any backend for alert " + alert.captureId());
  co_return GetVideoUrlResult::failure("Video file not available");
}

}  // namespace ulvi::usecase
