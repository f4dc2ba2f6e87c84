#pragma once

// The debug overlay's Security tab: who is logged in, the users whose credentials this machine holds, the kiosk
// account and the token store's content (tokens only as a 15-character preview and their length), and the
// controls that clear them: delete one stored user, clear all stored users or the login history, and the
// long-pressed wipe of every piece of authentication data, after which the application ends. Every clearing
// control needs maintenance access.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "base/rx/observable.h"
#include "ulvi_common/domain/store/login/user_login_record.h"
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

// "9/4/2025 8:5:3": no leading zeros.
std::string formatDateTime(std::chrono::system_clock::time_point time);
// "1 year ago", "2 months ago", "1 day ago", "3 hours ago", "1 minute ago", "Just now".
std::string formatTimeAgo(std::chrono::seconds elapsed);
// The first 15 characters (all of a shorter token) and "...".
std::string tokenPreview(const std::string& token);

class SecurityTabStore {
 public:
  static constexpr base::async::Millis kLongPress{2000};
  static constexpr base::async::Millis kRestartDelay{2000};
  static constexpr std::size_t kShownRecords = 5;

  // A transient notice at the bottom of the screen.
  struct Notice {
    std::string text;
    bool success = false;
    base::async::Millis duration{4000};
  };
  // One box of the token store section.
  struct TokenBox {
    std::string instance;
    InfoRows rows;
  };
  struct TokenGroup {
    std::string title;  // "User JWT Instances: n" is drawn from title and the boxes' count
    Tone colour = Tone::plain;
    std::vector<TokenBox> boxes;
  };

  struct Services {
    std::function<std::shared_ptr<User>()> user;
    std::function<bool()> isLoggedIn;
    std::function<std::shared_ptr<User>()> kioskUser;
    std::function<bool()> isKioskLoggedIn;
    std::function<bool()> isKioskDevice;
    std::shared_ptr<TokenStore> tokens;
    // The login history, newest login first (tracked read).
    std::function<std::vector<UserLoginRecord>()> sortedLoginHistory;
    // LoginHistoryStore::clearUserData and clearAllHistory; each answers whether everything went.
    std::function<base::async::Task<bool>(std::string)> clearUserData;
    std::function<base::async::Task<bool>()> clearAllHistory;
    LocalAuthWipe wipe;
    // UserStore::reset and `success` false; then the fleet, alert and filter stores' clears (failures skipped).
    std::function<void()> resetUserStore;
    std::function<void()> clearSessionStores;
    std::function<void(Notice)> notify;
    // Asks the person; answers yes to delete.
    std::function<base::async::Task<bool>(UserLoginRecord)> confirmDelete;
    std::shared_ptr<usecase::ApplicationTerminator> terminator;
    MaintenanceAccess access;
  };

  explicit SecurityTabStore(Services services);
  ~SecurityTabStore();

  // Tracked reads.
  bool isRole5() const;
  bool canClear() const;
  bool isWiping() const { return wiping_.get(); }
  InfoRows currentUserRows() const;
  InfoRows kioskModeRows() const;
  std::vector<UserLoginRecord> history() const;
  std::vector<TokenGroup> tokenGroups() const;

  // The long-press control: the wipe starts once a press has been held for 2 s; a release before cancels it.
  void pressStarted();
  void pressReleased();

  base::async::Task<void> clearKioskAuthentication();
  base::async::Task<void> deleteIndividualUser(UserLoginRecord record);
  base::async::Task<void> clearLocalUsers();
  base::async::Task<void> clearLoginHistory();

 private:
  base::async::Task<void> clearAll(std::string success, std::string failure);
  void notify(std::string text, bool success, base::async::Millis duration = base::async::Millis(4000));

  Services services_;
  base::rx::Observable<bool> wiping_{false, "_SecurityTabState.wiping"};
  base::async::TimerHandle pressTimer_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ulvi::debug_overlay
