#include "ulvi_common/domain/usecase/auth/change_password_use_case_impl.h"

#include <fmt/format.h>

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/async/combinators.h"
#include "base/json/json.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/user.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/user.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/auth/interfaces/api_clients_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/error_display_service_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/fleet_store_session_interface.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi {

namespace {

template <class T>
std::shared_ptr<T> located(const std::shared_ptr<T>& given) {
  return di::ServiceLocator::current().givenOr(given);
}

bool missing(const std::optional<std::string>& v) { return !v || v->empty(); }

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& n : names) {
    if (!out.empty()) out += ", ";
    out += n;
  }
  return out;
}

// The texts of one server.
struct Server {
  const char* name;
  const char* lowerName;
};

// What the requests so far gave.
struct Outcome {
  std::vector<std::string> succeeded;
  std::vector<std::string> failed;
  std::exception_ptr failure;
};

}  // namespace

base::async::Task<ChangePasswordResult> ChangePasswordUseCaseImpl::execute(ChangePasswordParams params) {
  auto& log = Logger::instance();
  log.user("change_password_usecase execute");
  auto tokenStore = deps_.tokenStore ? deps_.tokenStore : di::ServiceLocator::current().get<TokenStore>();
  auto errorDisplay = located(deps_.errorDisplay);
  auto showApiError = [&](std::int64_t code) {
    if (errorDisplay) errorDisplay->showApiError(code);
  };

  auto credentials = co_await tokenStore->getUserCredentials();
  const auto username = credentials["username"];
  const auto password = credentials["password"];
  if (missing(username) || missing(password)) {
    showApiError(1001);
    throw std::runtime_error("User not authenticated");
  }
  if (*password != params.oldPassword) {
    log.user("change_password_usecase: old password mismatch");
    showApiError(1004);
    throw CurrentPasswordRefused("Old password incorrect");
  }

  bool migrated = false;
  if (auto fleet = located(deps_.fleetStore)) {
    if (auto organization = fleet->currentOrganization()) migrated = organization->orgIsMigrated();
  }

  const SourceKeys keys = deps_.serverKeys ? deps_.serverKeys() : SourceKeys::current();
  auto heldOn = [&](const std::optional<std::string>& url) { return url && tokenStore->getUser(*url) != nullptr; };
  const bool onOpenapi = heldOn(keys.openapi);
  const bool onBroker = heldOn(keys.broker);
  const bool onLogistic = heldOn(keys.logistic);
  log.user(fmt::format("change_password_usecase: User exists on - OpenAPI: {}, Broker: {}, Logistic: {}", onOpenapi,
                       onBroker, onLogistic));

  auto clients = located(deps_.clients);
  auto& scheduler = deps_.scheduler ? *deps_.scheduler : base::async::Scheduler::current();
  Outcome outcome;

  // One server's answer: `status` absent when there was no client.
  auto answered = [&](const Server& server, std::optional<int> status, const std::optional<std::string>& error) {
    // Any 2xx is a changed password: counting it as failed would keep the old one stored.
    if (status && *status >= 200 && *status <= 299) {
      outcome.succeeded.emplace_back(server.name);
      log.user(fmt::format("change_password_usecase: {} password changed successfully", server.name));
      return;
    }
    outcome.failed.emplace_back(server.name);
    log.userError(fmt::format("change_password_usecase: {} failed with status {}", server.name,
                              status ? std::to_string(*status) : std::string("null")));
    if (status && *status == 400) showApiError(1004);
    if (status && *status == 401) showApiError(1001);
    const auto message = fmt::format("Failed to change password in {}: {}", server.lowerName, error.value_or("null"));
    outcome.failure = status && *status == 400 ? std::make_exception_ptr(CurrentPasswordRefused(message))
                                               : std::make_exception_ptr(std::runtime_error(message));
  };
  auto threw = [&](const Server& server, std::exception_ptr error) {
    outcome.failed.emplace_back(server.name);
    log.userError(fmt::format("change_password_usecase: {} exception", server.name), error);
    try {
      std::rethrow_exception(error);
    } catch (const std::exception&) {
      outcome.failure = error;
    } catch (...) {
      outcome.failure = std::make_exception_ptr(std::runtime_error(fmt::format("{} error: unknown", server.name)));
    }
  };

  if (onOpenapi && !migrated) {
    const Server server{"OpenAPI", "openapi"};
    try {
      auto client = clients ? clients->openapi() : nullptr;
      if (!client) {
        answered(server, std::nullopt, std::nullopt);
      } else {
        openapi::UpdatePasswordRequest body;
        body.oldPassword = params.oldPassword;
        body.password = params.newPassword;
        auto request = [&] { return client->userPasswordPost(std::move(body)); };
        auto response = co_await base::async::withTimeout(request, kRequestTimeout, scheduler);
        answered(server, response.statusCode(), response.error);
      }
    } catch (...) {
      threw(server, std::current_exception());
    }
  }
  // The broker, then the logistic instance: both take the core server's request.
  struct CoreTarget {
    Server server;
    bool asked;
    bool broker;
  };
  const CoreTarget coreTargets[] = {{Server{"Broker", "broker"}, onBroker && migrated && keys.usesBroker, true},
                                    {Server{"Logistic", "logistic"}, onLogistic, false}};
  for (const CoreTarget& target : coreTargets) {
    if (!target.asked) continue;
    try {
      std::shared_ptr<ulvi_api::SwaggerUlvicore> client;
      if (clients) client = target.broker ? clients->ulvicoreClient(*keys.broker) : clients->logistic();
      if (!client) {
        answered(target.server, std::nullopt, std::nullopt);
      } else {
        ulvicore::UpdatePasswordRequest body;
        body.oldPassword = params.oldPassword;
        body.password = params.newPassword;
        auto request = [&] { return client->userPasswordPost(std::move(body)); };
        auto response = co_await base::async::withTimeout(request, kRequestTimeout, scheduler);
        answered(target.server, response.statusCode(), response.error);
      }
    } catch (...) {
      threw(target.server, std::current_exception());
    }
  }

  log.user(fmt::format("change_password_usecase: Summary - Succeeded: {}, Failed: {}", joined(outcome.succeeded),
                       joined(outcome.failed)));

  if (!outcome.succeeded.empty()) {
    const auto organizationLabel = credentials["organizationLabel"];
    co_await tokenStore->setUserCredentials(*username, params.newPassword, organizationLabel.value_or(std::string()));
    log.user("change_password_usecase: Local credentials updated");
    ChangePasswordResult result;
    result.failedServers = std::move(outcome.failed);
    co_return result;
  }
  if (outcome.failure) std::rethrow_exception(outcome.failure);
  throw std::runtime_error("No API available for password change");
}

}  // namespace ulvi
