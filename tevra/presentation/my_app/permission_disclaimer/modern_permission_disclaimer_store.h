#pragma once

// The permission disclaimer's state: the permissions the edition requires, one request at a time, and the
// error of the last request. Calls the all-accepted callback once every listed permission is accepted.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/rx/observable.h"
#include "ulvi_common/services/permission_service.h"

namespace tevra::presentation::my_app {

class ModernPermissionDisclaimerStore final : public std::enable_shared_from_this<ModernPermissionDisclaimerStore> {
 public:
  static constexpr std::string_view kRefusedKey = "common.permission.disclaimer.error_displaying";

  // The error shown: a translation key, or a text shown as it is (an unexpected failure).
  struct Error {
    std::string key;
    std::string text;
    bool operator==(const Error&) const = default;
  };

  static std::shared_ptr<ModernPermissionDisclaimerStore> create(std::shared_ptr<ulvi::PermissionService> service,
                                                                 std::function<void()> onAllAccepted);

  // Tracked reads.
  const std::vector<ulvi::PermissionRequirement>& requirements() const { return requirements_.get(); }
  bool isBusy() const { return busy_.get(); }
  const std::optional<Error>& error() const { return error_.get(); }

  // The authorize button of the requirement of `type`. Does nothing while a request runs.
  base::async::Task<void> requestPermission(ulvi::PermissionType type);
  base::async::Task<void> openAppSettings();

 private:
  ModernPermissionDisclaimerStore(std::shared_ptr<ulvi::PermissionService> service,
                                  std::function<void()> onAllAccepted);
  static base::async::Task<void> run(std::shared_ptr<ModernPermissionDisclaimerStore> self, ulvi::PermissionType type);

  std::shared_ptr<ulvi::PermissionService> service_;
  std::function<void()> onAllAccepted_;
  base::rx::Observable<std::vector<ulvi::PermissionRequirement>> requirements_;
  base::rx::Observable<bool> busy_{false, "_ModernPermissionDisclaimerScreenState.busy"};
  base::rx::Observable<std::optional<Error>> error_{std::nullopt, "_ModernPermissionDisclaimerScreenState.error"};
};

}  // namespace tevra::presentation::my_app
