/*
 * Loads the open tickets for the dashboard and sends a configuration to its rooms again,
 * publishing progress and errors through observables. Both coroutines follow one pattern: mark the
 * work as running, clear the old error, await on local copies, then lock a weak pointer before
 * writing the outcome. A view can therefore drop its state while a request is under way. Loader
 * and services can be passed in; the defaults look up the real ones when they are called.
 */
#include "tevra/presentation/features/admin/sotra/dashboard/model/live_dashboard_state.h"

#include <exception>
#include <stdexcept>
#include <utility>

#include "tevra/presentation/features/ticketing/store/tickets_store.h"
#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/core/localization/localization_extension.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/customization.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/entity/customization/customization_status.h"
#include "ulvi_common/domain/store/customization/customization_store.h"

namespace tevra::admin::sotra::dashboard {

std::shared_ptr<LiveDashboardState> LiveDashboardState::create(Loader loader) {
  if (!loader) {
    loader = []() -> base::async::Task<OpenTickets> {
      auto store = presentation::features::ticketing::TicketsStore::create();
      auto loading = store->loadOpenTicketsBySerial();
      auto tickets = co_await loading;
      co_return tickets;
    };
  }
  // The private constructor is out of reach for std::make_shared, yet shared ownership is required
  // because loadTickets calls weak_from_this.
  return std::shared_ptr<LiveDashboardState>(new LiveDashboardState(std::move(loader)));
}

LiveDashboardState::LiveDashboardState(Loader loader) : loader_(std::move(loader)) {}

base::async::Task<void> LiveDashboardState::loadTickets() {
  std::weak_ptr<LiveDashboardState> weak = weak_from_this();
  loading_.set(true);
  error_.set(std::nullopt);
  // The copy in the coroutine frame keeps the loader and its captures alive if the state is
  // destroyed during the await.
  auto loader = loader_;
  std::optional<std::string> failure;
  try {
    auto loading = loader();
    auto tickets = co_await loading;
    auto self = weak.lock();
    if (!self) co_return;
    // The tickets are replaced only on success, so after a failed reload the earlier ones remain
    // next to the error.
    self->tickets_.set(std::move(tickets));
    self->loading_.set(false);
    co_return;
  } catch (const std::exception& e) {
    failure = e.what();
  }
  if (auto self = weak.lock()) {
    // The error is stored before loading turns false, so whoever sees the load end finds its
    // outcome in place.
    self->error_.set(failure);
    self->loading_.set(false);
  }
}

RedeployServices RedeployServices::withDefaults(RedeployServices given) {
  if (!given.broker) {
    // Resolved on each call, so the client follows the broker URL active at that moment. Without
    // the API service the result is null, which redeploy turns into an error.
    given.broker = []() -> std::shared_ptr<ulvi::ulvi_api::UlvicoreReportOperations> {
      auto apis = ulvi::di::ServiceLocator::current().tryGet<ulvi::api::KarvoApiService>();
      return apis ? apis->ulvicoreClient(apis->activeBrokerUrl()) : nullptr;
    };
  }
  if (!given.reloadStatuses) {
    given.reloadStatuses = []() -> base::async::Task<void> {
      auto store = ulvi::di::ServiceLocator::current().tryGet<ulvi::CustomizationStore>();
      if (!store) co_return;
      auto loading = store->loadCustomizationStatuses();
      co_await loading;
    };
  }
  return given;
}

ulvicore::CustomizationRequest redeployRequest(const std::string& organizationLabel,
                                               const std::string& customizationOid,
                                               const std::vector<std::shared_ptr<ulvi::ObservableRoom>>& rooms) {
  ulvicore::CustomizationRequest request;
  request.organizationLabel = organizationLabel;
  std::vector<std::string> ids;
  for (const auto& room : rooms)
    if (auto oid = room->roomOid()) ids.push_back(*oid);
  request.roomId = std::move(ids);
  request.customizationId = customizationOid;
  return request;
}

std::shared_ptr<StaleRedeployState> StaleRedeployState::create(RedeployServices services) {
  return std::shared_ptr<StaleRedeployState>(
      new StaleRedeployState(RedeployServices::withDefaults(std::move(services))));
}

StaleRedeployState::StaleRedeployState(RedeployServices services) : services_(std::move(services)) {}

base::async::Task<bool> StaleRedeployState::redeploy(std::string organizationLabel, std::string customizationOid,
                                                     std::vector<std::shared_ptr<ulvi::ObservableRoom>> rooms) {
  std::weak_ptr<StaleRedeployState> weak = weak_from_this();
  busy_.set(true);
  error_.set(std::nullopt);
  auto services = services_;
  std::optional<std::string> failure;
  try {
    auto broker = services.broker();
    if (!broker) throw std::runtime_error("Exception: " + ulvi::tr("common.broker_unavailable"));
    auto sending = broker->customizationRequestPut(redeployRequest(organizationLabel, customizationOid, rooms));
    auto answer = co_await sending;
    // A refusal is thrown so that it shares the failure path of a broken connection: status 503
    // with error "busy" gives "Exception: HTTP 503: busy".
    if (!answer.isSuccessful())
      throw std::runtime_error("Exception: HTTP " + std::to_string(answer.statusCode()) + ": " +
                               answer.error.value_or(""));
    // Reached only after an accepted request. If the reload throws, redeploy reports a failure
    // although the request has gone out.
    auto reloading = services.reloadStatuses();
    co_await reloading;
  } catch (const std::exception& e) {
    failure = e.what();
  }
  auto self = weak.lock();
  // False here means that no state is left to hold the outcome, not that the server refused.
  if (!self) co_return false;
  self->error_.set(failure);
  self->busy_.set(false);
  co_return !failure.has_value();
}

}  // namespace tevra::admin::sotra::dashboard
