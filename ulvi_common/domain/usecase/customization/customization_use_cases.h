#pragma once

// The customization use cases that go through the core-server client: the list, creation, update, deletion
// and installation request of an organization's customizations. The broker instance's client is used, the
// logistic one when there is no broker client; a failed request is never repeated on the other instance.
// Never throw: a failure is a result with its text in `error`, after the popup the failure calls for.
// Log lines (USE_CASE) name customizations, never their data.

#include <memory>

#include "ulvi_common/domain/usecase/base_use_case.h"
#include "ulvi_common/domain/usecase/customization/customization_servers.h"
#include "ulvi_common/domain/usecase/customization/models/customization_params.h"

namespace ulvi::usecase {

// GET /customization/{organizationLabel}: the customizations without their requests, implementations and
// events. An answer without "data" is an empty list.
class GetCustomizationsUseCase final : public BaseUseCase<GetCustomizationsResult, GetCustomizationsParams> {
 public:
  explicit GetCustomizationsUseCase(std::shared_ptr<const CustomizationServers> servers)
      : servers_(std::move(servers)) {}
  base::async::Task<GetCustomizationsResult> execute(GetCustomizationsParams params) override;

 private:
  std::shared_ptr<const CustomizationServers> servers_;
};

// PUT /customization with type 2. The customization returned has no oid: the answer carries none.
class CreateCustomizationUseCase final : public BaseUseCase<CreateCustomizationResult, CreateCustomizationParams> {
 public:
  explicit CreateCustomizationUseCase(std::shared_ptr<const CustomizationServers> servers)
      : servers_(std::move(servers)) {}
  base::async::Task<CreateCustomizationResult> execute(CreateCustomizationParams params) override;

 private:
  std::shared_ptr<const CustomizationServers> servers_;
};

// POST /customization.
class UpdateCustomizationUseCase final : public BaseUseCase<UpdateCustomizationResult, UpdateCustomizationParams> {
 public:
  explicit UpdateCustomizationUseCase(std::shared_ptr<const CustomizationServers> servers)
      : servers_(std::move(servers)) {}
  base::async::Task<UpdateCustomizationResult> execute(UpdateCustomizationParams params) override;

 private:
  std::shared_ptr<const CustomizationServers> servers_;
};

// DELETE /customization/{oid}.
class DeleteCustomizationUseCase final : public BaseUseCase<DeleteCustomizationResult, DeleteCustomizationParams> {
 public:
  explicit DeleteCustomizationUseCase(std::shared_ptr<const CustomizationServers> servers)
      : servers_(std::move(servers)) {}
  base::async::Task<DeleteCustomizationResult> execute(DeleteCustomizationParams params) override;

 private:
  std::shared_ptr<const CustomizationServers> servers_;
};

// PUT /customization/request: asks the server to install a customization on rooms or a care unit. The
// request returned has status 1 (new) and no id.
class InstallCustomizationUseCase final : public BaseUseCase<InstallCustomizationResult, InstallCustomizationParams> {
 public:
  explicit InstallCustomizationUseCase(std::shared_ptr<const CustomizationServers> servers)
      : servers_(std::move(servers)) {}
  base::async::Task<InstallCustomizationResult> execute(InstallCustomizationParams params) override;

 private:
  std::shared_ptr<const CustomizationServers> servers_;
};

}  // namespace ulvi::usecase
