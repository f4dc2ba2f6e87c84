#pragma once

// Moves this machine's kiosk account to another organization on the core server's logistic and broker
// instances and on the open API (POST /user with the account's identifier on that server and the new label,
// all three at once), then restarts the application so that it comes up in the new organization.
//
// The restart happens only when at least one server accepted the move: 2 s after the three answers, through
// the injected terminator (the application's orderly shutdown). When every server refused or could not be
// asked, nothing ends and the result is a failure naming each server's reason. A normal run therefore does
// not return to its caller in production; it returns the success "Kiosk reset to <label>. Restarting..."
// only when the terminator returned or failed.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/async/scheduler.h"
#include "ulvi_common/domain/usecase/base_use_case.h"
#include "ulvi_common/domain/usecase/kiosk/models/update_kiosk_default_organization_params.h"
#include "ulvi_common/domain/usecase/kiosk/models/update_kiosk_default_organization_result.h"
#include "ulvi_common/utils/source_keys.h"

namespace ulvi {
class ApiClientsInterface;
class FleetStoreSessionInterface;
class TokenStore;
}  // namespace ulvi

namespace ulvi::usecase {

class ApplicationTerminator;

// One server's answer to the move: "Logistic", "Broker" or "OpenAPI", and why it did not accept.
struct KioskMoveOutcome {
  std::string instance;
  bool accepted = false;
  std::string reason;

  friend bool operator==(const KioskMoveOutcome&, const KioskMoveOutcome&) = default;
};

// The three servers' outcomes, in the order logistic, broker, open API.
struct KioskMoveResult {
  std::vector<KioskMoveOutcome> outcomes;

  bool anyAccepted() const;
  // "Logistic: <reason>; OpenAPI: <reason>" for the servers that did not accept.
  std::string refusals() const;
};

class UpdateKioskDefaultOrganizationUseCase final
    : public BaseUseCase<UpdateKioskDefaultOrganizationResult, UpdateKioskDefaultOrganizationParams> {
 public:
  static constexpr base::async::Millis kRestartDelay{2000};

  struct Services {
    std::shared_ptr<ApiClientsInterface> clients;
    // The kiosk account's record per server (its identifier there) and the administrator's JWT per server.
    std::shared_ptr<TokenStore> tokens;
    // Ends the process; required.
    std::shared_ptr<ApplicationTerminator> terminator;
    // For the log and to name the server that holds the kiosk's organization; may be null.
    std::shared_ptr<FleetStoreSessionInterface> fleet;
    // The edition's server base URLs; default SourceKeys::current.
    std::function<SourceKeys()> serverKeys;
  };

  explicit UpdateKioskDefaultOrganizationUseCase(Services services);

  // The move, then the restart (see above).
  base::async::Task<UpdateKioskDefaultOrganizationResult> execute(UpdateKioskDefaultOrganizationParams params) override;
  // Only the move: the three requests at once and each server's outcome; nothing ends. Throws on a failure
  // outside the three requests.
  base::async::Task<KioskMoveResult> moveAccount(UpdateKioskDefaultOrganizationParams params);

 private:
  Services services_;
};

}  // namespace ulvi::usecase
