#pragma once

// ChangePasswordUseCase over the server clients: checks the old password against the stored credentials,
// changes the password on each server that holds the user (open API for an organization it serves, broker
// instance for a core-served one where the edition uses it, logistic instance always), one request after the
// other with a 30 s limit each, and stores the new password when at least one server took it.

#include <functional>
#include <memory>

#include "base/async/scheduler.h"
#include "ulvi_common/domain/store/auth/interfaces/change_password_use_case.h"
#include "ulvi_common/utils/source_keys.h"

namespace ulvi {

class ApiClientsInterface;
class ErrorDisplayServiceInterface;
class FleetStoreSessionInterface;
class TokenStore;

class ChangePasswordUseCaseImpl : public ChangePasswordUseCase {
 public:
  static constexpr base::async::Millis kRequestTimeout{30'000};

  // Every member may stay empty: then the service locator's (at each run), SourceKeys::current and
  // Scheduler::current.
  struct Deps {
    std::shared_ptr<ApiClientsInterface> clients;
    std::shared_ptr<TokenStore> tokenStore;
    std::shared_ptr<ErrorDisplayServiceInterface> errorDisplay;
    std::shared_ptr<FleetStoreSessionInterface> fleetStore;
    std::function<SourceKeys()> serverKeys;
    base::async::Scheduler* scheduler = nullptr;
  };

  ChangePasswordUseCaseImpl() = default;
  explicit ChangePasswordUseCaseImpl(Deps deps) : deps_(std::move(deps)) {}

  base::async::Task<ChangePasswordResult> execute(ChangePasswordParams params) override;

 private:
  Deps deps_;
};

}  // namespace ulvi
