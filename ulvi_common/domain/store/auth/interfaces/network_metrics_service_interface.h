#pragma once

// The HTTP metrics timers, started after a login and stopped at logout.

namespace ulvi {

class NetworkMetricsServiceInterface {
 public:
  virtual ~NetworkMetricsServiceInterface() = default;
  virtual void startTimers() = 0;
  virtual void stopTimers() = 0;
};

}  // namespace ulvi
