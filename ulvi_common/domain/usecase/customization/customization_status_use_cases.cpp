#include "ulvi_common/domain/usecase/customization/customization_status_use_cases.h"

#include <exception>
#include <string_view>
#include <utility>
#include <vector>

#include "base/async/cancellation.h"
#include "base/json/json.h"
#include "base/net/http_client.h"
#include "base/net/soup_http_client.h"
#include "base/net/url.h"
#include "ulvi_common/api/http_client_with_timeout.h"
#include "ulvi_common/domain/usecase/error_handling_mixin.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::usecase {
namespace {

using base::json::Json;

std::shared_ptr<base::net::HttpClient> orDefault(std::shared_ptr<base::net::HttpClient> http) {
  if (http) return http;
  return std::make_shared<api::HttpClientWithTimeout>(std::make_shared<base::net::SoupHttpClient>());
}

// An identifier as one path segment. Empty, "." and ".." would name another path once the URL is
// normalised, so they give none.
std::optional<std::string> pathSegment(std::string_view id) {
  if (id.empty() || id == "." || id == "..") return std::nullopt;
  return base::net::encodePathSegment(id);
}

base::net::HttpRequest request(std::string method, std::string url, const std::string& jwt) {
  base::net::HttpRequest r;
  r.method = std::move(method);
  r.url = std::move(url);
  r.headers = {{"Authorization", "Bearer " + jwt}, {"Accept", "application/json"}};
  r.sensitiveHeaders = {"Authorization"};
  r.cancel = base::async::CancellationScope::current();
  return r;
}

std::string implementationUrl(const std::string& brokerUrl, const std::string& segment, std::string_view action) {
  return brokerUrl + "/customization/implementation/" + segment + "/" + std::string(action);
}

}  // namespace

GetCustomizationStatusUseCase::GetCustomizationStatusUseCase(std::shared_ptr<const CustomizationServers> servers,
                                                             std::shared_ptr<base::net::HttpClient> http)
    : servers_(std::move(servers)), http_(orDefault(std::move(http))) {}

base::async::Task<GetCustomizationStatusResult> GetCustomizationStatusUseCase::execute(
    GetCustomizationStatusParams params) {
  const std::string brokerUrl = servers_ ? servers_->brokerUrl() : std::string();
  const auto jwt = servers_ ? servers_->userJwt(brokerUrl) : std::nullopt;
  if (!jwt) {
    ErrorHandlingMixin::showGenericError("server");
    co_return GetCustomizationStatusResult::failure("Pas de session active");
  }
  const auto label = pathSegment(params.organizationLabel);
  if (!label) {
    // Without a label the URL would name another resource: there is no organization to ask about.
    co_return GetCustomizationStatusResult::failure("Aucune organisation sélectionnée");
  }
  std::exception_ptr failure;
  try {
    const base::net::HttpResponse answer =
        co_await http_->send(request("GET", brokerUrl + "/customization/" + *label, *jwt));
    if (!ErrorHandlingMixin::isSuccessStatus(answer.status)) {
      Logger::instance().useCase("GetCustomizationStatus: HTTP " + std::to_string(answer.status) +
                                 " body=" + answer.body);
      ErrorHandlingMixin::showGenericError("server");
      co_return GetCustomizationStatusResult::failure("HTTP " + std::to_string(answer.status));
    }
    const Json body = base::json::parseJsonLenient(answer.body);
    if (!body.is_object()) throw std::runtime_error("the answer is not a JSON object");
    const auto data = body.find("data");
    if (data == body.end() || !data->is_array()) {
      const auto message = body.find("message");
      co_return GetCustomizationStatusResult::failure(message != body.end() && message->is_string()
                                                          ? message->get<std::string>()
                                                          : std::string("Réponse inattendue"));
    }
    std::vector<CustomizationStatus> statuses;
    for (const auto& entry : *data)
      if (entry.is_object()) statuses.push_back(CustomizationStatus::fromJson(entry));
    Logger::instance().useCase("Récupération de " + std::to_string(statuses.size()) +
                               " customizations avec statut pour l'organisation " + params.organizationLabel);
    co_return GetCustomizationStatusResult::succeeded(std::move(statuses));
  } catch (...) {
    failure = std::current_exception();
  }
  const std::string what = ErrorHandlingMixin::exceptionText(failure);
  Logger::instance().useCaseError("Erreur lors de la récupération des customizations avec statut: " + what);
  ErrorHandlingMixin::showGenericError("server");
  co_return GetCustomizationStatusResult::failure("Erreur: " + what);
}

RetryImplementationUseCase::RetryImplementationUseCase(std::shared_ptr<const CustomizationServers> servers,
                                                       std::shared_ptr<base::net::HttpClient> http)
    : servers_(std::move(servers)), http_(orDefault(std::move(http))) {}

base::async::Task<bool> RetryImplementationUseCase::execute(std::string implementationId) const {
  const auto segment = pathSegment(implementationId);
  if (!segment) co_return false;
  const std::string brokerUrl = servers_ ? servers_->brokerUrl() : std::string();
  const auto jwt = servers_ ? servers_->userJwt(brokerUrl) : std::nullopt;
  if (!jwt) {
    Logger::instance().userError("RetryImplementationUseCase: no JWT for broker " + brokerUrl);
    co_return false;
  }
  std::exception_ptr failure;
  try {
    const base::net::HttpResponse answer =
        co_await http_->send(request("POST", implementationUrl(brokerUrl, *segment, "retry"), *jwt));
    if (ErrorHandlingMixin::isSuccessStatus(answer.status)) {
      Logger::instance().user("RetryImplementationUseCase: implementation " + implementationId + " reset to Todo");
      co_return true;
    }
    Logger::instance().userError("RetryImplementationUseCase: HTTP " + std::to_string(answer.status) +
                                 " body=" + answer.body);
    co_return false;
  } catch (...) {
    failure = std::current_exception();
  }
  Logger::instance().userError("RetryImplementationUseCase: request failed", LogError(failure));
  co_return false;
}

MarkImplementationAppliedUseCase::MarkImplementationAppliedUseCase(std::shared_ptr<const CustomizationServers> servers,
                                                                   std::shared_ptr<base::net::HttpClient> http)
    : servers_(std::move(servers)), http_(orDefault(std::move(http))) {}

base::async::Task<bool> MarkImplementationAppliedUseCase::execute(std::string implementationId, bool success,
                                                                  std::optional<std::string> description) const {
  const auto segment = pathSegment(implementationId);
  if (!segment) co_return false;
  const std::string brokerUrl = servers_ ? servers_->brokerUrl() : std::string();
  const auto jwt = servers_ ? servers_->userJwt(brokerUrl) : std::nullopt;
  if (!jwt) {
    Logger::instance().userError("MarkImplementationAppliedUseCase: no JWT for broker " + brokerUrl);
    co_return false;
  }
  std::exception_ptr failure;
  try {
    Json body = Json::object();
    body["success"] = success;
    if (description) body["description"] = *description;
    auto r = request("POST", implementationUrl(brokerUrl, *segment, "applied"), *jwt);
    r.headers.emplace_back("Content-Type", "application/json");
    r.body = base::json::dumpJson(body);
    const base::net::HttpResponse answer = co_await http_->send(std::move(r));
    if (!ErrorHandlingMixin::isSuccessStatus(answer.status)) {
      Logger::instance().userError("MarkImplementationAppliedUseCase: HTTP " + std::to_string(answer.status) +
                                   " body=" + answer.body);
      co_return false;
    }
    Logger::instance().user("MarkImplementationAppliedUseCase: implementation " + implementationId + " marked " +
                            (success ? "Done" : "Failed"));
    co_return true;
  } catch (...) {
    failure = std::current_exception();
  }
  Logger::instance().userError("MarkImplementationAppliedUseCase: request failed", LogError(failure));
  co_return false;
}

}  // namespace ulvi::usecase
