#pragma once

// What the kiosk's personal logins need of the session: a sign-in, who is signed in, the kiosk account and
// whether this session may hand the kiosk to a person. UserStore in the program, a fake in tests.
#include <memory>
#include <string>

#include "base/async/task.h"

namespace ulvi {

class User;
class UserStore;

class SmartLoginSession {
 public:
  virtual ~SmartLoginSession() = default;
  virtual base::async::Task<void> login(std::string username, std::string password, std::string organizationLabel) = 0;
  // A person, not only the kiosk account.
  virtual bool isLoggedIn() const = 0;
  virtual bool isKioskLoggedIn() const = 0;
  virtual bool isKioskable() const = 0;
  virtual std::shared_ptr<User> user() const = 0;
  virtual std::shared_ptr<User> kioskUser() const = 0;
  // A person signed in with an administrator's rights (of the organization or the maker).
  virtual bool isAdministrator() const { return false; }
};

std::unique_ptr<SmartLoginSession> makeUserStoreSession(std::shared_ptr<UserStore> users);

}  // namespace ulvi
