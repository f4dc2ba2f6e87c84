#include "ulvi_common/services/permission_service.h"

#include <stdexcept>
#include <utility>

#include "base/async/completer.h"
#include "ulvi_common/utils/karvo_app.h"
#include "ulvi_common/utils/karvo_editions.h"
#include "ulvi_common/utils/key_value_secret_store.h"

namespace ulvi {

namespace {

const KarvoApp& runningEdition() {
  if (const KarvoApp* app = KarvoApp::currentApp()) return *app;
  return Tevra::instance();
}

base::async::Task<void> done() {
  base::async::Completer<void> completer;
  completer.complete();
  return completer.future();
}

}  // namespace

std::string_view toString(PermissionType type) {
  return type == PermissionType::pushNotifications ? "PermissionType.pushNotifications" : "PermissionType.bluetooth";
}

std::string toString(const PermissionRequirement& r) {
  return std::string("PermissionRequirement(") +
         (r.type == PermissionType::pushNotifications ? "pushNotifications" : "bluetooth") + ", " + r.titleKey +
         ", accepted: " + (r.accepted ? "true" : "false") + ")";
}

PermissionService::PermissionService(std::shared_ptr<KeyValueSecretStore> storage, EditionSource edition)
    : storage_(std::move(storage)), edition_(edition ? std::move(edition) : EditionSource(runningEdition)) {
  if (!storage_) throw std::invalid_argument("PermissionService needs a secure storage");
}

base::async::Task<bool> PermissionService::isAccepted(std::string_view key) {
  const auto value = co_await storage_->read(std::string(key));
  co_return value.has_value() && *value == "true";
}

base::async::Task<bool> PermissionService::areAllRequiredPermissionsAccepted() {
  const KarvoApp& edition = edition_();
  if (edition.requiresPushNotificationPermission() && !co_await isAccepted(kPushNotificationsAcceptedKey)) {
    co_return false;
  }
  if (edition.requiresBluetoothPermission() && !co_await isAccepted(kBluetoothAcceptedKey)) co_return false;
  co_return true;
}

base::async::Task<void> PermissionService::markPushNotificationsAccepted() {
  return markPermissionAccepted(std::string(kPushNotificationsAcceptedKey));
}

base::async::Task<void> PermissionService::markPermissionAccepted(std::string key) {
  return storage_->write(std::move(key), "true");
}

base::async::Task<bool> PermissionService::requestBluetoothPermissions() {
  base::async::Completer<bool> granted;
  granted.complete(true);
  return granted.future();
}

base::async::Task<void> PermissionService::openAppSettings() { return done(); }

std::vector<PermissionRequirement> PermissionService::getRequiredPermissions() const {
  const KarvoApp& edition = edition_();
  std::vector<PermissionRequirement> list;
  if (edition.requiresPushNotificationPermission()) {
    list.push_back({PermissionType::pushNotifications, "common.permission.disclaimer.push_notifications.title",
                    "common.permission.disclaimer.push_notifications.description", "🔔", false});
  }
  if (edition.requiresBluetoothPermission()) {
    list.push_back({PermissionType::bluetooth, "common.permission.disclaimer.bluetooth.title",
                    "common.permission.disclaimer.bluetooth.description", "📱", false});
  }
  return list;
}

}  // namespace ulvi
