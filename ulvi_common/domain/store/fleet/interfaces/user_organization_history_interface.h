#pragma once

// The login history's memory of the organization each user chose last ("user_organization_" + e-mail in
// secure storage). `LoginHistoryUserOrganizations` adapts the live LoginHistoryStore.

#include <optional>
#include <string>

#include "base/async/task.h"

namespace ulvi {

class UserOrganizationHistoryInterface {
 public:
  virtual ~UserOrganizationHistoryInterface() = default;
  virtual base::async::Task<void> saveUserOrganization(std::string email, std::string organizationLabel) = 0;
  // None when nothing is saved for the e-mail.
  virtual base::async::Task<std::optional<std::string>> getUserOrganization(std::string email) = 0;
};

}  // namespace ulvi
