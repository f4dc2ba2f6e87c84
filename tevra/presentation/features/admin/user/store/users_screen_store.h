#pragma once

// The users screen's state without GTK.
//   - UsersScreenStore: one per process; the running user deletion (isDeletingUser) and deleteUser.
//   - The listing rules: which users of the user store the screen lists and in which order.
//   - UsersScreenModel: one per visit of the screen; the search text, the listed users (the users in scope read
//     once per change of the users or the organization, then filtered by the query), the initial load's poll
//     and what the body shows.

#include <array>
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
#include "tevra/presentation/features/admin/user/store/user_admin_rules.h"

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
  std::optional<std::string> oid;  // computedOid: what the rules tell the session's own account by
  bool operator==(const UserListingFields&) const = default;
};
// `migrated`: ObservableUlviUser::currentOrganizationIsMigrated(), read once for a whole list.
UserListingFields listingFieldsOf(const ulvi::ObservableUlviUser& user, bool migrated);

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

// A user the listing holds: its values, and their lowered texts made once, when the users or the organization
// change; a key of the search then only compares plain texts, in an order already made.
struct ListedUser {
  UserPtr user;              // none in the rules' tests
  std::size_t position = 0;  // in the list it was taken from
  UserListingFields fields;
  // Lowered last name, first name, user name and e-mail (absent: empty): the order's key and what the search
  // reads.
  std::array<std::string, 4> lowered;
  bool operator==(const ListedUser&) const = default;
};
using ListedUsers = std::vector<ListedUser>;

// The users of `users` the scope lists (whatever the query), in listing order: equal users keep their order.
ListedUsers usersInScope(std::vector<ListedUser> users, const UserListingScope& scope);
// The positions in `users` (in scope, in order) of those the query finds, in order.
std::vector<std::uint32_t> foundUsers(const ListedUsers& users, std::string_view query);
// The positions of the listed users of `users`, in listing order.
std::vector<std::size_t> listedUserOrder(const std::vector<UserListingFields>& users, const UserListingScope& scope,
                                         std::string_view query);
// Each user of the store read once (none without a current organization: nothing is listed).
ListedUsers prepareListedUsers(const std::vector<UserPtr>& users, const std::optional<UserListingScope>& scope);
std::vector<UserPtr> listedUsers(const std::vector<UserPtr>& users, const std::optional<UserListingScope>& scope,
                                 std::string_view query);

// What the screen lists: the users in scope and those of them the query finds.
struct UsersListing {
  std::shared_ptr<const ListedUsers> users = std::make_shared<const ListedUsers>();
  std::vector<std::uint32_t> shown;

  std::size_t size() const { return shown.size(); }
  bool empty() const { return shown.empty(); }
  const ListedUser& operator[](std::size_t i) const { return (*users)[shown[i]]; }
  // The same users read (not only equal values) and the same found.
  bool operator==(const UsersListing& o) const { return users == o.users && shown == o.shown; }
};

// What a row shows: "First Last" trimmed, the e-mail else the user name, and the rules' view of the account.
std::string listedFullName(const UserListingFields& user);
std::string listedContact(const UserListingFields& user);
AdminSubject adminSubjectOf(const UserListingFields& user);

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
  UsersListing listing() const { return listing_.get(); }
  std::vector<UserPtr> listed() const;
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
  base::rx::Computed<std::shared_ptr<const ListedUsers>> inScope_;
  base::rx::Computed<UsersListing> listing_;
};

}  // namespace tevra::admin::user
