#pragma once

// The gateway to the OneSignal push service. This platform has no push notifications: every operation
// answers defaults or false, saves nothing and registers nothing with any server.

#include <memory>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/json/json.h"
#include "ulvi_common/domain/store/auth/interfaces/one_signal_service_interface.h"

namespace ulvi::di {
class ServiceLocator;
}

namespace ulvi {

// The push settings the settings dialog reads and saves.
struct OneSignalNotificationSettings {
  // Event subscriptions by organization label, then care unit.
  base::json::Json eventSettingsByOrgAndRoomset = base::json::Json::object();
  std::vector<std::string> notificationOrganizations;
  bool enabled = false;
};

class OneSignalService final : public OneSignalServiceInterface {
 public:
  // The one instance of the process, created on first use.
  static std::shared_ptr<OneSignalService> instance();

  // "event_settings_by_org_and_roomset" = {}, "notification_organizations" = [], "enabled" = false.
  base::async::Task<base::json::Json> loadNotificationSettings();
  base::async::Task<bool> getOrganizationEnabledStatus(std::string organizationLabel);
  base::async::Task<void> saveNotificationSettings(OneSignalNotificationSettings settings);
  // Always refused here.
  base::async::Task<bool> requestNotificationPermission();
  // Called by the login flow; nothing is registered.
  base::async::Task<void> setExternalUserId(std::string username) override;
};

}  // namespace ulvi
