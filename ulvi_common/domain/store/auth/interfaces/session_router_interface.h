#pragma once

// The application router as the session uses it: go to a route path ("/login", "/kiosk").

#include <string>

namespace ulvi {

class SessionRouterInterface {
 public:
  virtual ~SessionRouterInterface() = default;
  // May throw when the navigation fails.
  virtual void go(const std::string& path) = 0;
};

}  // namespace ulvi
