#pragma once

#include <string>

#include "base/async/task.h"

namespace ulvi {

// The entry points of the start-up sequence, the router and the application's lifecycle, on the process-wide
// tracking service. None raises: an error is printed.
class EventTrackingInit {
 public:
  static base::async::Task<void> initialize();
  static base::async::Task<void> trackAppStart();
  static base::async::Task<void> trackAppClose();
  // The router calls it with the new location's path (not for "" or "/").
  static base::async::Task<void> trackRouteChange(std::string route);
  // The page-not-found builder: an "error" event of type "route_not_found" on the screen "system".
  static base::async::Task<void> trackSystemError(std::string message);
};

}  // namespace ulvi
