#include "ulvi_common/domain/usecase/kiosk/update_kiosk_default_organization_use_case.h"

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/async/combinators.h"
#include "base/json/json.h"
#include "base/rx/batch.h"
#include "ulvi_common/api/error_body_log.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/user_update_request.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/user.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/user_update_request.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/auth/interfaces/api_clients_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/fleet_store_session_interface.h"
#include "ulvi_common/domain/usecase/error_handling_mixin.h"
#include "ulvi_common/domain/usecase/kiosk/application_terminator.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::usecase {

namespace {

void logKiosk(const std::string& message) { Logger::instance().user("KIOSK_CONFIG: " + message); }

// One server of the move.
struct Target {
  std::string instance;  // "Logistic", "Broker", "OpenAPI": how the log lines name it
  std::optional<std::string> url;
  std::string step() const { return "_tryUpdateIn" + instance + " - "; }
  void log(const std::string& message) const { logKiosk(step() + message); }
};

struct Outcome {
  bool accepted = false;
  std::string reason;  // why not, for the failure text
};

Outcome refused(const Target& target, std::string reason) {
  target.log(reason);
  return Outcome{false, std::move(reason)};
}

// The kiosk account's identifier on this server: each server knows the account under its own.
std::optional<std::string> kioskOidFor(const Target& target, const TokenStore& tokens) {
  target.log("Looking for kiosk user with URL: " + *target.url);
  const auto urls = tokens.kioskUsers().keys();
  std::string list;
  for (const auto& url : urls) list += (list.empty() ? "" : ", ") + url;
  target.log("Available kiosk user URLs: [" + list + "]");
  for (const auto& url : urls) {
    const auto user = tokens.getKioskUser(url);
    target.log("Stored URL: " + url + " -> OID: " + (user && user->oid() ? *user->oid() : "null"));
  }
  const auto user = tokens.getKioskUser(*target.url);
  if (!user || !user->oid() || user->oid()->empty()) return std::nullopt;
  target.log("Using " + target.instance + "-specific OID: " + *user->oid());
  return *user->oid();
}

std::string statusLine(int status, bool successful) {
  return "API Response: statusCode=" + std::to_string(status) + ", isSuccessful=" + (successful ? "true" : "false");
}

Outcome verdict(const Target& target, int status) {
  if (ErrorHandlingMixin::isSuccessStatus(status)) {
    target.log("SUCCESS");
    return Outcome{true, {}};
  }
  return refused(target, "FAILED with status " + std::to_string(status));
}

base::async::Task<Outcome> updateOnCore(std::shared_ptr<ulvi_api::SwaggerUlvicore> client,
                                        std::shared_ptr<TokenStore> tokens, Target target, std::string label) {
  try {
    target.log("Starting");
    if (!client) co_return refused(target, target.instance + " API not available");
    if (!target.url) co_return refused(target, target.instance + " URL not available");
    const auto oid = kioskOidFor(target, *tokens);
    if (!oid) co_return refused(target, "No kiosk user found for " + target.instance + " instance");
    target.log("Request: oid=" + *oid + ", org=" + label);
    // The move is an administrator's write: without the administrator's token this server would refuse it.
    if (!tokens->getUserJWT(*target.url))
      co_return refused(target, "No admin JWT found for " + target.instance + " instance, skipping");
    target.log("Using admin JWT for " + target.instance + " instance");
    ulvicore::UserUpdateRequest body;
    body.oid = *oid;
    body.organizationLabel = label;
    target.log("Calling API...");
    target.log("Request body: " + base::json::dumpJson(body.toJson()));
    auto response = co_await client->userPost(std::move(body));
    const int status = response.statusCode();
    target.log(statusLine(status, response.isSuccessful()));
    target.log("Response body: " + api::loggedErrorBody(status, response.bodyString));
    const bool logistic = target.instance == "Logistic";
    if (response.body && response.body->data) {
      const auto& user = *response.body->data;
      target.log(std::string(logistic ? "Response data: oid=" : "Response user data: oid=") +
                 user.oid.value_or("null") + ", org=" + user.organizationLabel.value_or("null"));
    }
    if (logistic) {
      if (!response.body) {
        target.log("Response body is NULL");
      } else {
        target.log("Response status: " +
                   (response.body->status ? std::to_string(*response.body->status) : std::string("null")));
        target.log("Response message: " + response.body->message.value_or("null"));
      }
    }
    co_return verdict(target, status);
  } catch (const std::exception& e) {
    Logger::instance().userError("KIOSK_CONFIG: " + target.step() + "EXCEPTION", e);
    co_return Outcome{false, std::string("EXCEPTION: ") + e.what()};
  }
}

base::async::Task<Outcome> updateOnOpenapi(std::shared_ptr<ulvi_api::Swagger> client,
                                           std::shared_ptr<TokenStore> tokens, Target target, std::string label) {
  try {
    target.log("Starting");
    if (!client) co_return refused(target, "OpenAPI not available");
    if (!target.url) co_return refused(target, "OpenAPI URL not available");
    const auto oid = kioskOidFor(target, *tokens);
    if (!oid) co_return refused(target, "No kiosk user found for OpenAPI instance");
    target.log("Request: oid=" + *oid + ", org=" + label);
    openapi::UserUpdateRequest body;
    body.oid = *oid;
    body.organizationLabel = label;
    target.log("Calling API...");
    target.log("Request body: " + base::json::dumpJson(body.toJson()));
    auto response = co_await client->userPost(std::move(body));
    target.log(statusLine(response.statusCode(), response.isSuccessful()));
    co_return verdict(target, response.statusCode());
  } catch (const std::exception& e) {
    Logger::instance().userError("KIOSK_CONFIG: " + target.step() + "EXCEPTION", e);
    co_return Outcome{false, std::string("EXCEPTION: ") + e.what()};
  }
}

}  // namespace

UpdateKioskDefaultOrganizationUseCase::UpdateKioskDefaultOrganizationUseCase(Services services)
    : services_(std::move(services)) {
  if (!services_.tokens) throw std::invalid_argument("UpdateKioskDefaultOrganizationUseCase needs the token store");
  if (!services_.terminator) throw std::invalid_argument("UpdateKioskDefaultOrganizationUseCase needs a terminator");
}

bool KioskMoveResult::anyAccepted() const {
  for (const auto& outcome : outcomes)
    if (outcome.accepted) return true;
  return false;
}

std::string KioskMoveResult::refusals() const {
  std::string joined;
  for (const auto& outcome : outcomes)
    if (!outcome.accepted) joined += (joined.empty() ? "" : "; ") + outcome.instance + ": " + outcome.reason;
  return joined;
}

base::async::Task<KioskMoveResult> UpdateKioskDefaultOrganizationUseCase::moveAccount(
    UpdateKioskDefaultOrganizationParams params) {
  const std::string label = params.organizationLabel;
  logKiosk("Starting update for kiosk " + params.kioskEmail + " to organization " + label);
  logKiosk("Initial kioskOid: " + params.kioskOid.value_or("null"));
  std::optional<std::string> kioskServer;
  if (services_.fleet) {
    logKiosk("FleetStore obtained, organizationList length: " +
             std::to_string(services_.fleet->organizationListSize()));
    if (auto organization = base::rx::untracked([&] { return services_.fleet->currentOrganization(); }))
      kioskServer = base::rx::untracked([&] { return organization->apiInstanceUrl(); });
  }

  const SourceKeys keys = services_.serverKeys ? services_.serverKeys() : SourceKeys::current();
  std::shared_ptr<ulvi_api::SwaggerUlvicore> logistic;
  std::shared_ptr<ulvi_api::SwaggerUlvicore> broker;
  std::shared_ptr<ulvi_api::Swagger> open;
  if (services_.clients) {
    logistic = services_.clients->logistic();
    if (keys.broker) broker = services_.clients->ulvicoreClient(*keys.broker);
    open = services_.clients->openapi();
  }
  const std::vector<Target> targets{{"Logistic", keys.logistic}, {"Broker", keys.broker}, {"OpenAPI", keys.openapi}};

  logKiosk("Calling all 3 APIs in parallel (ignoring errors)...");
  std::vector<base::async::Task<Outcome>> updates;
  updates.push_back(updateOnCore(logistic, services_.tokens, targets[0], label));
  updates.push_back(updateOnCore(broker, services_.tokens, targets[1], label));
  updates.push_back(updateOnOpenapi(open, services_.tokens, targets[2], label));
  auto outcomes = co_await base::async::whenAll(std::move(updates));

  KioskMoveResult result;
  bool kioskServerAccepted = false;
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    const Outcome outcome = outcomes[i].hasValue() ? outcomes[i].value() : Outcome{false, "no outcome"};
    if (outcome.accepted && kioskServer && targets[i].url == kioskServer) kioskServerAccepted = true;
    result.outcomes.push_back(KioskMoveOutcome{targets[i].instance, outcome.accepted, outcome.reason});
  }
  if (result.anyAccepted() && kioskServer && !kioskServerAccepted)
    logKiosk("The server of the kiosk's organization (" + *kioskServer + ") did not accept the change");
  co_return result;
}

base::async::Task<UpdateKioskDefaultOrganizationResult> UpdateKioskDefaultOrganizationUseCase::execute(
    UpdateKioskDefaultOrganizationParams params) {
  const std::string label = params.organizationLabel;
  try {
    const KioskMoveResult moved = co_await moveAccount(std::move(params));
    if (!moved.anyAccepted()) {
      // Restarting now would bring the kiosk back in its old organization, with the failure unseen.
      const std::string joined = moved.refusals();
      logKiosk("No server accepted the change, the application keeps running (" + joined + ")");
      co_return UpdateKioskDefaultOrganizationResult::failure(
          "Aucun serveur n'a accepté le changement d'organisation (" + joined + ")");
    }

    logKiosk("All API calls completed, restarting application...");
    logKiosk("_restartApplication - Starting application restart");
    co_await base::async::delay(kRestartDelay);
    logKiosk("_restartApplication - Exiting application for restart");
    try {
      co_await services_.terminator->terminate();
    } catch (const std::exception& e) {
      Logger::instance().userError("KIOSK_CONFIG: _restartApplication - Error during restart", e);
    }
    co_return UpdateKioskDefaultOrganizationResult::succeeded("Kiosk reset to " + label + ". Restarting...");
  } catch (const std::exception& e) {
    Logger::instance().userError("KIOSK_CONFIG: MAIN EXCEPTION - Error updating kiosk default organization", e);
    ErrorHandlingMixin::showGenericError("server");
    co_return UpdateKioskDefaultOrganizationResult::failure(std::string("Erreur lors de la mise à jour: ") + e.what());
  }
}

}  // namespace ulvi::usecase
