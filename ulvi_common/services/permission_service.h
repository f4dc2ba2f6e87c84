#pragma once

// The device permissions the running edition asks consent for on the start-up disclaimer, and whether they
// were accepted. An acceptance is the text "true" in the secure storage under the permission's key.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/task.h"
#include "ulvi_common/domain/store/auth/interfaces/permission_service_interface.h"

namespace ulvi {

class KarvoApp;
class KeyValueSecretStore;

enum class PermissionType { pushNotifications, bluetooth };

// One permission the edition requires. Immutable: accepting gives a copy.
struct PermissionRequirement {
  PermissionType type = PermissionType::pushNotifications;
  std::string titleKey;
  std::string descriptionKey;
  std::string icon;
  bool accepted = false;

  PermissionRequirement acceptedCopy() const {
    PermissionRequirement copy = *this;
    copy.accepted = true;
    return copy;
  }
  bool operator==(const PermissionRequirement&) const = default;
};

std::string toString(const PermissionRequirement& requirement);
// "PermissionType." and the value's name.
std::string_view toString(PermissionType type);

class PermissionService final : public PermissionServiceInterface {
 public:
  static constexpr std::string_view kPushNotificationsAcceptedKey = "push_notifications_accepted";
  static constexpr std::string_view kBluetoothAcceptedKey = "bluetooth_accepted";

  using EditionSource = std::function<const KarvoApp&()>;

  // `edition` defaults to the running edition, else the main one.
  explicit PermissionService(std::shared_ptr<KeyValueSecretStore> storage, EditionSource edition = {});

  // False as soon as a permission the edition requires is not accepted. Storage failures reach the caller.
  base::async::Task<bool> areAllRequiredPermissionsAccepted() override;
  base::async::Task<void> markPushNotificationsAccepted();
  base::async::Task<void> markPermissionAccepted(std::string key);
  // Granted at once: this platform asks the system nothing.
  base::async::Task<bool> requestBluetoothPermissions();
  // The platform has no settings page of the application: nothing happens.
  base::async::Task<void> openAppSettings();
  // Push notifications first, then Bluetooth, each only when the edition requires it; none accepted.
  std::vector<PermissionRequirement> getRequiredPermissions() const;

 private:
  base::async::Task<bool> isAccepted(std::string_view key);

  std::shared_ptr<KeyValueSecretStore> storage_;
  EditionSource edition_;
};

}  // namespace ulvi
