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

std::string lowered(std::string_view text) {
  gchar* down = g_utf8_strdown(text.data(), static_cast<gssize>(text.size()));
  std::string out(down ? down : "");
  g_free(down);
  return out;
}

std::string loweredOrEmpty(const std::optional<std::string>& text) { return text ? lowered(*text) : std::string(); }

bool holds(const std::optional<std::string>& field, const std::string& loweredQuery) {
  return field && lowered(*field).find(loweredQuery) != std::string::npos;
}

std::string trimmedText(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\n\r");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\n\r") - first + 1);
}

base::async::Task<bool> deleteUserThrough(std::shared_ptr<ulvi::usecase::DeleteUserUseCase> useCase, UserPtr user) {
  if (!useCase) co_return false;
  auto result = co_await useCase->execute(std::move(user));
  co_return result.success;
}

void debugLine(const std::string& line) { ulvi::Logger::instance().debug(line); }

}  // namespace

UserListingFields listingFieldsOf(const ulvi::ObservableUlviUser& user) {
  return {user.organizationLabel(), user.apiInstanceUrl(), user.email(), user.username(),
          user.firstName(),         user.lastName(),       user.role()};
}

bool isListedUser(const UserListingFields& user, const UserListingScope& scope, std::string_view query) {
  if (user.organizationLabel != scope.organizationLabel) return false;
  if (user.role == 0 || user.role == 7 || user.role == 10) return false;
  if (!user.apiInstanceUrl || !scope.apiInstanceUrl || *user.apiInstanceUrl != *scope.apiInstanceUrl) return false;
  if (query.empty()) return true;
  const std::string q = lowered(query);
  return holds(user.email, q) || holds(user.username, q) || holds(user.firstName, q) || holds(user.lastName, q);
}

bool listsBefore(const UserListingFields& a, const UserListingFields& b) {
  for (auto field : {&UserListingFields::lastName, &UserListingFields::firstName, &UserListingFields::username,
                     &UserListingFields::email}) {
    const std::string x = loweredOrEmpty(a.*field);
    const std::string y = loweredOrEmpty(b.*field);
    if (x != y) return x < y;
  }
  return false;
}

std::vector<std::size_t> listedUserOrder(const std::vector<UserListingFields>& users, const UserListingScope& scope,
                                         std::string_view query) {
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < users.size(); ++i)
    if (isListedUser(users[i], scope, query)) order.push_back(i);
  // The order of listsBefore with each user's lowered texts made once: lowered at every comparison, they were
  // most of a key press's time at 5,000 users.
  std::vector<std::array<std::string, 4>> keys(users.size());
  for (std::size_t i : order)
    keys[i] = {loweredOrEmpty(users[i].lastName), loweredOrEmpty(users[i].firstName), loweredOrEmpty(users[i].username),
               loweredOrEmpty(users[i].email)};
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
  return order;
}

std::vector<UserPtr> listedUsers(const std::vector<UserPtr>& users, const std::optional<UserListingScope>& scope,
                                 std::string_view query) {
  if (!scope) return {};
  std::vector<UserListingFields> fields;
  std::vector<UserPtr> present;
  for (const auto& u : users) {
    // The organization first: most users of a large store belong to others, and each read finds the user's
    // best record afresh outside a reaction.
    if (!u || u->organizationLabel() != scope->organizationLabel) continue;
    fields.push_back(listingFieldsOf(*u));
    present.push_back(u);
  }
  std::vector<UserPtr> out;
  for (std::size_t i : listedUserOrder(fields, *scope, query)) out.push_back(present[i]);
  return out;
}

std::string userFullName(const ulvi::ObservableUlviUser& user) {
  return trimmedText(user.firstName().value_or("") + " " + user.lastName().value_or(""));
}

std::string userContact(const ulvi::ObservableUlviUser& user) {
  auto email = user.email();
  if (email && !email->empty()) return *email;
  return user.username().value_or("");
}

std::string userEventName(const ulvi::ObservableUlviUser& user) {
  if (auto name = user.username()) return *name;
  return user.email().value_or("");
}

// ---- UsersScreenStore ----

UsersScreenStore::UsersScreenStore(UsersScreenStoreServices services) : services_(std::move(services)) {}
UsersScreenStore::~UsersScreenStore() = default;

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
      listed_([this] { return listedUsers(services_.users(), services_.organization(), query_.get()); },
              "_UsersScreenState._filteredUsers") {}

UsersScreenModel::~UsersScreenModel() { *alive_ = false; }

void UsersScreenModel::setQuery(std::string query) { query_.set(std::move(query)); }

UsersBody UsersScreenModel::body() const {
  if ((services_.isLoading() || initialLoading_.get()) && services_.users().empty()) return UsersBody::spinner;
  return listed().empty() ? UsersBody::empty : UsersBody::list;
}

base::async::Task<void> UsersScreenModel::initialLoad() {
  auto alive = alive_;
  auto& scheduler = scheduler_;
  const base::async::Millis tick{kTickMillis};
  while (!services_.organization()) {
    co_await base::async::delay(tick, {}, scheduler);
    if (!*alive) co_return;
  }
  if (services_.users().empty()) {
    debugLine("[DEBUG] UsersScreen: No users found, triggering refresh...");
    initialLoading_.set(true);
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
