#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/async/task.h"
#include "ulvi_common/data/network/wire/date_time.h"

namespace ulvi {

class SharedPreferenceHelper;

// Remembers on this machine when each organization was last opened: a JSON object of organization label to local
// ISO-8601 time (no offset) under "organization_last_opened_v2" in the preferences. The map is held in memory and
// changed at once; writes go out one after the other, each with the whole map as it is then, so no update is lost
// to an overlapping one. Never raises: failures are logged.
class OrganizationAnalyticsService {
 public:
  static constexpr std::string_view kStorageKey = "organization_last_opened_v2";

  struct Services {
    // Default: the locator's SharedPreferenceHelper.
    std::function<std::shared_ptr<SharedPreferenceHelper>()> preferences{};
  };

  OrganizationAnalyticsService();
  explicit OrganizationAnalyticsService(Services services);
  ~OrganizationAnalyticsService();
  OrganizationAnalyticsService(const OrganizationAnalyticsService&) = delete;
  OrganizationAnalyticsService& operator=(const OrganizationAnalyticsService&) = delete;

  static OrganizationAnalyticsService& instance();

  // Reads the stored map once; an unreadable value reads as empty and is written back as such. The other
  // operations call it themselves.
  base::async::Task<void> initialize();
  // Sets the label's time to now (Clock::current, local time); ends once a write holding it is done.
  base::async::Task<void> recordOrganizationOpened(std::string organizationLabel);
  // The label's stored time, or none (also for a text that is no date-time).
  base::async::Task<std::optional<wire::DateTime>> getLastOpenedDate(std::string organizationLabel);

  struct State;

 private:
  Services services_;
  std::shared_ptr<State> state_;
};

}  // namespace ulvi
