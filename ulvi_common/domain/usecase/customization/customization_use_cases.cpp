#include "ulvi_common/domain/usecase/customization/customization_use_cases.h"

#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "ulvi_common/data/network/apis/ulvi_api/services/ulvicore_report_operations.h"
#include "ulvi_common/domain/usecase/customization/customization_wire.h"
#include "ulvi_common/domain/usecase/error_handling_mixin.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::usecase {
namespace {

using Operations = ulvi_api::UlvicoreReportOperations;
using BoolAnswer = rest::Response<ulvicore::ULVIResponseBoolean>;

constexpr std::string_view kNoOrganization = "Aucune organisation sélectionnée";
constexpr std::string_view kNoClient = "API Ulvicore non disponible";
constexpr std::int64_t kNoOrganizationCode = 6001;

// The fixed failure text of a use case and the prefix of its exception log line.
struct Texts {
  std::string_view failure;
  std::string_view exceptionLog;
};
constexpr Texts kList{"Erreur lors de la récupération des customizations",
                      "Erreur lors de la récupération des customizations: "};
constexpr Texts kCreate{"Erreur lors de la création de la customization",
                        "Erreur lors de la création de la customization: "};
constexpr Texts kUpdate{"Erreur lors de la mise à jour de la customization",
                        "Erreur lors de la mise à jour de la customization: "};
constexpr Texts kDelete{"Erreur lors de la suppression de la customization",
                        "Erreur lors de la suppression de la customization: "};
constexpr Texts kInstall{"Erreur lors de la demande d'installation de la customization",
                         "Erreur lors de la demande d'installation de la customization: "};

std::string inQuotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Broker client, else logistic; none of them: the generic popup (unless `quiet`) and null.
std::shared_ptr<Operations> chooseClient(const std::shared_ptr<const CustomizationServers>& servers,
                                         bool quiet = false) {
  auto client = servers ? servers->chosenClient() : nullptr;
  if (!client && !quiet) ErrorHandlingMixin::showGenericError("server");
  return client;
}

// A missing organization label ends the call before anything is chosen or sent.
bool organizationGiven(const std::string& label) {
  if (!label.empty()) return true;
  ErrorHandlingMixin::showApiError(kNoOrganizationCode);
  return false;
}

// The popup of an answer outside 2xx: its body's error code, else the generic one.
template <class T>
void reportRefusal(const rest::Response<T>& answer) {
  const std::string body = answer.error.value_or(answer.bodyString);
  if (const auto code = ErrorHandlingMixin::extractErrorCode(std::string_view(body))) {
    ErrorHandlingMixin::showApiError(*code);
  } else {
    ErrorHandlingMixin::showGenericError("server");
  }
}

bool accepted(const BoolAnswer& answer) {
  return answer.isSuccessful() && answer.body && answer.body->data == std::optional<bool>(true);
}

// The failure text of an answer that was not accepted. A 2xx answer is the server's own word (no popup).
template <class T>
std::string refusalText(const rest::Response<T>& answer, std::string_view fixed, bool quiet = false) {
  if (answer.isSuccessful()) {
    if (answer.body && answer.body->message) return *answer.body->message;
    return std::string(fixed);
  }
  if (quiet) {
    Logger::instance().useCase(std::string(fixed) + ": status " + std::to_string(answer.statusCode()));
  } else {
    reportRefusal(answer);
  }
  return std::string(fixed);
}

std::string reportException(const Texts& texts, const std::exception_ptr& error, bool quiet = false) {
  const std::string what = ErrorHandlingMixin::exceptionText(error);
  Logger::instance().useCaseError(std::string(texts.exceptionLog) + what);
  if (!quiet) ErrorHandlingMixin::showGenericError("server");
  return "Erreur: " + what;
}

}  // namespace

base::async::Task<GetCustomizationsResult> GetCustomizationsUseCase::execute(GetCustomizationsParams params) {
  const bool quiet = params.background;
  auto client = chooseClient(servers_, quiet);
  if (!client) co_return GetCustomizationsResult::failure(std::string(kNoClient));
  std::exception_ptr failure;
  try {
    auto answer = co_await client->customizationOrganizationLabelGet(params.organizationLabel);
    if (!answer.isSuccessful() || !answer.body)
      co_return GetCustomizationsResult::failure(refusalText(answer, kList.failure, quiet));
    std::vector<Customization> customizations;
    customizations.reserve(answer.body->data.size());
    for (const auto& status : answer.body->data) customizations.push_back(customizationFromWire(status));
    Logger::instance().useCase("Récupération de " + std::to_string(customizations.size()) +
                               " customizations pour l'organisation " + params.organizationLabel);
    co_return GetCustomizationsResult::succeeded(std::move(customizations));
  } catch (...) {
    failure = std::current_exception();
  }
  co_return GetCustomizationsResult::failure(reportException(kList, failure, quiet));
}

base::async::Task<CreateCustomizationResult> CreateCustomizationUseCase::execute(CreateCustomizationParams params) {
  if (!organizationGiven(params.currentOrgLabel))
    co_return CreateCustomizationResult::failure(std::string(kNoOrganization));
  auto client = chooseClient(servers_);
  if (!client) co_return CreateCustomizationResult::failure(std::string(kNoClient));
  std::exception_ptr failure;
  try {
    ulvicore::Customization body;
    body.name = params.name;
    body.organizationLabel = params.currentOrgLabel;
    body.type = kNetworkConfigurationCustomizationType;
    body.data = params.data;
    if (params.request) body.request = requestToWire(*params.request);
    auto answer = co_await client->customizationPut(std::move(body));
    if (!accepted(answer)) co_return CreateCustomizationResult::failure(refusalText(answer, kCreate.failure));
    Customization created;
    created.name = params.name;
    created.organizationLabel = params.currentOrgLabel;
    created.type = kNetworkConfigurationCustomizationType;
    created.data = params.data;
    created.request = params.request;
    Logger::instance().useCase("Customization " + inQuotes(params.name) + " créée avec succès pour l'organisation " +
                               params.currentOrgLabel);
    co_return CreateCustomizationResult::succeeded(std::move(created));
  } catch (...) {
    failure = std::current_exception();
  }
  co_return CreateCustomizationResult::failure(reportException(kCreate, failure));
}

base::async::Task<UpdateCustomizationResult> UpdateCustomizationUseCase::execute(UpdateCustomizationParams params) {
  if (!organizationGiven(params.currentOrgLabel))
    co_return UpdateCustomizationResult::failure(std::string(kNoOrganization));
  auto client = chooseClient(servers_);
  if (!client) co_return UpdateCustomizationResult::failure(std::string(kNoClient));
  std::exception_ptr failure;
  try {
    ulvicore::Customization body;
    body.oid = params.oid;
    body.name = params.name;
    body.organizationLabel = params.currentOrgLabel;
    body.roomsetOid = params.roomsetOid;
    body.type = kNetworkConfigurationCustomizationType;
    body.data = params.data;
    auto answer = co_await client->customizationPost(std::move(body));
    if (!accepted(answer)) co_return UpdateCustomizationResult::failure(refusalText(answer, kUpdate.failure));
    Customization updated;
    updated.oid = params.oid;
    updated.name = params.name;
    updated.organizationLabel = params.currentOrgLabel;
    updated.roomsetOid = params.roomsetOid;
    updated.type = kNetworkConfigurationCustomizationType;
    updated.data = params.data;
    Logger::instance().useCase("Customization " + inQuotes(params.oid) +
                               " mise à jour avec succès pour l'organisation " + params.currentOrgLabel);
    co_return UpdateCustomizationResult::succeeded(std::move(updated));
  } catch (...) {
    failure = std::current_exception();
  }
  co_return UpdateCustomizationResult::failure(reportException(kUpdate, failure));
}

base::async::Task<DeleteCustomizationResult> DeleteCustomizationUseCase::execute(DeleteCustomizationParams params) {
  auto client = chooseClient(servers_);
  if (!client) co_return DeleteCustomizationResult::failure(std::string(kNoClient));
  std::exception_ptr failure;
  try {
    auto answer = co_await client->customizationOidDelete(params.oid);
    if (!accepted(answer)) co_return DeleteCustomizationResult::failure(refusalText(answer, kDelete.failure));
    Logger::instance().useCase("Customization " + inQuotes(params.oid) + " supprimée avec succès");
    co_return DeleteCustomizationResult::succeeded();
  } catch (...) {
    failure = std::current_exception();
  }
  co_return DeleteCustomizationResult::failure(reportException(kDelete, failure));
}

base::async::Task<InstallCustomizationResult> InstallCustomizationUseCase::execute(InstallCustomizationParams params) {
  if (!organizationGiven(params.currentOrgLabel))
    co_return InstallCustomizationResult::failure(std::string(kNoOrganization));
  auto client = chooseClient(servers_);
  if (!client) co_return InstallCustomizationResult::failure(std::string(kNoClient));
  std::exception_ptr failure;
  try {
    ulvicore::CustomizationRequest body;
    body.label = params.label;
    body.organizationLabel = params.currentOrgLabel;
    body.roomsetId = params.roomsetId;
    body.roomId = params.roomIds;
    body.customizationId = params.customizationId;
    auto answer = co_await client->customizationRequestPut(std::move(body));
    if (accepted(answer)) {
      CustomizationRequest request;
      request.label = params.label;
      request.organizationLabel = params.currentOrgLabel;
      request.roomsetId = params.roomsetId;
      request.roomId = params.roomIds;
      request.customizationId = params.customizationId;
      request.status = static_cast<std::int64_t>(CustomizationInstallationRequestStatus::new_);
      Logger::instance().useCase("Installation de la customization " + inQuotes(params.customizationId) +
                                 " demandée avec le label " + inQuotes(params.label) + " pour l'organisation " +
                                 params.currentOrgLabel);
      co_return InstallCustomizationResult::succeeded(std::move(request));
    }
    const auto& envelope = answer.body;
    std::string data = "null", message = "null", code = "null";
    if (envelope) {
      if (envelope->data) data = *envelope->data ? "true" : "false";
      if (envelope->message) message = *envelope->message;
      if (envelope->code) code = std::to_string(*envelope->code);
    }
    const std::string raw = answer.error.value_or("");
    Logger::instance().useCase(
        "InstallCustomizationUseCase failure: statusCode=" + std::to_string(answer.statusCode()) +
        " isSuccessful=" + (answer.isSuccessful() ? "true" : "false") + " body.data=" + data +
        " body.message=" + message + " body.code=" + code + " errorRaw=" + inQuotes(raw));
    if (answer.isSuccessful()) {
      co_return InstallCustomizationResult::failure(envelope && envelope->message ? *envelope->message
                                                                                  : std::string(kInstall.failure));
    }
    reportRefusal(answer);
    const std::string bodyText = answer.error.value_or(answer.bodyString);
    co_return InstallCustomizationResult::failure("HTTP " + std::to_string(answer.statusCode()) + " " +
                                                  (bodyText.empty() ? std::string("no error body") : bodyText));
  } catch (...) {
    failure = std::current_exception();
  }
  co_return InstallCustomizationResult::failure(reportException(kInstall, failure));
}

}  // namespace ulvi::usecase
