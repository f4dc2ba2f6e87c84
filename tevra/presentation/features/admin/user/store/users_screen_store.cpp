/*
 * Turns the user store's list into the sorted, searchable listing of the users screen, runs the
 * screen's initial load and tracks a running deletion. The listing is built in two computed
 * stages. The first reads the users, keeps those in scope and sorts them by lowered texts; the
 * second only picks positions for the query, so a new search text neither reads nor sorts the
 * users again. The deletion flag lives in a store registered as a lazy singleton, while the model
 * belongs to one visit, and its load coroutine checks a shared flag after each delay before
 * touching the model again.
 */
#include "tevra/presentation/features/admin/user/store/users_screen_store.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <utility>

#include "base/async/combinators.h"
#include "base/async/scheduler.h"
#include "ulvi_common/core/models/observables/observable_ulvi_user.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/usecase/user/user_use_cases.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::admin::user {

namespace {

// Lowers by Unicode rules, so "É" becomes "é" and accented names match whatever their case. The
// length is passed because a string_view need not end in a null byte. GLib allocates the result,
// hence the copy and the g_free.
std::string lowered(std::string_view text) {
  gchar* down = g_utf8_strdown(text.data(), static_cast<gssize>(text.size()));
  std::string out(down ? down : "");
  g_free(down);
  return out;
}

std::string loweredOrEmpty(const std::optional<std::string>& text) { return text ? lowered(*text) : std::string(); }

bool inScope(const UserListingFields& user, const UserListingScope& scope) {
  if (user.organizationLabel != scope.organizationLabel) return false;
  if (user.role == 0 || user.role == 7 || user.role == 10) return false;
  // Two absent server addresses do not match, whereas two absent labels above do: comparing
  // optionals makes nullopt equal to nullopt.
  return user.apiInstanceUrl && scope.apiInstanceUrl && *user.apiInstanceUrl == *scope.apiInstanceUrl;
}

// An absent text is lowered to an empty one, which holds no query that is not empty.
bool found(const ListedUser& user, const std::string& loweredQuery) {
  // Each text is searched on its own, never joined. With first name "Anna" and last name "Berg",
  // "ann" finds the user, but "anna berg" does not unless a single field contains it.
  for (const auto& text : user.lowered)
    if (text.find(loweredQuery) != std::string::npos) return true;
  return false;
}

ListedUser listedUser(UserPtr user, std::size_t position, UserListingFields fields) {
  ListedUser out{std::move(user), position, std::move(fields), {}};
  // The order of these four texts is the sort key: std::array compares element by element, so a
  // later text counts only when the earlier ones are equal. Reordering them reorders the screen.
  out.lowered = {loweredOrEmpty(out.fields.lastName), loweredOrEmpty(out.fields.firstName),
                 loweredOrEmpty(out.fields.username), loweredOrEmpty(out.fields.email)};
  return out;
}

std::string trimmedText(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\n\r");
  if (first == std::string::npos) return {};
  // A non-blank character exists here, so find_last_not_of cannot fail. For " Ann " first is 1 and
  // the last is 3, which gives a length of 3.
  return text.substr(first, text.find_last_not_of(" \t\n\r") - first + 1);
}

// Both parameters are taken by value so that the coroutine frame keeps the use case and the user
// alive across the await. A use case that is not registered counts as a failed deletion.
base::async::Task<bool> deleteUserThrough(std::shared_ptr<ulvi::usecase::DeleteUserUseCase> useCase, UserPtr user) {
  if (!useCase) co_return false;
  auto result = co_await useCase->execute(std::move(user));
  co_return result.success;
}

void debugLine(const std::string& line) { ulvi::Logger::instance().debug(line); }

}  // namespace

UserListingFields listingFieldsOf(const ulvi::ObservableUlviUser& user, bool migrated) {
  auto s = user.summary(migrated);
  // Filled by position, so this order must follow the declaration of UserListingFields. Most of
  // the fields share one type, and two swapped texts would still compile.
  return {std::move(s.organizationLabel),
          std::move(s.apiInstanceUrl),
          std::move(s.email),
          std::move(s.username),
          std::move(s.firstName),
          std::move(s.lastName),
          s.role,
          std::move(s.oid)};
}

bool isListedUser(const UserListingFields& user, const UserListingScope& scope, std::string_view query) {
  if (!inScope(user, scope)) return false;
  // Scope is settled before this point, so an empty query lists the user without lowering
  // anything. The null user and position 0 are placeholders that found does not read.
  return query.empty() || found(listedUser(nullptr, 0, user), lowered(query));
}

bool listsBefore(const UserListingFields& a, const UserListingFields& b) {
  return listedUser(nullptr, 0, a).lowered < listedUser(nullptr, 0, b).lowered;
}

ListedUsers usersInScope(std::vector<ListedUser> users, const UserListingScope& scope) {
  // Filtering first leaves fewer entries to sort. Each entry keeps the position it had in its
  // source list, which listedUserOrder needs to map back.
  std::erase_if(users, [&](const ListedUser& u) { return !inScope(u.fields, scope); });
  std::stable_sort(users.begin(), users.end(),
                   [](const ListedUser& a, const ListedUser& b) { return a.lowered < b.lowered; });
  return users;
}

std::vector<std::uint32_t> foundUsers(const ListedUsers& users, std::string_view query) {
  std::vector<std::uint32_t> out;
  if (query.empty()) {
    out.resize(users.size());
    std::iota(out.begin(), out.end(), 0u);
    return out;
  }
  // Lowered once for the whole loop, and with the same function as the stored texts; a different
  // lowering on either side would lose matches.
  const std::string q = lowered(query);
  for (std::size_t i = 0; i < users.size(); ++i)
    if (found(users[i], q)) out.push_back(static_cast<std::uint32_t>(i));
  return out;
}

std::vector<std::size_t> listedUserOrder(const std::vector<UserListingFields>& users, const UserListingScope& scope,
                                         std::string_view query) {
  std::vector<ListedUser> all;
  for (std::size_t i = 0; i < users.size(); ++i) all.push_back(listedUser(nullptr, i, users[i]));
  const auto listed = usersInScope(std::move(all), scope);
  std::vector<std::size_t> order;
  // Maps twice: i is a place in the sorted listing, position the place in the caller's list. For
  // last names "Berg" and "Adam", both in scope, the empty query gives 0, 1 and the result is 1,
  // 0.
  for (auto i : foundUsers(listed, query)) order.push_back(listed[i].position);
  return order;
}

ListedUsers prepareListedUsers(const std::vector<UserPtr>& users, const std::optional<UserListingScope>& scope) {
  if (!scope) return {};
  // Read once for all: each user's best report depends on it, and each reading finds it through the locator.
  const bool migrated = ulvi::ObservableUlviUser::currentOrganizationIsMigrated();
  std::vector<ListedUser> all;
  for (std::size_t i = 0; i < users.size(); ++i) {
    // Null entries are skipped but still counted in i, so position keeps referring to the original
    // list.
    if (!users[i]) continue;
    auto fields = listingFieldsOf(*users[i], migrated);
    // Tested before the four texts are lowered, which spares that work for users who are not
    // listed. usersInScope tests again and removes nothing more.
    if (!inScope(fields, *scope)) continue;
    all.push_back(listedUser(users[i], i, std::move(fields)));
  }
  return usersInScope(std::move(all), *scope);
}

std::vector<UserPtr> listedUsers(const std::vector<UserPtr>& users, const std::optional<UserListingScope>& scope,
                                 std::string_view query) {
  const auto all = prepareListedUsers(users, scope);
  std::vector<UserPtr> out;
  for (auto i : foundUsers(all, query)) out.push_back(all[i].user);
  return out;
}

std::string listedFullName(const UserListingFields& user) {
  return trimmedText(user.firstName.value_or("") + " " + user.lastName.value_or(""));
}

std::string listedContact(const UserListingFields& user) {
  // An empty e-mail counts as absent here, so the row falls back to the user name instead of
  // staying blank.
  if (user.email && !user.email->empty()) return *user.email;
  return user.username.value_or("");
}

AdminSubject adminSubjectOf(const UserListingFields& user) { return {user.oid, user.email, user.username, user.role}; }

std::string userFullName(const ulvi::ObservableUlviUser& user) {
  return trimmedText(user.firstName().value_or("") + " " + user.lastName().value_or(""));
}

std::string userContact(const ulvi::ObservableUlviUser& user) {
  auto email = user.email();
  if (email && !email->empty()) return *email;
  return user.username().value_or("");
}

std::string userEventName(const ulvi::ObservableUlviUser& user) {
  // The user name comes first and the e-mail second, the reverse of userContact.
  if (auto name = user.username()) return *name;
  return user.email().value_or("");
}

// ---- UsersScreenStore ----

UsersScreenStore::UsersScreenStore(UsersScreenStoreServices services) : services_(std::move(services)) {}
UsersScreenStore::~UsersScreenStore() = default;

// The try block covers both starting the service call and awaiting it, so an exception becomes
// false and the flag is still lowered. The flag is a plain bool, not a count: callers check
// isDeletingUser before they start.
base::async::Task<bool> UsersScreenStore::deleteUser(UserPtr user) {
  deleting_.set(true);
  bool done = false;
  try {
    done = services_.deleteUser ? co_await services_.deleteUser(std::move(user)) : false;
  } catch (...) {
    done = false;
  }
  deleting_.set(false);
  co_return done;
}

void registerUsersScreenStore(ulvi::di::ServiceLocator& locator) {
  // The factory and the deletion callback hold the locator by reference, so it must outlive the
  // store. The use case is looked up at each deletion, not when the store is made.
  locator.registerLazySingletonIfAbsent<UsersScreenStore>([&locator] {
    UsersScreenStoreServices s;
    s.deleteUser = [&locator](UserPtr user) {
      return deleteUserThrough(locator.tryGet<ulvi::usecase::DeleteUserUseCase>(), std::move(user));
    };
    return std::make_shared<UsersScreenStore>(std::move(s));
  });
}

// ---- UsersScreenModel ----

UsersScreenModel::UsersScreenModel(UsersScreenModelServices services)
    : services_(std::move(services)),
      scheduler_(services_.scheduler ? *services_.scheduler : base::async::Scheduler::current()),
      inScope_(
          [this] {
            // Both sources are read inside the computation, which makes them its dependencies: a
            // change of the users or of the organization prepares the list again.
            return std::make_shared<const ListedUsers>(prepareListedUsers(services_.users(), services_.organization()));
          },
          "_UsersScreenState._usersInScope",
          // Read again with nothing changed (a poll's merge of the same users): the listing stays as it was.
          [](const std::shared_ptr<const ListedUsers>& a, const std::shared_ptr<const ListedUsers>& b) {
            return a == b || (a && b && *a == *b);
          }),
      listing_(
          [this] {
            // The listing shares ownership of the list its positions index, so a listing already
            // handed out stays consistent after inScope_ has moved on to a new list.
            return UsersListing{inScope_.get(), foundUsers(*inScope_.get(), query_.get())};
          },
          "_UsersScreenState._filteredUsers") {}

// A suspended initialLoad holds its own reference to this bool, so it can still read it once the
// model is gone.
UsersScreenModel::~UsersScreenModel() { *alive_ = false; }

void UsersScreenModel::setQuery(std::string query) { query_.set(std::move(query)); }

std::vector<UserPtr> UsersScreenModel::listed() const {
  const auto listing = listing_.get();
  std::vector<UserPtr> out;
  for (std::size_t i = 0; i < listing.size(); ++i) out.push_back(listing[i].user);
  return out;
}

UsersBody UsersScreenModel::body() const {
  // Looks at the unfiltered users: a search that finds nothing shows the empty body, and a reload
  // with users already present keeps the list instead of flashing the spinner.
  if ((services_.isLoading() || initialLoading_.get()) && services_.users().empty()) return UsersBody::spinner;
  return listing_.get().empty() ? UsersBody::empty : UsersBody::list;
}

base::async::Task<void> UsersScreenModel::initialLoad() {
  // Copied into the coroutine frame, because members must not be reached after a wait until this
  // flag has been checked.
  auto alive = alive_;
  auto& scheduler = scheduler_;
  const base::async::Millis tick{kTickMillis};
  while (!services_.organization()) {
    co_await base::async::delay(tick, {}, scheduler);
    // Must come right after the delay: the loop condition reads services_, which is gone with the
    // model.
    if (!*alive) co_return;
  }
  if (services_.users().empty()) {
    debugLine("[DEBUG] UsersScreen: No users found, triggering refresh...");
    initialLoading_.set(true);
    // 200 ticks of 100 ms make the 20 s limit. A refresh starts at ticks 0, 20, 40 and so on up to
    // 180, so at most ten times, and the loop ends as soon as a user appears.
    for (int tick_count = 0; tick_count < kPollTicks && services_.users().empty(); ++tick_count) {
      if (tick_count % kRefreshEvery == 0 && services_.refresh) services_.refresh();
      co_await base::async::delay(tick, {}, scheduler);
      if (!*alive) co_return;
    }
    initialLoading_.set(false);
    if (services_.users().empty()) debugLine("[DEBUG] UsersScreen: refresh timed out after 20s, rendering empty list");
  }
  debugLine("[DEBUG] _initializeData: Rafraîchissement des invitations...");
  if (services_.refreshInvitations) co_await services_.refreshInvitations();
}

}  // namespace tevra::admin::user
