#pragma once

// Creating, updating and deleting a roomset (care unit) on the server that serves the current organization,
// then patching the live records so that screens show the change at once. None of them throws; after a
// failure no live record is changed.

#include <memory>
#include <string>

#include "ulvi_common/domain/usecase/base_use_case.h"
#include "ulvi_common/domain/usecase/roomset/models/roomset_models.h"
#include "ulvi_common/domain/usecase/service_clients.h"

namespace ulvi {
class CurrentOrganizationInterface;
}

namespace ulvi::usecase {

// Clients: the core-server client under the organization's URL, or the configured open API client.
class CreateRoomSetUseCase : public BaseUseCase<RoomsetCreateResult, RoomsetCreateData> {
 public:
  explicit CreateRoomSetUseCase(std::shared_ptr<CurrentOrganizationInterface> fleet,
                                std::shared_ptr<ServiceClients> clients = {})
      : fleet_(std::move(fleet)), clients_(std::move(clients)) {}
  base::async::Task<RoomsetCreateResult> execute(RoomsetCreateData data) override;

 private:
  std::shared_ptr<CurrentOrganizationInterface> fleet_;
  std::shared_ptr<ServiceClients> clients_;
};

// Rewrites the roomset's best record (a PutRoomsetCreateRequest of either generation) with the values sent, once
// the server has answered with the roomset: a 2xx answer without it is a failure whose cause is unreadable (the
// server may hold the change, the live record stays as the synchronisation brought it).
class UpdateRoomsetUseCase : public BaseUseCase<RoomsetUpdateResult, RoomsetUpdateData> {
 public:
  explicit UpdateRoomsetUseCase(std::shared_ptr<CurrentOrganizationInterface> fleet,
                                std::shared_ptr<ServiceClients> clients = {})
      : fleet_(std::move(fleet)), clients_(std::move(clients)) {}
  // attempt, then the error display's popup of a failure's cause.
  base::async::Task<RoomsetUpdateResult> execute(RoomsetUpdateData data) override;
  // The same without any popup: the result's failure says why, for a screen that shows its own message.
  base::async::Task<RoomsetUpdateResult> attempt(RoomsetUpdateData data);

 private:
  std::shared_ptr<CurrentOrganizationInterface> fleet_;
  std::shared_ptr<ServiceClients> clients_;
};

// A roomset the server no longer knows (404) counts as deleted.
class DeleteRoomSetUseCase : public BaseUseCase<RoomsetDeleteResult, std::string> {
 public:
  explicit DeleteRoomSetUseCase(std::shared_ptr<CurrentOrganizationInterface> fleet,
                                std::shared_ptr<ServiceClients> clients = {})
      : fleet_(std::move(fleet)), clients_(std::move(clients)) {}
  base::async::Task<RoomsetDeleteResult> execute(std::string roomsetOid) override;

 private:
  std::shared_ptr<CurrentOrganizationInterface> fleet_;
  std::shared_ptr<ServiceClients> clients_;
};

}  // namespace ulvi::usecase
