#pragma once

// The debug overlay's Kiosk Reset tab: puts a kiosk machine back "in stock". The kiosk account moves to the
// stock organization "karvo" on the three servers; when at least one accepted, the machine's authentication data
// is wiped, the user logged out, and the application ends 2 s later (the machine's supervision starts it again).
// When none accepted, or the wipe fails, the tab shows why and the application keeps running.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "base/rx/observable.h"
#include "ulvi_common/domain/usecase/kiosk/update_kiosk_default_organization_use_case.h"
#include "ulvi_common/services/debug_overlay/store/info_row.h"
#include "ulvi_common/services/debug_overlay/store/local_auth_wipe.h"
#include "ulvi_common/services/debug_overlay/store/maintenance_access.h"

namespace ulvi {
class TokenStore;
class User;
}  // namespace ulvi

namespace ulvi::usecase {
class ApplicationTerminator;
}

namespace ulvi::debug_overlay {

class KioskResetTabStore {
 public:
  static constexpr const char* kStockOrganization = "karvo";
  static constexpr base::async::Millis kExitDelay{2000};

  using Move =
      std::function<base::async::Task<usecase::KioskMoveResult>(usecase::UpdateKioskDefaultOrganizationParams)>;

  struct Services {
    std::function<bool()> isKioskDevice;
    // The current user (tracked read), or null.
    std::function<std::shared_ptr<User>()> user;
    std::shared_ptr<TokenStore> tokens;
    // The use case's non-exiting move.
    Move move;
    LocalAuthWipe wipe;
    // UserStore::logout; may be empty.
    std::function<base::async::Task<void>()> logoutUser;
    std::shared_ptr<usecase::ApplicationTerminator> terminator;
    MaintenanceAccess access;
  };

  explicit KioskResetTabStore(Services services);

  // Tracked reads.
  bool isResetting() const { return isResetting_.get(); }
  const std::string& resetStatus() const { return resetStatus_.get(); }
  // The result panel is red.
  bool statusIsError() const;
  // The button: allowed to this viewer and no run in progress.
  bool canReset() const;
  // "Mode Kiosk", "Organisation actuelle", "Rôle".
  InfoRows statusRows() const;

  // "Remettre en Stock". Does nothing while a run is in progress or for a viewer without maintenance access.
  base::async::Task<void> performKioskReset();

 private:
  base::async::Task<void> resetToKarvoOrganization();
  base::async::Task<void> clearLocalData();
  void setStatus(std::string text);

  Services services_;
  base::rx::Observable<bool> isResetting_{false, "_KioskResetTabState.isResetting"};
  base::rx::Observable<std::string> resetStatus_{std::string(), "_KioskResetTabState.resetStatus"};
};

}  // namespace ulvi::debug_overlay
