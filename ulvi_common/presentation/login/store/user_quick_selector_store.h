#pragma once

// The recent-user quick selector's state: at most six people of the login history (newest login first) whose
// credentials are still kept on this machine, the tile tapped last, and when to load again. The selector's view
// owns it and reads it in reactions. Loop thread only.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/task.h"
#include "base/rx/observable.h"
#include "ulvi_common/domain/store/login/user_login_record.h"

namespace ulvi {

class LoginHistoryStore;

class UserQuickSelectorStore {
 public:
  static constexpr std::size_t kMaxUsers = 6;

  // `history` must outlive the store.
  explicit UserQuickSelectorStore(LoginHistoryStore& history) : history_(history) {}
  UserQuickSelectorStore(const UserQuickSelectorStore&) = delete;
  UserQuickSelectorStore& operator=(const UserQuickSelectorStore&) = delete;

  // Tracked reads.
  const std::vector<UserLoginRecord>& users() const { return users_.get(); }
  bool isLoading() const { return isLoading_.get(); }
  bool hasLoaded() const { return hasLoaded_.get(); }
  const std::optional<std::string>& selectedUsername() const { return selectedUsername_.get(); }
  // Nothing to show: loading, or nobody with stored credentials.
  bool isHidden() const { return isLoading() || users().empty(); }
  // The history's length changed since the last load and no load runs (a user's data were cleared elsewhere).
  // Reads the history, so a reaction on it follows the history.
  bool needsReload() const;

  // Fills `users`; does nothing while a load runs or after one finished, until markStale. A look-up at a time.
  base::async::Task<void> load();
  // Allows the next load.
  void markStale();
  void select(std::string username);

 private:
  LoginHistoryStore& history_;
  base::rx::Observable<std::vector<UserLoginRecord>> users_{{}, "_UserQuickSelectorState.users"};
  base::rx::Observable<bool> isLoading_{true, "_UserQuickSelectorState.isLoading"};
  base::rx::Observable<bool> hasLoaded_{false, "_UserQuickSelectorState.hasLoaded"};
  base::rx::Observable<std::optional<std::string>> selectedUsername_{std::nullopt,
                                                                     "_UserQuickSelectorState.selectedUsername"};
  int lastHistoryLength_ = -1;
  bool running_ = false;
};

// A loaded record's tile texts: the user name up to its first "@" (whole without one), and the upper-cased first
// character of that (empty when it is empty).
std::string quickSelectorDisplayName(std::string_view username);
std::string quickSelectorInitial(std::string_view username);

// Starts a load that keeps `store` alive until it ends (the view may go first).
void startQuickSelectorLoad(std::shared_ptr<UserQuickSelectorStore> store);

}  // namespace ulvi
