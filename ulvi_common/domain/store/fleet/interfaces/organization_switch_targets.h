#pragma once

// The stores that follow an organization switch of the fleet store, each as little as the switch calls.
// The live stores implement them and are registered in the service locator under these types; the switch
// looks each one up when it runs.

#include <chrono>
#include <string>

namespace ulvi {

struct SwitchDateRange {
  std::chrono::system_clock::time_point start;
  std::chrono::system_clock::time_point end;
};

// The syncer registry: every syncer re-scopes itself to the new organization.
class SyncerScopeSwitchInterface {
 public:
  virtual ~SyncerScopeSwitchInterface() = default;
  virtual void SwitchContext() = 0;
};

class AlertStoreSwitchInterface {
 public:
  virtual ~AlertStoreSwitchInterface() = default;
  virtual void switchContext() = 0;
  virtual void clearLoadingState() = 0;
};

class UserListSwitchInterface {
 public:
  virtual ~UserListSwitchInterface() = default;
  virtual void SwitchContext() = 0;
};

class StatisticsStoreSwitchInterface {
 public:
  virtual ~StatisticsStoreSwitchInterface() = default;
  virtual void switchContext() = 0;
  virtual void setDateOption(std::string option) = 0;
  virtual void setDateRange(SwitchDateRange range) = 0;
};

class NotificationChannelStoreSwitchInterface {
 public:
  virtual ~NotificationChannelStoreSwitchInterface() = default;
  virtual void switchContext() = 0;
};

class AlertFilterStoreSwitchInterface {
 public:
  virtual ~AlertFilterStoreSwitchInterface() = default;
  virtual void clearFilters() = 0;
  virtual void setDateRange(SwitchDateRange range) = 0;
};

}  // namespace ulvi
