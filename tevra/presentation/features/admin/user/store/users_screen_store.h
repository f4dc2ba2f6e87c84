#pragma once

// The users screen's state without GTK.
//   - UsersScreenStore: one per process; the running user deletion (isDeletingUser) and deleteUser.
//   - The listing rules: which users of the user store the screen lists and in which order.
//   - UsersScreenModel: one per visit of the screen; the search text, the listed users (one Computed over the
//     users, the current organization and the query), the initial load's poll and what the body shows.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/task.h"
#include "base/rx/computed.h"
#include "base/rx/observable.h"

namespace base::async {
class Scheduler;
}
namespace ulvi {
class ObservableUlviUser;
}
namespace ulvi::di {
class ServiceLocator;
}

namespace tevra::admin::user {

using UserPtr = std::shared_ptr<ulvi::ObservableUlviUser>;

// ---- listing ----
struct UserListingFields {
  std::optional<std::string> organizationLabel;
  std::optional<std::string> apiInstanceUrl;
  std::optional<std::string> email;
  std::optional<std::string> username;
  std::optional<std::string> firstName;
  std::optional<std::string> lastName;
  std::int64_t role = 3;
};
UserListingFields listingFieldsOf(const ulvi::ObservableUlviUser& user);

// The current organization as the listing compares it.
struct UserListingScope {
  std::optional<std::string> organizationLabel;
  std::optional<std::string> apiInstanceUrl;
};

// Same organization label (two absent ones are equal), not a kiosk (0), sensor (7) or moderator (10) account,
// the same server as the organization's (both known), and the query empty or found, ignoring case, inside the
// e-mail, user name, first or last name. The query is used as typed.
bool isListedUser(const UserListingFields& user, const UserListingScope& scope, std::string_view query);
// By lower-cased last name, first name, user name, then e-mail; absent values count as empty.
bool listsBefore(const UserListingFields& a, const UserListingFields& b);
// The positions of the listed users of `users`, in listing order (equal users keep their order).
std::vector<std::size_t> listedUserOrder(const std::vector<UserListingFields>& users, const UserListingScope& scope,
                                         std::string_view query);
// None without a current organization: nothing is listed.
std::vector<UserPtr> listedUsers(const std::vector<UserPtr>& users, const std::optional<UserListingScope>& scope,
                                 std::string_view query);

// "First Last" trimmed (absent parts empty); the e-mail, else the user name; what the usage events name.
std::string userFullName(const ulvi::ObservableUlviUser& user);
std::string userContact(const ulvi::ObservableUlviUser& user);
std::string userEventName(const ulvi::ObservableUlviUser& user);

// ---- the process's deletion state ----
struct UsersScreenStoreServices {
  // DeleteUserUseCase: true when the user is gone on the server (the use case also removes it locally).
  std::function<base::async::Task<bool>(UserPtr)> deleteUser;
};

class UsersScreenStore {
 public:
  explicit UsersScreenStore(UsersScreenStoreServices services);
  ~UsersScreenStore();
  UsersScreenStore(const UsersScreenStore&) = delete;
  UsersScreenStore& operator=(const UsersScreenStore&) = delete;

  bool isDeletingUser() const { return deleting_.get(); }
  // True when the deletion succeeded. Never throws.
  base::async::Task<bool> deleteUser(UserPtr user);

 private:
  UsersScreenStoreServices services_;
  base::rx::Observable<bool> deleting_{false, "UsersScreenStore.isDeletingUser"};
};

void registerUsersScreenStore(ulvi::di::ServiceLocator& locator);

// ---- one visit of the screen ----
struct UsersScreenModelServices {
  std::function<std::vector<UserPtr>()> users;                    // the user store's list (tracked)
  std::function<std::optional<UserListingScope>()> organization;  // the current organization (tracked)
  std::function<bool()> isLoading;                                // the user store's loading flag (tracked)
  std::function<void()> refresh;                                  // started, not awaited
  std::function<base::async::Task<void>()> refreshInvitations;
  base::async::Scheduler* scheduler = nullptr;  // none: Scheduler::current()
};

enum class UsersBody { spinner, empty, list };

class UsersScreenModel {
 public:
  static constexpr int kPollTicks = 200;
  static constexpr int kRefreshEvery = 20;
  static constexpr std::int64_t kTickMillis = 100;

  explicit UsersScreenModel(UsersScreenModelServices services);
  ~UsersScreenModel();
  UsersScreenModel(const UsersScreenModel&) = delete;
  UsersScreenModel& operator=(const UsersScreenModel&) = delete;

  std::string query() const { return query_.get(); }
  void setQuery(std::string query);
  bool isInitialLoading() const { return initialLoading_.get(); }
  std::vector<UserPtr> listed() const { return listed_.get(); }
  UsersBody body() const;

  // The initial load: waits for an organization, polls the user store while it is empty (a refresh every 2 s,
  // for at most 20 s), then refreshes the invitations. Stops at its next wait once the model is gone.
  base::async::Task<void> initialLoad();

 private:
  UsersScreenModelServices services_;
  base::async::Scheduler& scheduler_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  base::rx::Observable<std::string> query_{std::string(), "_UsersScreenState.searchQuery"};
  base::rx::Observable<bool> initialLoading_{false, "_UsersScreenState.isInitialLoading"};
  base::rx::Computed<std::vector<UserPtr>> listed_;
};

}  // namespace tevra::admin::user
