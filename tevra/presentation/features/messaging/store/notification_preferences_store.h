#pragma once

// The signed-in user's e-mail and push notification switches for the current organization: loaded from the
// core server (the broker's client, else the logistic one), edited apart from the stored values, saved back.
// Each preferences panel or screen makes its own store. A save writes under the label its choices were loaded
// for; when the current organization changes, the store loads again for the new one (unsaved choices are
// dropped, as on close). Only the latest load's answer is applied.

#include <memory>
#include <optional>
#include <string>

#include "base/async/task.h"
#include "base/rx/computed.h"
#include "base/rx/disposer.h"
#include "base/rx/observable.h"

namespace ulvi {
class CurrentOrganizationInterface;
class ObservableOrganization;
}  // namespace ulvi
namespace ulvi::api {
class KarvoApiService;
}
namespace ulvi::ulvi_api {
class SwaggerUlvicore;
}

namespace tevra::messaging {

class NotificationPreferencesStore : public std::enable_shared_from_this<NotificationPreferencesStore> {
 public:
  // Neither may be null.
  static std::shared_ptr<NotificationPreferencesStore> create(
      std::shared_ptr<ulvi::api::KarvoApiService> api, std::shared_ptr<ulvi::CurrentOrganizationInterface> fleet);
  ~NotificationPreferencesStore();
  NotificationPreferencesStore(const NotificationPreferencesStore&) = delete;
  NotificationPreferencesStore& operator=(const NotificationPreferencesStore&) = delete;

  base::async::Task<void> loadPreferences();
  // True when the server took the choices.
  base::async::Task<bool> savePreferences();
  void setEnableEmail(bool value) { enableEmailNotifications_.set(value); }
  void setEnablePush(bool value) { enablePushNotifications_.set(value); }

  // Tracked reads.
  bool isLoading() const { return isLoading_.get(); }
  bool isSaving() const { return isSaving_.get(); }
  const std::optional<std::string>& errorMessage() const { return errorMessage_.get(); }
  bool enableEmailNotifications() const { return enableEmailNotifications_.get(); }
  bool enablePushNotifications() const { return enablePushNotifications_.get(); }
  bool originalEnableEmail() const { return originalEnableEmail_.get(); }
  bool originalEnablePush() const { return originalEnablePush_.get(); }
  std::shared_ptr<ulvi::ObservableOrganization> currentOrganization() const;
  std::optional<std::string> currentOrganizationLabel() const;
  bool hasChanges() const { return hasChanges_.get(); }

  // One "name: value" line per observable and computed value.
  std::string toString() const;

 private:
  NotificationPreferencesStore(std::shared_ptr<ulvi::api::KarvoApiService> api,
                               std::shared_ptr<ulvi::CurrentOrganizationInterface> fleet);
  std::shared_ptr<ulvi::ulvi_api::SwaggerUlvicore> client() const;
  void followOrganization();

  std::shared_ptr<ulvi::api::KarvoApiService> api_;
  std::shared_ptr<ulvi::CurrentOrganizationInterface> fleet_;
  // The label the shown choices were loaded for; a save writes there.
  std::optional<std::string> loadedLabel_;
  int loads_ = 0;

  base::rx::Observable<bool> isLoading_{false, "NotificationPreferencesStore.isLoading"};
  base::rx::Observable<bool> isSaving_{false, "NotificationPreferencesStore.isSaving"};
  base::rx::Observable<std::optional<std::string>> errorMessage_{std::nullopt,
                                                                 "NotificationPreferencesStore.errorMessage"};
  base::rx::Observable<bool> enableEmailNotifications_{false, "NotificationPreferencesStore.enableEmailNotifications"};
  base::rx::Observable<bool> enablePushNotifications_{false, "NotificationPreferencesStore.enablePushNotifications"};
  base::rx::Observable<bool> originalEnableEmail_{false, "NotificationPreferencesStore.originalEnableEmail"};
  base::rx::Observable<bool> originalEnablePush_{false, "NotificationPreferencesStore.originalEnablePush"};
  base::rx::Computed<bool> hasChanges_;
  base::rx::Disposer organizationReaction_;
};

}  // namespace tevra::messaging
