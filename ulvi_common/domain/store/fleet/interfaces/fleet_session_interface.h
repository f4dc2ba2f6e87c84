#pragma once

// What the fleet store reads of the session: who is logged in (a person, the machine's kiosk account, or
// both) and the login's organization label. Every read is tracked. `UserStoreFleetSession` adapts the live
// UserStore; tests give fakes.

#include <memory>
#include <optional>
#include <string>

namespace ulvi {

class User;

class FleetSessionInterface {
 public:
  virtual ~FleetSessionInterface() = default;
  virtual bool isLoggedIn() const = 0;
  virtual bool isKioskLoggedIn() const = 0;
  // The first logged-in user held by the token store, or null.
  virtual std::shared_ptr<User> user() const = 0;
  // The first kiosk user held by the token store, or null.
  virtual std::shared_ptr<User> kioskUser() const = 0;
  virtual std::optional<std::string> userOrgLabel() const = 0;
  virtual bool isKioskable() const = 0;
  // Some held user has the maker administrators' role (5).
  virtual bool isKarvoAdmin() const = 0;
};

}  // namespace ulvi
