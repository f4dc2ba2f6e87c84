#pragma once

// The live dashboard's own state, without GTK: the open tickets by sensor serial (read once per appearance of
// the dashboard) and, per outdated configuration card, the redeploy in progress and its error. Each state is
// held by its view through a shared pointer; an answer that comes after the view went changes nothing.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/rx/observable.h"
#include "tevra/presentation/features/ticketing/models/ticket_models.h"

namespace ulvi {
class ObservableRoom;
}  // namespace ulvi
namespace ulvi::ulvi_api {
class UlvicoreReportOperations;
}
namespace ulvicore {
struct CustomizationRequest;
}

namespace tevra::admin::sotra::dashboard {

using OpenTickets = std::map<std::string, presentation::features::ticketing::OpenTicketRef>;

class LiveDashboardState : public std::enable_shared_from_this<LiveDashboardState> {
 public:
  using Loader = std::function<base::async::Task<OpenTickets>()>;
  // `loader` none: a new TicketsStore's loadOpenTicketsBySerial.
  static std::shared_ptr<LiveDashboardState> create(Loader loader = {});

  const std::optional<OpenTickets>& tickets() const { return tickets_.get(); }
  bool ticketsLoading() const { return loading_.get(); }
  const std::optional<std::string>& ticketsError() const { return error_.get(); }

  base::async::Task<void> loadTickets();

 private:
  explicit LiveDashboardState(Loader loader);
  Loader loader_;
  base::rx::Observable<std::optional<OpenTickets>> tickets_{std::nullopt, "_LiveDashboardState.tickets"};
  base::rx::Observable<bool> loading_{false, "_LiveDashboardState.ticketsLoading"};
  base::rx::Observable<std::optional<std::string>> error_{std::nullopt, "_LiveDashboardState.ticketsError"};
};

struct RedeployServices {
  // Default: the core-server client KarvoApiService holds under activeBrokerUrl().
  std::function<std::shared_ptr<ulvi::ulvi_api::UlvicoreReportOperations>()> broker;
  // Default: the locator's CustomizationStore::loadCustomizationStatuses.
  std::function<base::async::Task<void>()> reloadStatuses;
  static RedeployServices withDefaults(RedeployServices given);
};

// The request that delivers the configuration again to the rooms (those without an oid left out).
ulvicore::CustomizationRequest redeployRequest(const std::string& organizationLabel,
                                               const std::string& customizationOid,
                                               const std::vector<std::shared_ptr<ulvi::ObservableRoom>>& rooms);

class StaleRedeployState : public std::enable_shared_from_this<StaleRedeployState> {
 public:
  static std::shared_ptr<StaleRedeployState> create(RedeployServices services = {});

  bool busy() const { return busy_.get(); }
  const std::optional<std::string>& error() const { return error_.get(); }

  // Sends the request, then reloads the statuses; true on success. A failure sets the error ("Exception: "
  // and the message for a missing broker or a refused request).
  base::async::Task<bool> redeploy(std::string organizationLabel, std::string customizationOid,
                                   std::vector<std::shared_ptr<ulvi::ObservableRoom>> rooms);

 private:
  explicit StaleRedeployState(RedeployServices services);
  RedeployServices services_;
  base::rx::Observable<bool> busy_{false, "_StaleConfigSectionState.busy"};
  base::rx::Observable<std::optional<std::string>> error_{std::nullopt, "_StaleConfigSectionState.error"};
};

}  // namespace tevra::admin::sotra::dashboard
