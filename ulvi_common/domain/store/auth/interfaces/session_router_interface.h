#pragma once

// The application router as the session uses it: go to a route path ("/login", "/kiosk"), and the location
// shown now.

#include <string>

namespace ulvi {

class SessionRouterInterface {
 public:
  virtual ~SessionRouterInterface() = default;
  // May throw when the navigation fails.
  virtual void go(const std::string& path) = 0;
  // Path and query of the page shown; empty before the first navigation. May throw when it cannot be read.
  virtual std::string currentLocation() const { return {}; }
  // Closes the screen shown and its dialogs, leaving none until the next go: a logout's screens go before the
  // session's data, so none of them runs its reactions to the session's end.
  virtual void closeScreens() {}
};

}  // namespace ulvi
