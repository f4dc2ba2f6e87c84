#include "ulvi_common/services/debug_overlay/store/kiosk_reset_dialog_store.h"

#include <exception>
#include <stdexcept>
#include <utility>

#include "base/async/combinators.h"
#include "base/json/json.h"
#include "base/rx/batch.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/user_update_request.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/user.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/user_update_request.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/auth/interfaces/api_clients_interface.h"
#include "ulvi_common/domain/usecase/kiosk/application_terminator.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::debug_overlay {

namespace {

// The kiosk account's identifier on the server at `url`, or none.
std::optional<std::string> kioskOidAt(const TokenStore& tokens, const std::optional<std::string>& url) {
  if (!url) return std::nullopt;
  const auto user = tokens.getKioskUser(*url);
  if (!user || !user->oid() || user->oid()->empty()) return std::nullopt;
  return *user->oid();
}

template <class Map>
bool hasAnyValue(const Map& map) {
  return !base::rx::untracked([&] { return map.values(); }).empty();
}

}  // namespace

KioskResetDialogStore::Services KioskResetDialogStore::Services::fromLocator(di::ServiceLocator& locator) {
  Services s;
  s.clients = locator.tryGet<ApiClientsInterface>();
  s.tokens = locator.tryGet<TokenStore>();
  s.terminator = std::make_shared<usecase::OrderlyApplicationTerminator>();
  return s;
}

KioskResetDialogStore::KioskResetDialogStore(Services services) : services_(std::move(services)) {}

KioskResetDialogStore::~KioskResetDialogStore() { *alive_ = false; }

bool KioskResetDialogStore::canClose() const { return started() && !busy() && !ending_.get(); }

base::async::Task<void> KioskResetDialogStore::performReset() {
  if (started_.peek()) co_return;
  const auto alive = alive_;
  started_.set(true);
  busy_.set(true);
  std::exception_ptr error;
  try {
    if (!services_.tokens || !hasAnyValue(services_.tokens->kioskUsers()))
      throw std::runtime_error("No kiosk user found");
    if (!hasAnyValue(services_.tokens->userJwts())) throw std::runtime_error("No admin JWT found");
    co_await executeSequentialReset();
  } catch (...) {
    error = std::current_exception();
  }
  if (!*alive) co_return;
  if (error) {
    Logger::instance().userError("KIOSK_RESET: Error during reset", LogError(error));
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      error_.set(std::string("Exception: ") + e.what());
    }
    busy_.set(false);
    co_return;
  }
  const bool anySuccess = logistic_.peek() == ApiCallStatus::success || broker_.peek() == ApiCallStatus::success ||
                          openapi_.peek() == ApiCallStatus::success;
  if (!anySuccess) {
    // Ending now would restart the kiosk in its old organization with the failure unseen.
    error_.set("No server accepted the change");
    busy_.set(false);
    co_return;
  }
  ending_.set(true);
  co_await base::async::delay(kExitDelay);
  if (!*alive) co_return;
  std::exception_ptr quitError;
  try {
    if (!services_.terminator) throw std::runtime_error("No application terminator");
    co_await services_.terminator->terminate();
  } catch (...) {
    quitError = std::current_exception();
  }
  if (quitError && *alive) {
    Logger::instance().userError("KIOSK_RESET: Error during reset", LogError(quitError));
    error_.set("The application could not be ended");
    ending_.set(false);
    busy_.set(false);
  }
}

base::async::Task<void> KioskResetDialogStore::executeSequentialReset() {
  const auto alive = alive_;
  const SourceKeys keys = services_.serverKeys ? services_.serverKeys() : SourceKeys::current();
  const TokenStore& tokens = *services_.tokens;
  const std::string label = kStockOrganization;

  // Logistic, then broker: the core server's POST /user.
  struct CoreStep {
    base::rx::Observable<ApiCallStatus>* status;
    std::shared_ptr<ulvi_api::SwaggerUlvicore> client;
    std::optional<std::string> url;
    const char* failure;
  };
  std::shared_ptr<ulvi_api::SwaggerUlvicore> logistic;
  std::shared_ptr<ulvi_api::SwaggerUlvicore> broker;
  std::shared_ptr<ulvi_api::Swagger> open;
  if (services_.clients) {
    logistic = services_.clients->logistic();
    if (keys.broker) broker = services_.clients->ulvicoreClient(*keys.broker);
    open = services_.clients->openapi();
  }
  const CoreStep coreSteps[] = {{&logistic_, logistic, keys.logistic, "KIOSK_RESET: Logistic call failed"},
                                {&broker_, broker, keys.broker, "KIOSK_RESET: Broker call failed"}};
  for (const auto& step : coreSteps) {
    step.status->set(ApiCallStatus::loading);
    std::exception_ptr error;
    ApiCallStatus result = ApiCallStatus::error;
    try {
      const auto oid = kioskOidAt(tokens, step.url);
      if (step.client && oid) {
        ulvicore::UserUpdateRequest body;
        body.oid = *oid;
        body.organizationLabel = label;
        auto response = co_await step.client->userPost(std::move(body));
        if (response.statusCode() == 200) result = ApiCallStatus::success;
      }
    } catch (...) {
      error = std::current_exception();
    }
    if (!*alive) co_return;
    if (error) Logger::instance().userError(step.failure, LogError(error));
    step.status->set(result);
  }

  openapi_.set(ApiCallStatus::loading);
  std::exception_ptr error;
  ApiCallStatus result = ApiCallStatus::error;
  try {
    const auto oid = kioskOidAt(tokens, keys.openapi);
    if (open && oid) {
      openapi::UserUpdateRequest body;
      body.oid = *oid;
      body.organizationLabel = label;
      auto response = co_await open->userPost(std::move(body));
      if (response.statusCode() == 200) result = ApiCallStatus::success;
    }
  } catch (...) {
    error = std::current_exception();
  }
  if (!*alive) co_return;
  if (error) Logger::instance().userError("KIOSK_RESET: OpenAPI call failed", LogError(error));
  openapi_.set(result);
}

}  // namespace ulvi::debug_overlay
