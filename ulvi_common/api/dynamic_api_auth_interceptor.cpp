#include "ulvi_common/api/dynamic_api_auth_interceptor.h"

#include <algorithm>
#include <cctype>
#include <chrono>

#include "base/async/errors.h"
#include "base/crypto/encoding.h"
#include "base/json/json.h"
#include "base/net/url.h"
#include "base/sys/clock.h"
#include "ulvi_common/api/admin_organization.h"
#include "ulvi_common/api/error_body_log.h"
#include "ulvi_common/api/jwt_401_cache.h"
#include "ulvi_common/constants/build_config.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/services/network_metrics_service.h"
#include "ulvi_common/utils/karvo_app.h"
#include "ulvi_common/utils/logged_url.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::api {

using rest::DynamicResponse;

namespace {

bool wentOut(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const base::async::CancelledError&) {
    return false;
  } catch (const rest::ClosedClientError&) {
    return false;
  } catch (...) {
  }
  return true;
}

bool nonEmpty(const std::optional<std::string>& jwt) { return jwt && !jwt->empty(); }

// Whether a refused JWT still holds by its own "exp" claim. A 401 for such a token is the server refusing for
// a while (a restart, a storm of refusals), not an expiry: clearing it would end the session for good and the
// syncers would never poll again. A token whose claims do not read counts as expired, as before.
bool stillValidByItsClaims(const std::string& jwt) {
  const auto first = jwt.find('.');
  const auto second = first == std::string::npos ? std::string::npos : jwt.find('.', first + 1);
  if (second == std::string::npos) return false;
  try {
    const auto payload = base::crypto::base64UrlDecode(std::string_view(jwt).substr(first + 1, second - first - 1));
    const auto claims =
        base::json::parseJsonLenient(std::string_view(reinterpret_cast<const char*>(payload.data()), payload.size()));
    const auto exp = claims.find("exp");
    if (exp == claims.end() || !exp->is_number()) return false;
    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(base::sys::Clock::current().now().time_since_epoch()).count();
    return exp->get<double>() > static_cast<double>(now);
  } catch (const std::exception&) {
    return false;
  }
}

// Length in characters (code points) of UTF-8 text.
std::int64_t characterCount(std::string_view text) {
  return std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
}

std::shared_ptr<NetworkMetricsService> lookUpMetrics() {
  return di::ServiceLocator::current().tryGet<NetworkMetricsService>();
}

std::string pellamDefault() {
  const KarvoApp* app = KarvoApp::currentApp();
  return app ? app->API_pellam_url() : std::string(defaults::pellamUrl);
}

std::string logisticDefault() {
  const KarvoApp* app = KarvoApp::currentApp();
  return app ? app->API_ulvicoreLogistic_url() : std::string(defaults::ulvicoreLogisticUrl);
}

DynamicResponse blockedAnswer(const std::string& url, std::int64_t seconds) {
  base::json::Json body = base::json::Json::object();
  body["error"] = DynamicApiAuthInterceptor::kBlockedError;
  body["remainingTime"] = seconds;
  DynamicResponse answer;
  answer.http.status = 401;
  answer.http.headers = base::net::Headers{{"content-type", "application/json"}};
  answer.http.body = base::json::dumpJson(body);
  answer.http.finalUrl = url;
  answer.bodyString = answer.http.body;
  return answer;
}

}  // namespace

DynamicApiAuthInterceptor::DynamicApiAuthInterceptor(std::shared_ptr<TokenStore> tokenStore)
    : DynamicApiAuthInterceptor(std::move(tokenStore), Options{}) {}

DynamicApiAuthInterceptor::DynamicApiAuthInterceptor(std::shared_ptr<TokenStore> tokenStore, Options options)
    : tokenStore_(std::move(tokenStore)), metrics_(lookUpMetrics()), options_(std::move(options)) {
  if (!options_.pellamUrl) options_.pellamUrl = pellamDefault;
  if (!options_.logisticUrl) options_.logisticUrl = logisticDefault;
}

Jwt401Cache& DynamicApiAuthInterceptor::blockList() const {
  return options_.blockList ? *options_.blockList : Jwt401Cache::instance();
}

bool DynamicApiAuthInterceptor::isAnonymousPath(std::string_view path) {
  if (std::find(kAnonymousPaths.begin(), kAnonymousPaths.end(), path) != kAnonymousPaths.end()) return true;
  if (path.find("discover") != std::string_view::npos) return true;
  return path.rfind("/user/invitation/", 0) == 0;
}

std::optional<DynamicApiAuthInterceptor::Target> DynamicApiAuthInterceptor::analyse(std::string_view url) {
  const auto origin = base::net::parseOrigin(url);
  if (!origin) return std::nullopt;
  Target target;
  target.baseUrl = origin->scheme + "://" + origin->host;
  if (origin->port != 80 && origin->port != 443) target.baseUrl += ":" + std::to_string(origin->port);
  const auto authority = url.find("://") + 3;
  const auto pathStart = url.find_first_of("/?#", authority);
  if (pathStart != std::string_view::npos && url[pathStart] == '/') {
    const auto pathEnd = url.find_first_of("?#", pathStart);
    target.path =
        std::string(url.substr(pathStart, pathEnd == std::string_view::npos ? url.npos : pathEnd - pathStart));
  }
  target.anonymous = isAnonymousPath(target.path);
  return target;
}

DynamicApiAuthInterceptor::Choice DynamicApiAuthInterceptor::chooseJwt(const Target& target,
                                                                       rest::JwtChoice named) const {
  if (target.anonymous) return {std::nullopt, "none"};
  // A request that names its JWT gets that one or none, so its 401 clears only that one.
  if (named == rest::JwtChoice::user) return {tokenStore_->getUserJWT(target.baseUrl), "user"};
  if (named == rest::JwtChoice::kiosk) return {tokenStore_->getKioskJWT(target.baseUrl), "kiosk"};
  if (auto jwt = tokenStore_->getUserJWT(target.baseUrl); nonEmpty(jwt)) return {jwt, "user"};
  if (target.baseUrl == options_.pellamUrl()) {
    if (auto jwt = tokenStore_->getUserJWT(options_.logisticUrl()); nonEmpty(jwt)) return {jwt, "pellam"};
  }
  if (auto jwt = tokenStore_->getKioskJWT(target.baseUrl); nonEmpty(jwt)) return {jwt, "kiosk"};
  return {std::nullopt, "kiosk"};
}

base::async::Task<DynamicResponse> DynamicApiAuthInterceptor::intercept(rest::Chain chain) {
  // Read afresh at each use: the request may resume after the process's logger was replaced (tests do).
  auto log = []() -> Logger& { return Logger::instance(); };
  rest::Request request = chain.request();
  const std::string url = request.url();
  const std::string method = request.method;
  const auto analysed = analyse(url);
  const Target target = analysed.value_or(Target{});
  const Choice choice = chooseJwt(target, request.jwt);
  const bool withJwt = nonEmpty(choice.jwt);
  // Blocks are kept under base URL and path, so requests with a query string are held back too.
  const std::string blockKey = target.baseUrl + target.path;
  const std::string shown = loggedUrl(url);

  Jwt401Cache& blocks = blockList();
  if (!target.anonymous && withJwt && blocks.isJwtCached(blockKey, *choice.jwt)) {
    const auto left = blocks.getRemainingWaitTime(blockKey, *choice.jwt).value_or(std::chrono::milliseconds(0));
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left).count();
    log().api("JWT en cache d'erreur 401 pour " + shown + " - attente de " + std::to_string(seconds) + "s restantes");
    co_return blockedAnswer(url, seconds);
  }

  log().api(method + " " + shown);
  log().api("Base URL: " + target.baseUrl);
  log().api("Path: " + loggedUrl(target.path) + " (anonymous: " + (target.anonymous ? "true" : "false") + ")");
  log().api("JWT source: " + choice.source);
  if (!target.anonymous && !withJwt) log().api("WARNING: No JWT available for request to " + shown);

  request.headers.set("Accept", "application/json");
  request.headers.set("Content-type", "application/json");
  if (withJwt) {
    request.headers.set("Authorization", "Bearer " + *choice.jwt);
  } else if (target.anonymous) {
    request.headers.remove("Authorization");
  }
  if (auto org = adminOrganizationLabel()) request.headers.set("X-Karvo-Admin-Org", *org);

  std::optional<std::int64_t> requestLength;
  if (request.body) requestLength = characterCount(request.body->content());
  if (metrics_) metrics_->recordRequest(url, method, requestLength);

  std::optional<std::string> failure;
  try {
    DynamicResponse answer = co_await chain.proceed(std::move(request));
    const int status = answer.statusCode();
    log().api(method + " " + shown + " -> " + std::to_string(status));
    if (status == 500) log().api("ERROR 500 on " + shown);
    if (metrics_) metrics_->recordResponse(url, method, status, characterCount(answer.bodyString));
    if (status == 401 && !target.anonymous && withJwt) {
      log().api("401 Unauthorized - caching JWT for " + loggedUrl(blockKey) + " to avoid repeated calls");
      blocks.cacheJwt401(blockKey, *choice.jwt);
      if (stillValidByItsClaims(*choice.jwt)) {
        log().api("JWT for " + target.baseUrl + " not expired by its claims: kept");
      } else if (choice.source == "user") {
        log().api("Clearing expired user JWT for " + target.baseUrl);
        tokenStore_->clearUserJWT(target.baseUrl);
      } else if (choice.source == "kiosk") {
        log().api("Clearing expired kiosk JWT for " + target.baseUrl);
        tokenStore_->clearKioskJWT(target.baseUrl);
      }
    }
    if (status < 200 || status > 299) {
      log().api("Request failed with status " + std::to_string(status));
      log().api("Response body: " + loggedErrorBody(status, answer.bodyString));
      if (metrics_) metrics_->recordError(url, method, status, "Request failed with status " + std::to_string(status));
    }
    co_return answer;
  } catch (...) {
    failure = LogError(std::current_exception()).text.value_or("unknown error");
    log().api("Network error on " + method + " " + shown + ": " + *failure);
    // Only a request that went out tells about its server: one given up here or made on a closed client never
    // reached it, and must not count as the server leaving it unanswered (the top bar's "servers away" sign).
    if (metrics_ && wentOut(std::current_exception())) {
      metrics_->recordError(url, method, 0, "Network error: " + *failure);
    }
    throw;
  }
}

}  // namespace ulvi::api
