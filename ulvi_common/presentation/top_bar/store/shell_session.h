#pragma once

// What the top bar and the profile menu read of the session and do with it. UserStoreShellSession adapts the
// live UserStore; tests give fakes. Reads are tracked.

#include <memory>
#include <optional>
#include <string>

#include "base/async/task.h"

namespace ulvi {

class User;
class UserStore;

class ShellSessionInterface {
 public:
  virtual ~ShellSessionInterface() = default;
  // A personal user is logged in (the kiosk account alone does not count).
  virtual bool isLoggedIn() const = 0;
  // This machine's kiosk account has been authenticated.
  virtual bool isKioskable() const = 0;
  virtual bool isKarvoAdmin() const = 0;
  // The user of the current organization's server has the administrators' role (4).
  virtual bool isAdmin() const = 0;
  // The first logged-in personal user, or null.
  virtual std::shared_ptr<User> user() const = 0;
  // Hands the machine back to the kiosk account of the user's organization; false when it cannot.
  virtual base::async::Task<bool> switchToKiosk() = 0;
  virtual base::async::Task<void> logout() = 0;
};

class UserStoreShellSession final : public ShellSessionInterface {
 public:
  explicit UserStoreShellSession(std::shared_ptr<UserStore> store) : store_(std::move(store)) {}
  bool isLoggedIn() const override;
  bool isKioskable() const override;
  bool isKarvoAdmin() const override;
  bool isAdmin() const override;
  std::shared_ptr<User> user() const override;
  base::async::Task<bool> switchToKiosk() override;
  base::async::Task<void> logout() override;

 private:
  std::shared_ptr<UserStore> store_;
};

// The role code of `user` as decimal text; none without a user or a role.
std::optional<std::string> roleText(const User* user);

}  // namespace ulvi
