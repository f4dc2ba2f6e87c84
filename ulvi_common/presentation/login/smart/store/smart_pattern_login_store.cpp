/*
 * Turns a typed password or a drawn pattern into a checked credential and then into a session
 * sign-in, with progress and errors published through observables. On the typed path
 * loginWithCredentials must succeed first: it leaves the verified password that performRealLogin
 * and skipPatternAndLogin sign in with. The pattern path stands alone, since
 * loginWithPatternForUser gets its password from the login history. Flows that touch members after
 * a suspension copy alive_ beforehand and test it on resuming, because the store may be destroyed
 * while they wait.
 */
#include "ulvi_common/presentation/login/smart/store/smart_pattern_login_store.h"

#include <exception>

#include "base/async/errors.h"
#include "base/rx/batch.h"
#include "ulvi_common/core/localization/localization_extension.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/auth/interfaces/check_credentials_use_case.h"
#include "ulvi_common/domain/store/login/login_history_store.h"
#include "ulvi_common/presentation/login/smart/store/smart_login_session.h"
#include "ulvi_common/presentation/login/store/pin_message.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi {

using base::async::Task;

namespace {
constexpr const char* kMakerLabel = "karvo";
constexpr std::int64_t kMakerAdminRole = 5;
}  // namespace

// Both parts must hold, so role 5 in another organization is an ordinary user. A user without an
// organization label compares unequal and is refused as well.
bool isUserAdminKarvo(const User& user) {
  return user.role() == kMakerAdminRole && user.organizationLabel() == std::string(kMakerLabel);
}

// The order matters: a maker administrator passes before the kiosk account is looked at, so a null
// kioskUser does not stop them. For others, a missing kiosk account or a kiosk account without a
// label means no access.
bool hasKioskAccess(const User& user, const User* kioskUser) {
  if (isUserAdminKarvo(user)) {
    logger().debug("SmartPatternLoginStore: Admin Karvo detected - access authorized");
    return true;
  }
  if (!kioskUser) {
    logger().debug("SmartPatternLoginStore: No kiosk user connected");
    return false;
  }
  const auto& label = kioskUser->organizationLabel();
  if (!label) {
    logger().debug("SmartPatternLoginStore: Kiosk organization not defined");
    return false;
  }
  if (user.organizationLabel() == *label) {
    logger().debug("SmartPatternLoginStore: User has access to kiosk organization " + *label);
    return true;
  }
  // Reached only when the main label differs. With a kiosk label "north", a user of "south" who
  // has "north" among the extra organizations is let in here, while an extra "North" does not
  // match.
  if (const auto& extra = user.extraOrganization()) {
    for (const auto& entry : *extra) {
      if (entry.organizationLabel == *label) {
        logger().debug("SmartPatternLoginStore: User has access via extraOrganization " + *label);
        return true;
      }
    }
  }
  logger().debug("SmartPatternLoginStore: User does not have access to kiosk organization " + *label);
  return false;
}

SmartPatternLoginStore::SmartPatternLoginStore(LoginHistoryStore& history, SmartLoginSession& session,
                                               CheckCredentialsUseCase& check)
    : history_(history), session_(session), check_(check) {}

// Suspended flows hold their own shared pointer to the flag, so it outlives the store. They read
// false when they resume and return without touching a member.
SmartPatternLoginStore::~SmartPatternLoginStore() {
  *alive_ = false;
  forgetVerifiedPassword();
  std::string typed = newPassword_.peek();
  wipe(typed);
}

bool SmartPatternLoginStore::canProceedWithPattern() const {
  const auto& selected = selectedUser_.get();
  return (selected && selected->hasPattern) || patternSaved_.get();
}

// A user without an entry has no failures, so asking never adds one to the map.
int SmartPatternLoginStore::patternFailures(const std::string& username) const {
  auto it = patternFailures_.find(username);
  return it == patternFailures_.end() ? 0 : it->second;
}

// Zero or less removes the entry, which keeps only positive counts in the map. Setting 0 after a
// login therefore makes patternFailures answer 0 through the missing entry.
void SmartPatternLoginStore::setPatternFailures(const std::string& username, int count) {
  if (count <= 0)
    patternFailures_.erase(username);
  else
    patternFailures_[username] = count;
}

void SmartPatternLoginStore::setSecret(base::rx::Observable<std::string>& cell, std::string value) {
  std::string previous = cell.peek();
  cell.set(std::move(value));
  wipe(previous);
}

// Password, owner and flag are cleared together, because performRealLoginAs relies on the flag to
// tell whether the other two mean anything.
void SmartPatternLoginStore::forgetVerifiedPassword() {
  wipe(verifiedPassword_);
  verifiedFor_.clear();
  hasVerifiedPassword_.set(false);
}

// Only opening the form empties the fields; hiding it leaves them alone. The name has to survive
// hiding, since performRealLoginAs compares newUsername_ with the name the password was checked
// for. Opening the form again empties the name, so an earlier verified password no longer matches.
void SmartPatternLoginStore::setShowNewUserForm(bool show) {
  base::rx::action("_SmartPatternLoginStore.setShowNewUserForm", [&] {
    showNewUserForm_.set(show);
    if (show) {
      newUsername_.set(std::string());
      setSecret(newPassword_, std::string());
      newOrganization_.set("*");
    }
  });
}

void SmartPatternLoginStore::setSelectedUser(std::optional<UserLoginRecord> user) {
  base::rx::action("_SmartPatternLoginStore.setSelectedUser", [&] { selectedUser_.set(std::move(user)); });
}
void SmartPatternLoginStore::setNewUsername(std::string value) {
  base::rx::action("_SmartPatternLoginStore.setNewUsername", [&] { newUsername_.set(std::move(value)); });
}
void SmartPatternLoginStore::setNewPassword(std::string value) {
  base::rx::action("_SmartPatternLoginStore.setNewPassword", [&] { setSecret(newPassword_, std::move(value)); });
}
void SmartPatternLoginStore::setLoading(bool value) {
  base::rx::action("_SmartPatternLoginStore.setLoading", [&] { isLoading_.set(value); });
}
void SmartPatternLoginStore::setError(std::optional<std::string> value) {
  base::rx::action("_SmartPatternLoginStore.setError", [&] { errorMessage_.set(std::move(value)); });
}

void SmartPatternLoginStore::resetPatternState() {
  base::rx::action("_SmartPatternLoginStore.resetPatternState", [&] {
    firstPattern_.set(std::nullopt);
    confirmPattern_.set(std::nullopt);
    showPatternMismatch_.set(false);
    patternStatusMessage_.set(tr("auth.smart.draw_pattern"));
    patternSaved_.set(false);
    showSuccessAnimation_.set(false);
  });
}

// Puts the dialog's inputs, modes and messages back to their starting values in one action. The
// user list, isLoading_ and the pattern failure counts are left as they are, so reopening the
// dialog gives nobody fresh attempts.
void SmartPatternLoginStore::reset() {
  base::rx::action("_SmartPatternLoginStore.reset", [&] {
    selectedUser_.set(std::nullopt);
    showNewUserForm_.set(false);
    isPatternSetupMode_.set(false);
    resetPatternState();
    errorMessage_.set(std::nullopt);
    newUsername_.set(std::string());
    setSecret(newPassword_, std::string());
    newOrganization_.set("*");
    patternSaved_.set(false);
    showSuccessAnimation_.set(false);
    isAdminKarvo_.set(false);
    adminKarvoConnected_.set(false);
    forgetVerifiedPassword();
  });
}

bool SmartPatternLoginStore::checkKioskAccessRights(const User& user) const {
  // The shared pointer stays in a local so that the raw pointer passed on remains valid for the
  // whole check.
  auto kiosk = session_.kioskUser();
  return hasKioskAccess(user, kiosk.get());
}

Task<void> SmartPatternLoginStore::loadAvailableUsers() {
  auto alive = alive_;
  base::rx::action("_SmartPatternLoginStore.loadAvailableUsers", [&] {
    isLoading_.set(true);
    errorMessage_.set(std::nullopt);
  });
  try {
    // The history has to be initialized before its sorted records are read below.
    co_await history_.initialize();
    if (!*alive) co_return;
    std::vector<UserLoginRecord> users;
    // Only records the dialog can use are kept. Of three records, one with a pattern, one with a
    // badge and one with neither, two are listed.
    for (const auto& r : history_.sortedLoginHistory())
      if (r.hasPattern || r.hasBadge) users.push_back(r);
    logger().debug("SmartPatternLoginStore: Loaded " + std::to_string(users.size()) + " users with patterns/badges");
    // The list is replaced only after everything was read, so a failure before this point leaves
    // the previous list on show beside the error.
    availableUsers_.replaceAll(std::move(users));
  } catch (...) {
    if (!*alive) co_return;
    setError("Error loading users: " + base::async::describeError(std::current_exception()));
    logger().userError("Error loading available users", LogError(std::current_exception()));
  }
  // Reached after success and after a caught error alike, so the loading state does not stick.
  setLoading(false);
}

// False has several meanings: missing input, wrong credentials, no access to this kiosk, an error,
// or an administrator who is already signed in. Only the last of these sets adminKarvoConnected_,
// and the others leave an error message while the store lives.
Task<bool> SmartPatternLoginStore::loginWithCredentials() {
  // Refused before isLoading_ is raised, so this early return has nothing to lower.
  if (newUsername_.peek().empty() || newPassword_.peek().empty()) {
    setError("Username and password are required");
    co_return false;
  }
  auto alive = alive_;
  base::rx::action("_SmartPatternLoginStore.loginWithCredentials", [&] {
    isLoading_.set(true);
    errorMessage_.set(std::nullopt);
    // Dropped before the new check starts, so a failed attempt cannot leave an earlier user's
    // password ready for sign-in.
    forgetVerifiedPassword();
  });
  // Name and password are copied because the fields can be edited while the check is awaited. What
  // gets verified, stored and signed in is then the same pair.
  const std::string username = newUsername_.peek();
  std::string password = newPassword_.peek();
  bool result = false;
  try {
    CheckCredentialsParams params{username, password, "*"};
    auto user = co_await check_.execute(std::move(params));
    if (!*alive) {
      wipe(password);
      co_return false;
    }
    if (!user) {
      setError("Incorrect credentials");
    } else if (!checkKioskAccessRights(*user)) {
      setError(kAccessRefused);
    } else {
      // Kept only once the credentials and the kiosk access rule have both passed. The name is
      // stored beside it so that the password is used for no other user.
      verifiedPassword_ = password;
      verifiedFor_ = username;
      hasVerifiedPassword_.set(true);
      if (isUserAdminKarvo(*user)) {
        logger().debug("SmartPatternLoginStore: User " + username + " is an admin Karvo");
        logger().debug("SmartPatternLoginStore: Admin Karvo detected - no credential saving");
        // Set before the sign-in is awaited, and it stays set if that throws, so a later
        // performRealLogin takes the administrator branch.
        isAdminKarvo_.set(true);
        co_await session_.login(username, password, "*");
        if (!*alive) {
          wipe(password);
          co_return false;
        }
        adminKarvoConnected_.set(true);
      } else {
        logger().debug("SmartPatternLoginStore: Normal user - save credentials and configure pattern");
        isAdminKarvo_.set(false);
        co_await history_.saveCredentials(*user, password, "*");
        if (!*alive) {
          wipe(password);
          co_return false;
        }
        // The one place that yields true: an ordinary user whose credentials are now saved but who
        // is not signed in yet.
        result = true;
      }
    }
  } catch (...) {
    if (!*alive) {
      wipe(password);
      co_return false;
    }
    setError("Error during credential verification: " + base::async::describeError(std::current_exception()));
    logger().userError("Error during credential check", LogError(std::current_exception()));
    result = false;
  }
  // Wipes this coroutine's own copy; verifiedPassword_ keeps its value for the sign-in that
  // follows.
  wipe(password);
  setLoading(false);
  co_return result;
}

// Writes the session's current user to the login history, and does nothing if the session has
// none. The history comes in as a parameter and the session is read before the first suspension,
// so nothing after it reads a member of the store.
Task<void> SmartPatternLoginStore::recordSignedIn(LoginHistoryStore& history, bool withPattern, bool withBadge) {
  auto user = session_.user();
  if (!user) co_return;
  // The PIN is fetched only to learn whether one exists, so that the new record keeps the flag.
  // Its value is wiped at once.
  auto pin = co_await history.getStoredPin(user->username().value_or(""), user->organizationLabel().value_or(""));
  const bool hasPin = pin.has_value();
  if (pin) wipe(*pin);
  LoginHistoryFlags flags;
  flags.hasPassword = true;
  flags.hasPattern = withPattern;
  flags.hasPin = hasPin;
  flags.hasBadge = withBadge;
  co_await history.recordLogin(*user, flags);
}

// The administrator flag comes from the last loginWithCredentials. Both branches sign in the same
// way and differ only in error texts and log lines.
Task<bool> SmartPatternLoginStore::performRealLogin() {
  if (isAdminKarvo_.peek()) {
    logger().debug("SmartPatternLoginStore: Direct login for admin Karvo " + newUsername_.peek());
    co_return co_await performRealLoginAs(true);
  }
  co_return co_await performRealLoginAs(false);
}

Task<bool> SmartPatternLoginStore::performRealLoginAs(bool admin) {
  auto alive = alive_;
  const std::string username = newUsername_.peek();
  try {
    // The password must belong to the name now in the field. If it was checked for "u1" and the
    // field has since changed to "u2", the login is refused instead of pairing u2 with u1's
    // password.
    if (!hasVerifiedPassword_.peek() || verifiedFor_ != username) {
      setError(admin ? "Temporary credentials not found for admin Karvo" : "Credentials not found");
      co_return false;
    }
    // A local copy, because a reset during the sign-in would wipe verifiedPassword_ under it.
    std::string password = verifiedPassword_;
    co_await session_.login(username, password, "*");
    wipe(password);
    if (!*alive) co_return false;
    // A login that returns without throwing is not yet a success; the session must actually hold a
    // person.
    if (!session_.isLoggedIn()) {
      setError(admin ? "Admin Karvo connection failed" : "Connection failed");
      co_return false;
    }
    co_await recordSignedIn(history_, false, false);
    if (!*alive) co_return false;
    // Cleared only after the sign-in was confirmed and recorded, so a failed login keeps the
    // count.
    setPatternFailures(username, 0);
    if (admin) logger().debug("SmartPatternLoginStore: Admin Karvo login successful for " + username);
    co_return true;
  } catch (...) {
    if (!*alive) co_return false;
    const std::string what = base::async::describeError(std::current_exception());
    if (admin) {
      setError("Error during admin Karvo login: " + what);
      logger().userError("Error during admin Karvo login", LogError(std::current_exception()));
    } else {
      setError("Error during login: " + what);
      logger().userError("Error during real login", LogError(std::current_exception()));
    }
    co_return false;
  }
}

// Adds the loading state around performRealLogin, which does not set it itself. A plain false from
// there has already put its reason in errorMessage_, so no other text is set here.
Task<bool> SmartPatternLoginStore::skipPatternAndLogin() {
  auto alive = alive_;
  base::rx::action("_SmartPatternLoginStore.skipPatternAndLogin", [&] {
    isLoading_.set(true);
    errorMessage_.set(std::nullopt);
  });
  bool result = false;
  try {
    result = co_await performRealLogin();
    if (!*alive) co_return false;
    if (result) {
      co_await recordSignedIn(history_, false, false);
      if (!*alive) co_return false;
    }
  } catch (...) {
    if (!*alive) co_return false;
    setError("Error during login: " + base::async::describeError(std::current_exception()));
    logger().userError("Error during skip pattern login", LogError(std::current_exception()));
    result = false;
  }
  setLoading(false);
  co_return result;
}

// Three gates in turn: the pattern must decrypt the stored password, the credential check must
// accept it, and the session must hold a person after the login. Failing any of them sets its own
// error and gives false. The failure count is not raised here, only cleared on success.
Task<bool> SmartPatternLoginStore::loginWithPatternForUser(std::vector<int> pattern, std::string username,
                                                           std::string organizationLabel) {
  auto alive = alive_;
  base::rx::action("_SmartPatternLoginStore.loginWithPatternForUser", [&] {
    isLoading_.set(true);
    errorMessage_.set(std::nullopt);
  });
  bool result = false;
  try {
    // An empty result means the pattern did not open the record, and neither the credential check
    // nor the session is tried.
    auto password = co_await history_.getDecryptedPasswordWithPattern(username, pattern);
    if (!*alive) {
      if (password) wipe(*password);
      co_return false;
    }
    if (!password) {
      setError("Unable to decrypt password with pattern");
    } else {
      CheckCredentialsParams params{username, *password, organizationLabel};
      auto user = co_await check_.execute(std::move(params));
      if (!*alive) {
        wipe(*password);
        co_return false;
      }
      if (!user) {
        setError("API authentication failed");
      } else {
        // Uses the caller's organization label for both the check and the login, where the typed
        // path passes "*".
        co_await session_.login(username, *password, organizationLabel);
        if (!*alive) {
          wipe(*password);
          co_return false;
        }
        if (session_.isLoggedIn()) {
          co_await recordSignedIn(history_, true, false);
          if (!*alive) {
            wipe(*password);
            co_return false;
          }
          // Comes after the login was recorded, so a pattern that decrypts but does not lead to a
          // session leaves the count standing.
          setPatternFailures(username, 0);
          result = true;
        } else {
          setError("Connection failed after credential verification");
        }
      }
      wipe(*password);
    }
  } catch (...) {
    if (!*alive) co_return false;
    setError("Error during connection: " + base::async::describeError(std::current_exception()));
    logger().userError("Error during pattern login", LogError(std::current_exception()));
    result = false;
  }
  setLoading(false);
  co_return result;
}

}  // namespace ulvi
