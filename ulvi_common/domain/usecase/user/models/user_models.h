#pragma once

// Params and results of the user use cases: profile update, deletion, roomset rights and the kiosk's
// credential sync to the open API.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "ulvi_common/constants/api_type.h"
#include "ulvi_common/services/request_failure.h"

namespace ulvi {
class ObservableUlviUser;
class ObservableOrganization;
}  // namespace ulvi

namespace ulvi::usecase {

struct UpdateUserParameters {
  std::shared_ptr<ObservableUlviUser> user;
  // Values to write, keyed like the request body ("email", "role", "config", ...).
  base::json::Json updates = base::json::Json::object();
  ApiType apiInstanceType = ApiType::unknown;
  // The caller says what failed itself (its result's `why`): no popup.
  bool quiet = false;
  friend bool operator==(const UpdateUserParameters&, const UpdateUserParameters&) = default;
};

struct UpdateUserResult {
  bool success = false;
  std::string message;
  std::optional<int> statusCode;
  // The decoded answer body.
  std::optional<base::json::Json> data;
  // Why a request failed.
  std::optional<RequestFailure> why{};

  static UpdateUserResult succeeded(std::optional<base::json::Json> data, std::optional<int> status) {
    return UpdateUserResult{true, "User updated successfully", status, std::move(data), std::nullopt};
  }
  static UpdateUserResult failure(std::string message, std::optional<int> status,
                                  std::optional<base::json::Json> data = std::nullopt) {
    return UpdateUserResult{false, std::move(message), status, std::move(data), std::nullopt};
  }
  friend bool operator==(const UpdateUserResult&, const UpdateUserResult&) = default;
};

// The result of a deletion or a rights update.
struct UserOperationResult {
  bool success = false;
  std::string message;
  std::optional<int> statusCode;

  base::json::Json toJson() const;
  friend bool operator==(const UserOperationResult&, const UserOperationResult&) = default;
};
using DeleteUserResult = UserOperationResult;
using UserRightsUpdateResult = UserOperationResult;

struct UserRightsUpdateParameters {
  // Carried for the caller; not read.
  std::shared_ptr<ObservableUlviUser> user;
  std::shared_ptr<ObservableOrganization> currentOrganization;
  // One object per roomset: "oid" (text) and "authorized_users" (the complete list of user identifiers).
  std::vector<base::json::Json> rights;
  friend bool operator==(const UserRightsUpdateParameters&, const UserRightsUpdateParameters&) = default;
};

struct SyncCredentialsParams {
  std::string username;
  std::string password;
  std::string ulvicoreLogisticUserId;
  std::string organizationLabel;
};

}  // namespace ulvi::usecase
