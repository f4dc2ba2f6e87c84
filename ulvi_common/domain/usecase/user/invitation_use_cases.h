#pragma once

// The invitation use cases: inviting a person into an organization on the server generation that holds it,
// checking an invitation link's token and creating the account from it. None of them throws; tokens and
// passwords are logged only in redacted form.
//
// Checking and accepting ask one server after another; a definitive answer about the token (a refusal
// other than 404: expired, already used, invalid data) ends the call with that answer and its popup, and
// only a 404 or a failed request moves on to the next server.

#include <memory>

#include "ulvi_common/domain/usecase/base_use_case.h"
#include "ulvi_common/domain/usecase/user/account_servers.h"
#include "ulvi_common/domain/usecase/user/models/invitation_models.h"

namespace ulvi {
class FleetStore;
}

namespace ulvi::usecase {

class SendInvitationUsecase : public BaseUseCase<SendInvitationResult, SendInvitationUsecaseParams> {
 public:
  // Without a fleet store, the service locator's at each call.
  explicit SendInvitationUsecase(std::shared_ptr<FleetStore> fleet = {}, AccountServersSource servers = {})
      : fleet_(std::move(fleet)), servers_(std::move(servers)) {}
  base::async::Task<SendInvitationResult> execute(SendInvitationUsecaseParams params) override;

 private:
  std::shared_ptr<FleetStore> fleet_;
  AccountServersSource servers_;
};

class CheckInvitationUsecase : public BaseUseCase<CheckInvitationResult, CheckInvitationParams> {
 public:
  explicit CheckInvitationUsecase(AccountServersSource servers = {}) : servers_(std::move(servers)) {}
  // Asks the open API, the broker and the logistic instance in this order.
  base::async::Task<CheckInvitationResult> execute(CheckInvitationParams params) override;

 private:
  AccountServersSource servers_;
};

class AcceptInvitationUsecase : public BaseUseCase<AcceptInvitationResult, AcceptInvitationParams> {
 public:
  explicit AcceptInvitationUsecase(AccountServersSource servers = {}) : servers_(std::move(servers)) {}
  base::async::Task<AcceptInvitationResult> execute(AcceptInvitationParams params) override;

 private:
  AccountServersSource servers_;
};

}  // namespace ulvi::usecase
