#pragma once

// Who logged in on this machine recently (at most 10 people) and how each of them can log in again without typing
// the password: a PIN, a pattern or a badge, under which the password is kept encrypted. The PIN, the pattern and
// the badge UID are never stored, not even as a digest: one is accepted exactly when the stored password decrypts
// with it. Also remembers the organization each user last worked in.
//
// Records and credentials are filed under loginIdentifier(user) (e-mail, else user name): logins and every
// credential save take the user, so one person never gets two records. Reads take that identifier (a record's
// `username`).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/async/completer.h"
#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "base/rx/computed.h"
#include "base/rx/observable.h"
#include "base/rx/observable_list.h"
#include "ulvi_common/domain/store/login/user_login_record.h"
#include "ulvi_common/security/desktop_credential_encryption.h"

namespace ulvi {

class KarvoSecureStorage;
class User;

struct LoginHistoryStoreOptions {
  // Iterations of the key derivation for newly encrypted passwords (records carry their own count, so lowering it
  // only for tests keeps every record readable).
  std::uint32_t credentialIterations = DesktopCredentialEncryption::kPbkdf2Iterations;
};

// The ways of logging in that a login shows; a login only ever switches them on.
struct LoginHistoryFlags {
  bool hasPassword = false;
  bool hasBiometrics = false;
  bool hasPattern = false;
  bool hasPin = false;
  bool hasBadge = false;
};

// One per process (registerLoginHistoryStore). Every operation runs on the loop, catches its own failures, logs
// them and gives an absent result; none throws. The key derivation of the credential cipher runs on a worker.
class LoginHistoryStore {
 public:
  using Options = LoginHistoryStoreOptions;
  using LoginFlags = LoginHistoryFlags;

  // A credential record with every value as text (booleans "true" or "false").
  using Credentials = std::map<std::string, std::string>;
  using ListenerId = std::size_t;

  static constexpr std::size_t kMaxHistorySize = 10;
  static constexpr std::string_view kLoginHistoryKey = "login_history";
  static constexpr std::string_view kCredentialsPrefix = "user_credentials_";
  static constexpr std::string_view kPatternPrefix = "user_pattern_";
  static constexpr std::string_view kPinPrefix = "user_pin_";
  // Unsalted badge digests of earlier versions: never written, deleted when met.
  static constexpr std::string_view kBadgePrefix = "user_badge_";
  static constexpr std::string_view kBadgeCredentialsPrefix = "user_badge_credentials_";
  static constexpr std::string_view kOrganizationPrefix = "user_organization_";
  // Failed PIN attempts (PinAttemptLimiter).
  static constexpr std::string_view kPinAttemptsPrefix = "user_pin_attempts_";

  // `storage` must outlive the store.
  explicit LoginHistoryStore(KarvoSecureStorage& storage, Options options = {},
                             base::async::Scheduler& scheduler = base::async::Scheduler::current());
  LoginHistoryStore(const LoginHistoryStore&) = delete;
  LoginHistoryStore& operator=(const LoginHistoryStore&) = delete;

  // Loads the stored list once; later calls do nothing, concurrent ones wait for the same load.
  base::async::Task<void> initialize();
  bool isInitialized() const { return initialized_; }

  // Files the login under loginIdentifier(user) with the user's organization label.
  // Inside a coroutine, build the flags in a named local before the co_await (g++ 12 and braced temporaries).
  base::async::Task<void> recordLogin(User user, LoginFlags flags = {});
  // The saves file under loginIdentifier(user); a user with neither e-mail nor user name fails (logged).
  // Stores no password; marks the user as having one.
  base::async::Task<void> saveCredentials(User user, std::string password, std::string organizationLabel);
  // True when the encrypted password was stored (a storage refusal is logged and answers false).
  base::async::Task<bool> saveEncryptedPassword(User user, std::string password, std::string pin,
                                                std::string organizationLabel);
  base::async::Task<void> saveEncryptedPasswordWithPattern(User user, std::string password, std::vector<int> pattern,
                                                           std::string organizationLabel);
  // Stores no pattern; marks the user as having one.
  base::async::Task<void> savePatternData(User user, std::string organizationLabel);
  // The password encrypted under the badge UID; no digest of the UID is kept (an old one is deleted). True when
  // it was stored.
  base::async::Task<bool> saveBadgeForUser(User user, std::string badgeUid, std::string password,
                                           std::string organizationLabel);

  // The label is only named in the log line.
  base::async::Task<std::optional<std::string>> getStoredPin(std::string username, std::string organizationLabel);
  base::async::Task<std::optional<std::vector<int>>> getStoredPattern(std::string username);
  base::async::Task<std::optional<Credentials>> getStoredCredentials(std::string username);
  // The PIN or pattern record, else the badge record (with "isBadge" = "true").
  base::async::Task<std::optional<Credentials>> getStoredCredentialsByUsername(std::string username);

  // A decrypted password that is not valid UTF-8 (a damaged record) answers none, as a wrong PIN does.
  base::async::Task<std::optional<std::string>> getDecryptedPassword(std::string username, std::string pin);
  base::async::Task<std::optional<std::string>> getDecryptedPasswordWithPattern(std::string username,
                                                                                std::vector<int> pattern);
  base::async::Task<std::optional<std::string>> getDecryptedPasswordWithBadge(std::string username,
                                                                              std::string badgeUid);
  // The first record with a badge (list order, at most 10) whose badge credential record decrypts with the UID
  // read; the attempts run on a worker.
  base::async::Task<std::optional<std::string>> findUserByBadgeUid(std::string badgeUid);
  base::async::Task<std::optional<std::string>> getOrganizationForBadgeUser(std::string username);

  base::async::Task<void> saveUserOrganization(std::string email, std::string organizationLabel);
  base::async::Task<std::optional<std::string>> getUserOrganization(std::string email);

  // At most one record: the most recent login. Cached for 30 s unless the list changes.
  base::async::Task<std::vector<UserLoginRecord>> getRecentLogins();

  // Deletes the person's credential, pattern, PIN, badge and PIN-attempt keys and record; their organization
  // stays. True when everything was deleted.
  base::async::Task<bool> clearUserData(std::string username);
  // Deletes the PIN-encrypted password and the PIN-attempt count and clears the PIN and pattern flags (they share
  // that record); the badge stays. True when deleted.
  base::async::Task<bool> removePinCredentials(std::string username);
  // The same for every record, then the stored list itself. True when everything was deleted.
  base::async::Task<bool> clearAllHistory();

  // Tracked reads. Creation order, oldest first; at most one record per username.
  const base::rx::ObservableList<UserLoginRecord>& loginHistory() const { return loginHistory_; }
  int maxHistorySize() const { return maxHistorySize_.get(); }
  // Newest lastLogin first, then newest createdAt; ties keep list order.
  std::vector<UserLoginRecord> sortedLoginHistory() const { return sortedLoginHistory_.get(); }

  // Called after every change of the list.
  ListenerId addListener(std::function<void()> listener);
  void removeListener(ListenerId id);

  std::string toString() const;

 private:
  // The flags a credential operation sets; unset ones keep their value (false for a new record).
  struct StatusChange {
    std::optional<bool> hasPassword;
    std::optional<bool> hasPattern;
    std::optional<bool> hasPin;
    std::optional<bool> hasBadge;
  };

  base::async::Task<void> load();
  // loginIdentifier(user), else throws.
  static std::string identifierOf(const User& user);
  // `operation` names the action in the reactive state's debug output.
  base::async::Task<void> updateStatus(std::string_view operation, std::string identifier,
                                       std::string organizationLabel, StatusChange change);
  base::async::Task<void> saveLoginHistory();
  base::async::Task<void> waitForPendingSaves();
  base::async::Task<void> writeCredentialRecord(std::string key, std::string username, std::string encrypted,
                                                std::string organizationLabel);
  base::async::Task<std::string> encryptOnWorker(std::string password, std::string pin);
  base::async::Task<std::string> decryptOnWorker(std::string encrypted, std::string pin);
  base::async::Task<std::optional<std::string>> decryptStoredPassword(std::string username, std::string pin,
                                                                      std::string successLine, std::string failureLine);
  base::async::Task<void> deleteUserKeys(std::string username);
  void trimToMaxSize();
  void changed();
  std::ptrdiff_t indexOf(std::string_view username) const;
  static ulvi::wire::DateTime now();

  KarvoSecureStorage& storage_;
  Options options_;
  base::async::Scheduler* scheduler_;
  bool initialized_ = false;
  std::optional<base::async::Completer<void>> initializing_;
  std::optional<base::async::Completer<void>> saveLock_;
  base::rx::ObservableList<UserLoginRecord> loginHistory_{"_LoginHistoryStore.loginHistory"};
  base::rx::Observable<int> maxHistorySize_{static_cast<int>(kMaxHistorySize), "_LoginHistoryStore.maxHistorySize"};
  std::optional<std::pair<std::vector<UserLoginRecord>, base::async::TimePoint>> recentLoginsCache_;
  base::rx::Computed<std::vector<UserLoginRecord>> sortedLoginHistory_;
  std::map<ListenerId, std::function<void()>> listeners_;
  ListenerId nextListenerId_ = 1;
};

}  // namespace ulvi
