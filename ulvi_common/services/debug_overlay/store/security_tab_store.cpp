/*
 * Presents login, kiosk and token state as rows of text and runs the operations that erase it. All
 * outside work goes through the functions and objects in the services struct, and most of the
 * functions may be left unset, in which case reads show defaults and clears report failure or do
 * nothing. The clearing operations are coroutines that check access first, then suspend on storage
 * or on the person's answer, and finish with a notice. Because the store can be destroyed while
 * one is suspended, each holds a shared flag that the destructor turns false and tests it before
 * going on to report its result.
 */
#include "ulvi_common/services/debug_overlay/store/security_tab_store.h"

#include <ctime>
#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

#include "base/async/combinators.h"
#include "base/json/json.h"
#include "base/rx/batch.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/usecase/kiosk/application_terminator.h"
#include "ulvi_common/security/karvo_secure_storage.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::debug_overlay {

namespace {

constexpr const char* kSecurityPrefix = "SECURITY_TAB: ";

// The plural starts above 1: "1 day ago", "2 days ago".
std::string countOf(std::int64_t n, const char* unit) {
  return std::to_string(n) + " " + unit + (n > 1 ? "s" : "") + " ago";
}

std::string orNone(const std::optional<std::string>& value) { return value ? *value : "None"; }
std::string orNa(const std::optional<std::string>& value) { return value ? *value : "N/A"; }
const char* boolText(bool value) { return value ? "true" : "false"; }

// Rethrowing is the way to reach the type behind an exception_ptr. Anything not derived from
// std::exception carries no readable message and gets a fixed text.
std::string errorText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

// The rows of a JWT box: the preview and length, and what the maps hold for the same server.
InfoRows jwtRows(const std::string& url, const std::string& jwt, const TokenStore::UserMap& users,
                 const TokenStore::ConnectionMap& connections) {
  InfoRows rows{
      {"Instance", url}, {"  JWT Preview", tokenPreview(jwt)}, {"  JWT Length", std::to_string(jwt.size()) + " chars"}};
  // There are two levels of absence here: no entry for the URL leaves the rows out, while an entry
  // holding a null user keeps them and shows "N/A".
  if (const auto* user = users.get(url)) {
    rows.push_back({"  User OID", *user ? orNa((*user)->oid()) : "N/A"});
    rows.push_back({"  Username", *user ? orNa((*user)->username()) : "N/A"});
  }
  if (const auto* connection = connections.get(url)) {
    rows.push_back({"  Connected", connection->isConnected ? "Yes" : "No"});
    rows.push_back({"  Last Status", std::to_string(connection->lastStatus)});
    rows.push_back({"  Connection Time", formatDateTime(connection->connectionTime)});
  }
  return rows;
}

// A null user still yields the full set of "N/A" rows, so the box stays visible. The JWT rows
// appear only when the user carries a token.
InfoRows userRows(const std::string& url, const User* user) {
  InfoRows rows{{"Instance", url}};
  rows.push_back({"  User OID", user ? orNa(user->oid()) : "N/A"});
  rows.push_back({"  Username", user ? orNa(user->username()) : "N/A"});
  rows.push_back({"  Organization", user ? orNa(user->organizationLabel()) : "N/A"});
  rows.push_back({"  Role", user && user->role() ? std::to_string(*user->role()) : "N/A"});
  if (user && user->jwt()) {
    rows.push_back({"  JWT Preview", tokenPreview(*user->jwt())});
    rows.push_back({"  JWT Length", std::to_string(user->jwt()->size()) + " chars"});
  }
  return rows;
}

}  // namespace

std::string formatDateTime(std::chrono::system_clock::time_point time) {
  const std::time_t t = std::chrono::system_clock::to_time_t(time);
  std::tm local{};
  // localtime_r fills the caller's struct instead of one shared by the process. Its months count
  // from 0 and its years from 1900, hence the additions below.
  localtime_r(&t, &local);
  return std::to_string(local.tm_mday) + "/" + std::to_string(local.tm_mon + 1) + "/" +
         std::to_string(local.tm_year + 1900) + " " + std::to_string(local.tm_hour) + ":" +
         std::to_string(local.tm_min) + ":" + std::to_string(local.tm_sec);
}

// The units are tried from largest to smallest with whole divisions, a month being 30 days and a
// year 365. The limits are exclusive: 30 days gives "30 days ago", 31 gives "1 month ago", 365
// gives "12 months ago" and 400 gives "1 year ago". Less than a minute, or a negative time, gives
// "Just now".
std::string formatTimeAgo(std::chrono::seconds elapsed) {
  const auto days = std::chrono::duration_cast<std::chrono::days>(elapsed).count();
  const auto hours = std::chrono::duration_cast<std::chrono::hours>(elapsed).count();
  const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(elapsed).count();
  if (days > 365) return countOf(days / 365, "year");
  if (days > 30) return countOf(days / 30, "month");
  if (days > 0) return countOf(days, "day");
  if (hours > 0) return countOf(hours, "hour");
  if (minutes > 0) return countOf(minutes, "minute");
  return "Just now";
}

// substr stops at the end of a shorter token, so no length check is needed.
std::string tokenPreview(const std::string& token) { return token.substr(0, 15) + "..."; }

SecurityTabStore::SecurityTabStore(Services services) : services_(std::move(services)) {}

// Suspended coroutines hold their own reference to the flag, so they can still read it after the
// store is gone.
SecurityTabStore::~SecurityTabStore() { *alive_ = false; }

bool SecurityTabStore::isRole5() const {
  const auto user = services_.user ? services_.user() : nullptr;
  return user && user->role() == 5;
}

// A running wipe blocks every clearing control, whoever is logged in.
bool SecurityTabStore::canClear() const { return !isWiping() && services_.access.allowed(); }

InfoRows SecurityTabStore::currentUserRows() const {
  const auto user = services_.user ? services_.user() : nullptr;
  const bool loggedIn = services_.isLoggedIn && services_.isLoggedIn();
  // "JWT valid" reports only that a token is present and not empty; neither its expiry nor its
  // signature is examined.
  return {{"Logged In", boolText(loggedIn)},
          {"Username", user ? orNone(user->username()) : "None"},
          {"Email", user ? orNone(user->email()) : "None"},
          {"Organization", user ? orNone(user->organizationLabel()) : "None"},
          {"Role", user && user->role() ? std::to_string(*user->role()) : "None"},
          {"JWT valid", boolText(user && user->jwt() && !user->jwt()->empty())}};
}

InfoRows SecurityTabStore::kioskModeRows() const {
  const auto kiosk = services_.kioskUser ? services_.kioskUser() : nullptr;
  return {{"Kiosk connected", boolText(services_.isKioskLoggedIn && services_.isKioskLoggedIn())},
          {"Kiosk username", kiosk ? orNone(kiosk->username()) : "None"},
          {"Kiosk organization", kiosk ? orNone(kiosk->organizationLabel()) : "None"},
          {"Device kiosk", boolText(services_.isKioskDevice && services_.isKioskDevice())}};
}

std::vector<UserLoginRecord> SecurityTabStore::history() const {
  return services_.sortedLoginHistory ? services_.sortedLoginHistory() : std::vector<UserLoginRecord>{};
}

std::vector<SecurityTabStore::TokenGroup> SecurityTabStore::tokenGroups() const {
  std::vector<TokenGroup> groups;
  // Without a token store there are no groups at all; with one there are always four, some
  // possibly without boxes.
  if (!services_.tokens) return groups;
  const TokenStore& t = *services_.tokens;
  // The JWT groups are driven by the token map: a user or connection whose URL has no token adds
  // no box here. Users without a token still appear through userGroup.
  auto jwtGroup = [](std::string title, Tone colour, const TokenStore::JwtMap& jwts, const TokenStore::UserMap& users,
                     const TokenStore::ConnectionMap& connections) {
    TokenGroup group{std::move(title), colour, {}};
    for (const auto& [url, jwt] : jwts) group.boxes.push_back({url, jwtRows(url, jwt, users, connections)});
    return group;
  };
  auto userGroup = [](std::string title, Tone colour, const TokenStore::UserMap& users) {
    TokenGroup group{std::move(title), colour, {}};
    for (const auto& [url, user] : users) group.boxes.push_back({url, userRows(url, user.get())});
    return group;
  };
  groups.push_back(jwtGroup("User JWT Instances", Tone::success, t.userJwts(), t.users(), t.userConnections()));
  groups.push_back(jwtGroup("Kiosk JWT Instances", Tone::warning, t.kioskJwts(), t.kioskUsers(), t.kioskConnections()));
  groups.push_back(userGroup("User Objects", Tone::accent, t.users()));
  groups.push_back(userGroup("Kiosk User Objects", Tone::muted, t.kioskUsers()));
  return groups;
}

void SecurityTabStore::notify(std::string text, bool success, base::async::Millis duration) {
  if (services_.notify) services_.notify(Notice{std::move(text), success, duration});
}

// Access is tested before the timer starts, so a press without it has no effect. The wipe tests it
// again when it begins, since the user or the marker may have changed during the hold. The task is
// detached because nobody awaits it.
void SecurityTabStore::pressStarted() {
  if (!base::rx::untracked([&] { return canClear(); })) return;
  pressTimer_ = base::async::Scheduler::current().after(kLongPress, [this] { clearKioskAuthentication().detach(); });
}

// This reaches only the timer. Once the hold has elapsed the wipe runs as a detached task and a
// release no longer stops it.
void SecurityTabStore::pressReleased() { pressTimer_.cancel(); }

// Erases the stored authentication data, then resets the in-memory stores, shows the outcome and
// ends the application after a delay. A failure before that point is reported and leaves the
// application running.
base::async::Task<void> SecurityTabStore::clearKioskAuthentication() {
  // The flag is tested and then set below with no suspension in between, so a second call cannot
  // slip in while a wipe is under way.
  if (wiping_.peek() || !base::rx::untracked([&] { return services_.access.allowed(); })) co_return;
  const auto alive = alive_;
  wiping_.set(true);
  // Errors are carried out of the handlers in variables because C++ does not allow co_await inside
  // a catch block, and because the code after them serves both outcomes.
  std::exception_ptr error;
  try {
    if (!services_.wipe.storage) throw std::runtime_error("Secure storage not available");
    // If this listing throws, the outer handler takes over and the wipe itself is not attempted.
    co_await LocalAuthWipe::logKeys(*services_.wipe.storage, kSecurityPrefix, "BEFORE DELETION");
    std::exception_ptr wipeError;
    try {
      co_await services_.wipe.run({}, kSecurityPrefix);
    } catch (...) {
      wipeError = std::current_exception();
    }
    // What is left is logged, keys only, whether the wipe went or not.
    co_await LocalAuthWipe::logKeys(*services_.wipe.storage, kSecurityPrefix, "AFTER DELETION");
    // Rethrowing only now lets the second listing run first, and skips the store resets below when
    // the wipe failed.
    if (wipeError) std::rethrow_exception(wipeError);
    if (services_.resetUserStore) services_.resetUserStore();
    // By now the stored data is gone, so a failure in these stores is dropped rather than turning
    // the result into an error.
    try {
      if (services_.clearSessionStores) services_.clearSessionStores();
    } catch (...) {
    }
  } catch (...) {
    error = std::current_exception();
  }
  // The flag comes before any further use of members, since the store may have been destroyed
  // during the awaits.
  if (!*alive) co_return;
  wiping_.set(false);
  if (error) {
    Logger::instance().debugError(std::string(kSecurityPrefix) + "Error clearing authentication", LogError(error));
    notify("Error clearing authentication: " + errorText(error), false);
    co_return;
  }
  // The notice lasts as long as the delay that follows, so it can be read until the application is
  // told to end.
  notify("All authentication data cleared successfully. Restarting application...", true, kRestartDelay);
  co_await base::async::delay(kRestartDelay);
  if (!*alive) co_return;
  std::exception_ptr quitError;
  try {
    if (!services_.terminator) throw std::runtime_error("No application terminator");
    co_await services_.terminator->terminate();
  } catch (...) {
    quitError = std::current_exception();
  }
  // Reached with an error only if the application could not be ended; the data is already cleared
  // at this point, although the text speaks of clearing.
  if (quitError && *alive) notify("Error clearing authentication: " + errorText(quitError), false);
}

// The record is taken by value so that it lives in the coroutine's frame across the confirmation
// and the deletion.
base::async::Task<void> SecurityTabStore::deleteIndividualUser(UserLoginRecord record) {
  if (!base::rx::untracked([&] { return canClear(); })) co_return;
  const auto alive = alive_;
  const auto user = services_.user ? base::rx::untracked([&] { return services_.user(); }) : nullptr;
  // The deletion goes by username across organizations, so the same username elsewhere is the current user too.
  if (user && (user->username() == record.username || user->email() == record.username)) {
    notify("Cannot delete yourself while logged in", false);
    co_return;
  }
  const std::string label = record.username + "@" + record.organizationLabel;
  // Without a confirmation function the answer counts as no, so nothing is deleted unasked.
  const bool yes = services_.confirmDelete ? co_await services_.confirmDelete(record) : false;
  // The person may take any time to answer, and the store may have gone meanwhile.
  if (!yes || !*alive) co_return;
  // Only the username is passed on; the organization serves for the label in the notices. An unset
  // function counts as a failed deletion.
  const bool deleted = services_.clearUserData ? co_await services_.clearUserData(record.username) : false;
  if (!*alive) co_return;
  if (deleted) {
    notify("User " + label + " deleted successfully", true);
  } else {
    notify("Error deleting user: the stored data of " + label + " could not be deleted", false);
  }
}

// Shared body of the two public clears. Both texts are taken by value because they must outlast
// the suspension.
base::async::Task<void> SecurityTabStore::clearAll(std::string success, std::string failure) {
  if (!base::rx::untracked([&] { return canClear(); })) co_return;
  const auto alive = alive_;
  const bool cleared = services_.clearAllHistory ? co_await services_.clearAllHistory() : false;
  if (!*alive) co_return;
  if (cleared) {
    notify(std::move(success), true);
  } else {
    // The failure text is a prefix ending in ": ", completed here to "Error clearing local users:
    // some stored data could not be deleted".
    notify(failure + "some stored data could not be deleted", false);
  }
}

// This and clearLoginHistory run the same clearAllHistory and differ only in their notices.
base::async::Task<void> SecurityTabStore::clearLocalUsers() {
  return clearAll("Local users cleared successfully", "Error clearing local users: ");
}

base::async::Task<void> SecurityTabStore::clearLoginHistory() {
  return clearAll("Login history cleared successfully", "Error clearing login history: ");
}

}  // namespace ulvi::debug_overlay
