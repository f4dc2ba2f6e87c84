#pragma once

// The user administration use cases: updating a user's profile on the server that holds it (and patching the
// local record with the answer), deleting a user, writing roomset rights one roomset after another, and the
// kiosk's credential sync to the open API. None of them throws.

#include <functional>
#include <memory>

#include "ulvi_common/domain/usecase/base_use_case.h"
#include "ulvi_common/domain/usecase/user/account_servers.h"
#include "ulvi_common/domain/usecase/user/models/user_models.h"

namespace base::net {
class HttpClient;
}
namespace ulvi {
class ULVIUserStore;
class FleetStore;
class ObservableRoomset;
}  // namespace ulvi

namespace ulvi::usecase {

// Sends only what the body names: a list it does not change is left out (open API) or carried over from
// the held record (the core server, whose configuration lists are always written), so a language change never
// erases rights, extra organizations or notification windows.
class UpdateUserUseCase : public BaseUseCase<UpdateUserResult, UpdateUserParameters> {
 public:
  // Without a store, the service locator's at each call.
  explicit UpdateUserUseCase(std::shared_ptr<ULVIUserStore> users = {}, AccountServersSource servers = {})
      : users_(std::move(users)), servers_(std::move(servers)) {}
  base::async::Task<UpdateUserResult> execute(UpdateUserParameters params) override;

 private:
  std::shared_ptr<ULVIUserStore> users_;
  AccountServersSource servers_;
};

// Core-server users are always deleted through the logistic instance.
class DeleteUserUseCase : public BaseUseCase<DeleteUserResult, std::shared_ptr<ObservableUlviUser>> {
 public:
  explicit DeleteUserUseCase(std::shared_ptr<FleetStore> fleet = {}, std::shared_ptr<ULVIUserStore> users = {},
                             AccountServersSource servers = {})
      : fleet_(std::move(fleet)), users_(std::move(users)), servers_(std::move(servers)) {}
  base::async::Task<DeleteUserResult> execute(std::shared_ptr<ObservableUlviUser> user) override;

 private:
  std::shared_ptr<FleetStore> fleet_;
  std::shared_ptr<ULVIUserStore> users_;
  AccountServersSource servers_;
};

// Roomsets are written strictly one after another; the first refusal ends the loop (earlier roomsets stay
// written, later ones are not sent).
class UpdateUserRightsUseCase : public BaseUseCase<UserRightsUpdateResult, UserRightsUpdateParameters> {
 public:
  // Where one roomset is written: its server generation, the base URL of its client and the held record.
  struct RoomsetTarget {
    std::optional<ApiType> type;
    std::string key;
    std::shared_ptr<ObservableRoomset> roomset;
  };
  // Default: the organization's accessible roomset whose oid or roomsetOid is `oid`, with its apiType and
  // best key; none when it lists no such roomset.
  using RoomsetLookup =
      std::function<std::optional<RoomsetTarget>(const std::shared_ptr<ObservableOrganization>&, const std::string&)>;

  explicit UpdateUserRightsUseCase(RoomsetLookup lookup = {}) : lookup_(std::move(lookup)) {}
  base::async::Task<UserRightsUpdateResult> execute(UserRightsUpdateParameters params) override;

 private:
  RoomsetLookup lookup_;
};

// POSTs the kiosk account's credentials to the open API's "/kiosk/sync-credentials" with a plain HTTP client
// (no authorization, no interceptor). Only to an https base URL or a loopback address (the demonstration
// server), with TLS verification on; the password and the request body are never logged.
class SyncOpenAPICredentialsUseCase : public BaseUseCase<bool, SyncCredentialsParams> {
 public:
  struct Deps {
    // Default: a SoupHttpClient of its own per call.
    std::function<std::shared_ptr<base::net::HttpClient>()> http;
    // Default: the running edition's open API base URL; empty when no edition runs.
    std::function<std::optional<std::string>()> openapiUrl;
  };
  SyncOpenAPICredentialsUseCase() = default;
  explicit SyncOpenAPICredentialsUseCase(Deps deps) : deps_(std::move(deps)) {}
  base::async::Task<bool> execute(SyncCredentialsParams params) override;

  // https, or http to 127.0.0.1, ::1 or localhost.
  static bool acceptableBaseUrl(const std::string& baseUrl);

 private:
  Deps deps_;
};

}  // namespace ulvi::usecase
