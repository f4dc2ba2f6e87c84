#pragma once

// OneSignalStore: whether push notifications are enabled for the current user and organization. This
// platform has no push service, so every status load answers disabled; only the channel edit dialog's
// setEnabled turns it on, until the next organization or user change or refresh.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/async/task.h"
#include "base/rx/disposer.h"
#include "base/rx/observable.h"

namespace ulvi::di {
class ServiceLocator;
}

namespace ulvi {

class OneSignalService;

class OneSignalStore {
 public:
  struct Options {
    // Tracked: the current organization's label, none without a current organization.
    std::function<std::optional<std::string>()> organizationLabel;
    // Tracked: the oid of the current organization's user, or none.
    std::function<std::optional<std::string>()> userId;
  };

  explicit OneSignalStore(Options options);
  ~OneSignalStore();
  OneSignalStore(const OneSignalStore&) = delete;
  OneSignalStore& operator=(const OneSignalStore&) = delete;

  bool isEnabled() const { return isEnabled_.get(); }
  bool isLoading() const { return isLoading_.get(); }
  const std::optional<std::string>& error() const { return error_.get(); }
  const std::optional<std::string>& currentOrganization() const { return currentOrganization_.get(); }
  const std::optional<std::string>& currentUserId() const { return currentUserId_.get(); }

  void setEnabled(bool enabled);
  base::async::Task<void> loadOneSignalStatus();
  base::async::Task<void> refreshOneSignalStatus();

  std::string toString() const;

 private:
  base::async::Task<void> loadStatusFor(std::string organizationLabel);

  Options options_;
  std::shared_ptr<OneSignalService> service_;
  base::rx::Observable<bool> isEnabled_{false, "_OneSignalStore.isEnabled"};
  base::rx::Observable<bool> isLoading_{false, "_OneSignalStore.isLoading"};
  base::rx::Observable<std::optional<std::string>> error_{std::nullopt, "_OneSignalStore.error"};
  base::rx::Observable<std::optional<std::string>> currentOrganization_{std::nullopt,
                                                                        "_OneSignalStore.currentOrganization"};
  base::rx::Observable<std::optional<std::string>> currentUserId_{std::nullopt, "_OneSignalStore.currentUserId"};
  base::rx::Disposer organizationReaction_;
  base::rx::Disposer userReaction_;
};

// Registers OneSignalService (under its type and OneSignalServiceInterface), OneSignalStore over the locator's
// CurrentOrganizationInterface and UserStore, and OneSignalChannelLocalStorage over KarvoSecureStorage, each
// unless already registered.
void registerOneSignal(di::ServiceLocator& locator);

}  // namespace ulvi
