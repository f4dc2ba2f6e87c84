#pragma once

#include <optional>
#include <string>

namespace ulvi::usecase {

struct UpdateKioskDefaultOrganizationParams {
  // The kiosk account's e-mail or user name ("" when unknown) and identifier as the caller knows them; only
  // logged: each server is sent its own identifier of the account.
  std::string kioskEmail;
  std::optional<std::string> kioskOid;
  // Where the kiosk moves.
  std::string organizationLabel;
  // The server instance the caller was iterating over; every server is updated whatever it says.
  std::optional<std::string> instanceUrl;
};

}  // namespace ulvi::usecase
