#pragma once

// What the observable records read of the session (the user store and its token store). The live user
// store implements it and is registered in the service locator under this type.

#include <memory>
#include <string>

#include "base/rx/observable_map.h"

namespace ulvi {

class User;

class UserStoreInterface {
 public:
  virtual ~UserStoreInterface() = default;

  // At least one logged-in user (tracked).
  virtual bool isLoggedIn() const = 0;
  // At least one kiosk user (tracked).
  virtual bool isKioskLoggedIn() const = 0;
  // Server base URL to logged-in user, in login order.
  virtual const base::rx::ObservableMap<std::string, std::shared_ptr<User>>& loggedInUsers() const = 0;
  // The first kiosk user, or null (tracked).
  virtual std::shared_ptr<User> kioskUser() const = 0;
};

}  // namespace ulvi
