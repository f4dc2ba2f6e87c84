#include "ulvi_common/domain/store/login/login_history_store.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <stdexcept>

#include "base/async/background.h"
#include "base/async/combinators.h"
#include "base/crypto/secure_bytes.h"
#include "base/json/json.h"
#include "base/rx/batch.h"
#include "base/sys/clock.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/login/login_identifier.h"
#include "ulvi_common/security/karvo_secure_storage.h"
#include "ulvi_common/utils/local_iso_time.h"
#include "ulvi_common/utils/logger.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace ulvi {
namespace {

using base::async::Task;
using base::json::Json;

constexpr auto kRecentLoginsLifetime = std::chrono::seconds(30);

std::string key(std::string_view prefix, std::string_view id) { return std::string(prefix) + std::string(id); }

void logFailure(std::string_view text, const std::exception_ptr& error) { logger().userError(text, LogError(error)); }

std::string describe(const std::exception_ptr& error) { return base::async::describeError(error); }

const char* yesNo(bool b) { return b ? "true" : "false"; }

// Values of a stored JSON object as texts: texts unchanged, booleans "true"/"false", the rest in JSON form.
LoginHistoryStore::Credentials textsOf(const Json& object) {
  LoginHistoryStore::Credentials out;
  for (const auto& [k, v] : object.items()) {
    if (v.is_string()) {
      out[k] = v.get<std::string>();
    } else if (v.is_boolean()) {
      out[k] = yesNo(v.get<bool>());
    } else {
      out[k] = base::json::dumpJson(v);
    }
  }
  return out;
}

std::vector<int> parsePattern(const std::string& text) {
  std::vector<int> points;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = std::min(text.find('-', start), text.size());
    int point = 0;
    const char* first = text.data() + start;
    const char* last = text.data() + end;
    auto [ptr, ec] = std::from_chars(first, last, point);
    if (ec != std::errc() || ptr != last || first == last) throw std::runtime_error("stored pattern is not readable");
    points.push_back(point);
    if (end == text.size()) break;
    start = end + 1;
  }
  return points;
}

std::string listText(const std::vector<UserLoginRecord>& records) {
  std::string out = "[";
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (i > 0) out += "; ";
    out += "{" + records[i].toString() + "}";
  }
  return out + "]";
}

}  // namespace

LoginHistoryStore::LoginHistoryStore(KarvoSecureStorage& storage, Options options, base::async::Scheduler& scheduler)
    : storage_(storage),
      options_(options),
      scheduler_(&scheduler),
      sortedLoginHistory_(
          [this] {
            std::vector<UserLoginRecord> sorted = loginHistory_.toVector();
            std::stable_sort(sorted.begin(), sorted.end(), [](const UserLoginRecord& a, const UserLoginRecord& b) {
              if (a.lastLogin.micros != b.lastLogin.micros) return a.lastLogin.micros > b.lastLogin.micros;
              return a.createdAt.micros > b.createdAt.micros;
            });
            return sorted;
          },
          "_LoginHistoryStore.sortedLoginHistory") {}

ulvi::wire::DateTime LoginHistoryStore::now() {
  // The records keep local wall-clock time, written without a zone.
  const auto local = ulvi::wire::parseDateTime(formatLocalIso8601(base::sys::Clock::current().now()));
  return local.value_or(ulvi::wire::DateTime{0, false});
}

// ---- loading ----

Task<void> LoginHistoryStore::initialize() {
  if (initialized_) co_return;
  if (initializing_) {
    auto pending = *initializing_;
    co_await pending.future();
    co_return;
  }
  base::async::Completer<void> mine;
  initializing_ = mine;
  co_await load();
  initialized_ = true;
  initializing_.reset();
  mine.complete();
}

Task<void> LoginHistoryStore::load() {
  std::exception_ptr error;
  try {
    auto stored = co_await storage_.read(std::string(kLoginHistoryKey));
    if (stored) {
      const Json decoded = base::json::parseJsonLenient(*stored);
      if (!decoded.is_array()) throw std::runtime_error("stored login history is not a list");
      std::vector<UserLoginRecord> records;
      records.reserve(decoded.size());
      for (const auto& element : decoded) {
        // One damaged record costs that person only, not the whole list.
        try {
          records.push_back(UserLoginRecord::fromJson(element));
        } catch (const std::exception& e) {
          logger().userError("Skipping a login history record that does not decode", LogError(e));
        }
      }
      base::rx::action("_LoginHistoryStore.initialize", [&] { loginHistory_.replaceAll(std::move(records)); });
      recentLoginsCache_.reset();
    }
  } catch (...) {
    error = std::current_exception();
  }
  if (error) logFailure("Error loading login history", error);
}

// ---- the list ----

std::ptrdiff_t LoginHistoryStore::indexOf(std::string_view username) const {
  const auto& items = loginHistory_.peek();
  auto it = std::find_if(items.begin(), items.end(), [&](const UserLoginRecord& r) { return r.username == username; });
  return it == items.end() ? -1 : it - items.begin();
}

void LoginHistoryStore::trimToMaxSize() {
  // The first record is the earliest created, whatever its last login.
  while (loginHistory_.peek().size() > kMaxHistorySize) {
    smartPrint("LoginHistoryStore: Removing oldest record (max size: " + std::to_string(kMaxHistorySize) + ")");
    loginHistory_.removeAt(0);
  }
}

void LoginHistoryStore::changed() {
  recentLoginsCache_.reset();
  // A listener may add or remove listeners.
  const auto listeners = listeners_;
  for (const auto& [id, listener] : listeners) {
    try {
      listener();
    } catch (...) {
      smartPrint("LoginHistoryStore: A listener failed: " + describe(std::current_exception()));
    }
  }
}

LoginHistoryStore::ListenerId LoginHistoryStore::addListener(std::function<void()> listener) {
  const ListenerId id = nextListenerId_++;
  listeners_.emplace(id, std::move(listener));
  return id;
}

void LoginHistoryStore::removeListener(ListenerId id) { listeners_.erase(id); }

Task<void> LoginHistoryStore::waitForPendingSaves() {
  // Several may wait on the same save; whoever resumes first takes the lock, so check again.
  while (saveLock_) {
    auto pending = *saveLock_;
    co_await pending.future();
  }
}

Task<void> LoginHistoryStore::saveLoginHistory() {
  co_await waitForPendingSaves();
  base::async::Completer<void> mine;
  saveLock_ = mine;
  std::exception_ptr error;
  try {
    // The list as it is now, after every earlier save: the last write holds the latest list.
    Json array = Json::array();
    for (const auto& record : loginHistory_.peek()) array.push_back(record.toJson());
    co_await storage_.write(std::string(kLoginHistoryKey), base::json::dumpJson(array));
  } catch (...) {
    error = std::current_exception();
  }
  saveLock_.reset();
  mine.complete();
  if (error) logFailure("Error saving login history", error);
}

Task<void> LoginHistoryStore::recordLogin(User user, LoginFlags flags) {
  std::exception_ptr error;
  try {
    if (!initialized_) {
      smartPrint("LoginHistoryStore: Auto-initializing before recordLogin");
      co_await initialize();
    }
    const std::string username = identifierOf(user);
    if (!user.organizationLabel()) throw std::runtime_error("the user has no organization label");
    const std::string label = *user.organizationLabel();
    smartPrint("LoginHistoryStore: Recording login for " + username + "@" + label +
               " (hasPassword: " + yesNo(flags.hasPassword) + ", hasBiometrics: " + yesNo(flags.hasBiometrics) +
               ", hasPattern: " + yesNo(flags.hasPattern) + ", hasPin: " + yesNo(flags.hasPin) +
               ", hasBadge: " + yesNo(flags.hasBadge) + ")");
    base::rx::action("_LoginHistoryStore.recordLogin", [&] {
      const auto at = now();
      const auto index = indexOf(username);
      if (index < 0) {
        loginHistory_.push_back(UserLoginRecord{username, label, at, at, flags.hasPassword, flags.hasBiometrics,
                                                flags.hasPattern, flags.hasPin, flags.hasBadge});
        smartPrint("LoginHistoryStore: Creating new record for username " + username);
        trimToMaxSize();
      } else {
        const auto& old = loginHistory_.peek()[static_cast<std::size_t>(index)];
        smartPrint("LoginHistoryStore: Updating existing record at index " + std::to_string(index) + " for username " +
                   username);
        // A login only ever switches a way of logging in on.
        UserLoginRecord merged{username,
                               label,
                               at,
                               old.createdAt,
                               flags.hasPassword || old.hasPassword,
                               flags.hasBiometrics || old.hasBiometrics,
                               flags.hasPattern || old.hasPattern,
                               flags.hasPin || old.hasPin,
                               flags.hasBadge || old.hasBadge};
        loginHistory_.set(static_cast<std::size_t>(index), std::move(merged));
        smartPrint("LoginHistoryStore: Updated existing record with merged data");
      }
      smartPrint("LoginHistoryStore: Current history size: " + std::to_string(loginHistory_.peek().size()));
      recentLoginsCache_.reset();
    });
    co_await saveLoginHistory();
    changed();
  } catch (...) {
    error = std::current_exception();
  }
  if (error) {
    smartPrint("LoginHistoryStore: Error recording login: " + describe(error));
    logFailure("Error recording login", error);
  }
}

Task<void> LoginHistoryStore::updateStatus(std::string_view operation, std::string identifier,
                                           std::string organizationLabel, StatusChange change) {
  // Only static names are passed, so the view outlives the suspensions.
  const std::string actionName = "_LoginHistoryStore." + std::string(operation);
  // A change made before the stored list is loaded would overwrite it with this one record.
  if (!initialized_) co_await initialize();
  base::rx::action(actionName, [&] {
    const auto index = indexOf(identifier);
    if (index < 0) {
      smartPrint("LoginHistoryStore: Creating new record for " + identifier + " with pattern/pin/badge status");
      const auto at = now();
      loginHistory_.push_back(UserLoginRecord{identifier, organizationLabel, at, at, change.hasPassword.value_or(false),
                                              false, change.hasPattern.value_or(false), change.hasPin.value_or(false),
                                              change.hasBadge.value_or(false)});
      trimToMaxSize();
    } else {
      UserLoginRecord updated = loginHistory_.peek()[static_cast<std::size_t>(index)];
      updated.organizationLabel = organizationLabel;
      if (change.hasPassword) updated.hasPassword = *change.hasPassword;
      if (change.hasPattern) updated.hasPattern = *change.hasPattern;
      if (change.hasPin) updated.hasPin = *change.hasPin;
      if (change.hasBadge) updated.hasBadge = *change.hasBadge;
      loginHistory_.set(static_cast<std::size_t>(index), std::move(updated));
    }
    recentLoginsCache_.reset();
  });
  co_await saveLoginHistory();
  changed();
}

// ---- credentials ----

Task<std::string> LoginHistoryStore::encryptOnWorker(std::string password, std::string pin) {
  const std::uint32_t iterations = options_.credentialIterations;
  auto job = [password = std::move(password), pin = std::move(pin), iterations] {
    return DesktopCredentialEncryption::encryptPasswordWithPin(password, pin, iterations);
  };
  std::string encrypted = co_await base::async::runInBackground(std::move(job), *scheduler_);
  co_return encrypted;
}

Task<std::string> LoginHistoryStore::decryptOnWorker(std::string encrypted, std::string pin) {
  auto job = [encrypted = std::move(encrypted), pin = std::move(pin)] {
    return DesktopCredentialEncryption::decryptPasswordWithPin(encrypted, pin);
  };
  std::string password = co_await base::async::runInBackground(std::move(job), *scheduler_);
  co_return password;
}

Task<void> LoginHistoryStore::writeCredentialRecord(std::string storageKey, std::string username, std::string encrypted,
                                                    std::string organizationLabel) {
  Json record = Json::object();
  record["username"] = username;
  record["encryptedPassword"] = encrypted;
  record["organizationLabel"] = organizationLabel;
  record["encrypted"] = true;
  co_await storage_.write(std::move(storageKey), base::json::dumpJson(record));
}

std::string LoginHistoryStore::identifierOf(const User& user) {
  auto id = loginIdentifier(user);
  if (!id) throw std::runtime_error("the user has neither an e-mail address nor a user name");
  return *id;
}

Task<void> LoginHistoryStore::saveCredentials(User user, std::string password, std::string organizationLabel) {
  (void)password;  // never stored: a password login only marks that the user has one
  std::exception_ptr error;
  try {
    const std::string username = identifierOf(user);
    smartPrint("Desktop: Credentials not stored in plain text");
    StatusChange change;
    change.hasPassword = true;
    co_await updateStatus("saveCredentials", username, organizationLabel, change);
  } catch (...) {
    error = std::current_exception();
  }
  if (error) logFailure("Error saving credentials", error);
}

Task<bool> LoginHistoryStore::saveEncryptedPassword(User user, std::string password, std::string pin,
                                                    std::string organizationLabel) {
  std::exception_ptr error;
  try {
    const std::string username = identifierOf(user);
    std::string encrypted = co_await encryptOnWorker(std::move(password), std::move(pin));
    const std::string storageKey = key(kCredentialsPrefix, username);
    co_await writeCredentialRecord(storageKey, username, std::move(encrypted), organizationLabel);
    smartPrint("Desktop: Password encrypted and stored successfully");
    const auto readBack = co_await storage_.read(storageKey);
    smartPrint(std::string("Desktop: Immediate read test - Success: ") + yesNo(readBack.has_value()));
    StatusChange change;
    change.hasPassword = true;
    change.hasPin = true;
    co_await updateStatus("saveEncryptedPassword", username, organizationLabel, change);
    // A new PIN starts with a clean count.
    co_await storage_.deleteKey(key(kPinAttemptsPrefix, username));
  } catch (...) {
    error = std::current_exception();
  }
  if (error) logFailure("Error saving encrypted password", error);
  co_return !error;
}

Task<void> LoginHistoryStore::saveEncryptedPasswordWithPattern(User user, std::string password,
                                                               std::vector<int> pattern,
                                                               std::string organizationLabel) {
  std::exception_ptr error;
  try {
    const std::string username = identifierOf(user);
    std::string encrypted =
        co_await encryptOnWorker(std::move(password), DesktopCredentialEncryption::patternToPin(pattern));
    co_await writeCredentialRecord(key(kCredentialsPrefix, username), username, std::move(encrypted),
                                   organizationLabel);
    smartPrint("Desktop: Password encrypted with pattern and stored successfully");
    StatusChange change;
    change.hasPassword = true;
    change.hasPattern = true;
    co_await updateStatus("saveEncryptedPasswordWithPattern", username, organizationLabel, change);
  } catch (...) {
    error = std::current_exception();
  }
  if (error) logFailure("Error saving encrypted password with pattern", error);
}

Task<void> LoginHistoryStore::savePatternData(User user, std::string organizationLabel) {
  std::exception_ptr error;
  try {
    const std::string username = identifierOf(user);
    smartPrint("Desktop: Pattern not stored, will be used for password encryption");
    StatusChange change;
    change.hasPattern = true;
    co_await updateStatus("savePatternData", username, organizationLabel, change);
  } catch (...) {
    error = std::current_exception();
  }
  if (error) logFailure("Error saving pattern data", error);
}

Task<bool> LoginHistoryStore::saveBadgeForUser(User user, std::string badgeUid, std::string password,
                                               std::string organizationLabel) {
  std::exception_ptr error;
  try {
    const std::string username = identifierOf(user);
    // A digest of a short UID without salt is as good as the UID: earlier versions wrote one, none is kept.
    co_await storage_.deleteKey(key(kBadgePrefix, username));
    std::string encrypted = co_await encryptOnWorker(std::move(password), std::move(badgeUid));
    co_await writeCredentialRecord(key(kBadgeCredentialsPrefix, username), username, std::move(encrypted),
                                   organizationLabel);
    smartPrint("LoginHistoryStore: Badge saved for " + username);
    StatusChange change;
    change.hasPassword = true;
    change.hasBadge = true;
    co_await updateStatus("saveBadgeForUser", username, organizationLabel, change);
  } catch (...) {
    error = std::current_exception();
  }
  if (error) logFailure("Error saving badge for user", error);
  co_return !error;
}

Task<std::optional<std::string>> LoginHistoryStore::getStoredPin(std::string username, std::string organizationLabel) {
  std::exception_ptr error;
  try {
    const std::string storageKey = key(kPinPrefix, username);
    smartPrint("LoginHistoryStore: Reading PIN for " + username + "@" + organizationLabel + " with key: " + storageKey);
    auto pin = co_await storage_.read(storageKey);
    if (!pin) {
      smartPrint("LoginHistoryStore: No PIN found");
      co_return std::nullopt;
    }
    smartPrint("LoginHistoryStore: PIN found");
    co_return pin;
  } catch (...) {
    error = std::current_exception();
  }
  smartPrint("LoginHistoryStore: Error reading PIN: " + describe(error));
  logFailure("Error retrieving pin", error);
  co_return std::nullopt;
}

Task<std::optional<std::vector<int>>> LoginHistoryStore::getStoredPattern(std::string username) {
  std::exception_ptr error;
  try {
    auto stored = co_await storage_.read(key(kPatternPrefix, username));
    if (!stored) co_return std::nullopt;
    co_return parsePattern(*stored);
  } catch (...) {
    error = std::current_exception();
  }
  logFailure("Error retrieving pattern", error);
  co_return std::nullopt;
}

Task<std::optional<LoginHistoryStore::Credentials>> LoginHistoryStore::getStoredCredentials(std::string username) {
  std::exception_ptr error;
  try {
    auto stored = co_await storage_.read(key(kCredentialsPrefix, username));
    if (!stored) co_return std::nullopt;
    const Json decoded = base::json::parseJsonLenient(*stored);
    if (!decoded.is_object()) {
      // The type only: the record holds the encrypted password.
      logger().userError(std::string("Invalid credentials format: expected Map, got ") + decoded.type_name());
      co_return std::nullopt;
    }
    co_return textsOf(decoded);
  } catch (...) {
    error = std::current_exception();
  }
  logFailure("Error retrieving credentials", error);
  co_return std::nullopt;
}

Task<std::optional<LoginHistoryStore::Credentials>> LoginHistoryStore::getStoredCredentialsByUsername(
    std::string username) {
  std::exception_ptr error;
  try {
    smartPrint("getStoredCredentialsByUsername: Looking for username: " + username);
    auto credentials = co_await getStoredCredentials(username);
    if (credentials) co_return credentials;
    auto badge = co_await storage_.read(key(kBadgeCredentialsPrefix, username));
    if (badge) {
      const Json decoded = base::json::parseJsonLenient(*badge);
      if (decoded.is_object()) {
        smartPrint("getStoredCredentialsByUsername: Badge credentials found for " + username);
        Credentials out = textsOf(decoded);
        out["isBadge"] = "true";
        co_return out;
      }
    }
    smartPrint("getStoredCredentialsByUsername: No credentials found for " + username);
    co_return std::nullopt;
  } catch (...) {
    error = std::current_exception();
  }
  logFailure("Error retrieving credentials by username", error);
  co_return std::nullopt;
}

// The password of the user's PIN-or-pattern credential record, decrypted with `pin` (a pattern as its PIN
// text); absent when the record is missing or not encrypted. Failures are logged with `failureLine`.
Task<std::optional<std::string>> LoginHistoryStore::decryptStoredPassword(std::string username, std::string pin,
                                                                          std::string successLine,
                                                                          std::string failureLine) {
  std::exception_ptr error;
  try {
    auto credentials = co_await getStoredCredentials(username);
    if (!credentials) co_return std::nullopt;
    auto encrypted = credentials->find("encrypted");
    if (encrypted == credentials->end() || encrypted->second != "true") co_return std::nullopt;
    auto text = credentials->find("encryptedPassword");
    if (text == credentials->end()) throw std::runtime_error("the credential record holds no encrypted password");
    std::string password = co_await decryptOnWorker(text->second, std::move(pin));
    // Authentic but damaged text cannot be a password that was typed: treat it as not decrypting.
    if (base::json::toValidUtf8(password) != password) {
      base::crypto::detail::cleanse(password.data(), password.size());
      throw std::runtime_error("the decrypted password is not valid UTF-8");
    }
    smartPrint(successLine);
    co_return password;
  } catch (...) {
    error = std::current_exception();
  }
  logFailure(failureLine, error);
  co_return std::nullopt;
}

Task<std::optional<std::string>> LoginHistoryStore::getDecryptedPassword(std::string username, std::string pin) {
  auto password = co_await decryptStoredPassword(
      std::move(username), std::move(pin), "Desktop: Password decrypted successfully", "Error decrypting password");
  co_return password;
}

Task<std::optional<std::string>> LoginHistoryStore::getDecryptedPasswordWithPattern(std::string username,
                                                                                    std::vector<int> pattern) {
  auto password = co_await decryptStoredPassword(
      std::move(username), DesktopCredentialEncryption::patternToPin(pattern),
      "Desktop: Password decrypted with pattern successfully", "Error decrypting password with pattern");
  co_return password;
}

Task<std::optional<std::string>> LoginHistoryStore::getDecryptedPasswordWithBadge(std::string username,
                                                                                  std::string badgeUid) {
  std::exception_ptr error;
  try {
    auto stored = co_await storage_.read(key(kBadgeCredentialsPrefix, username));
    if (!stored) {
      smartPrint("LoginHistoryStore: No badge credentials found for " + username);
      co_return std::nullopt;
    }
    const Json decoded = base::json::parseJsonLenient(*stored);
    if (!decoded.is_object()) throw std::runtime_error("the badge credential record is not an object");
    auto encrypted = decoded.find("encrypted");
    if (encrypted == decoded.end() || *encrypted != Json(true)) co_return std::nullopt;
    auto text = decoded.find("encryptedPassword");
    if (text == decoded.end() || !text->is_string()) {
      throw std::runtime_error("the badge credential record holds no encrypted password");
    }
    std::string password = co_await decryptOnWorker(text->get<std::string>(), std::move(badgeUid));
    smartPrint("LoginHistoryStore: Password decrypted with badge successfully for " + username);
    co_return password;
  } catch (...) {
    error = std::current_exception();
  }
  logFailure("Error decrypting password with badge", error);
  co_return std::nullopt;
}

Task<std::optional<std::string>> LoginHistoryStore::findUserByBadgeUid(std::string badgeUid) {
  std::exception_ptr error;
  try {
    if (!initialized_) co_await initialize();
    // A copy: the list may change while the keys are read.
    const std::vector<UserLoginRecord> records = loginHistory_.peek();
    std::vector<std::pair<std::string, std::string>> candidates;  // username, encrypted password
    for (const auto& record : records) {
      if (!record.hasBadge || candidates.size() == kMaxHistorySize) continue;
      auto stored = co_await storage_.read(key(kBadgeCredentialsPrefix, record.username));
      if (!stored) continue;
      const auto decoded = base::json::tryParseJsonLenient(*stored);
      if (!decoded || !decoded->is_object()) continue;
      const auto encrypted = decoded->find("encryptedPassword");
      const auto flag = decoded->find("encrypted");
      if (encrypted == decoded->end() || !encrypted->is_string() || flag == decoded->end() || *flag != true) continue;
      candidates.emplace_back(record.username, encrypted->get<std::string>());
    }
    // Each attempt is a full key derivation: all of them run in one worker job, off the loop.
    auto job = [candidates, badgeUid = std::move(badgeUid)]() -> std::optional<std::size_t> {
      for (std::size_t i = 0; i < candidates.size(); ++i) {
        try {
          (void)DesktopCredentialEncryption::decryptPasswordWithPin(candidates[i].second, badgeUid);
          return i;
        } catch (const std::exception&) {
          // Another person's badge: the cipher's authentication fails.
        }
      }
      return std::nullopt;
    };
    const std::optional<std::size_t> found = co_await base::async::runInBackground(std::move(job), *scheduler_);
    if (found) {
      smartPrint("LoginHistoryStore: Found user " + candidates[*found].first + " for badge");
      co_return candidates[*found].first;
    }
    smartPrint("LoginHistoryStore: No user found for badge");
    co_return std::nullopt;
  } catch (...) {
    error = std::current_exception();
  }
  logFailure("Error finding user by badge", error);
  co_return std::nullopt;
}

Task<std::optional<std::string>> LoginHistoryStore::getOrganizationForBadgeUser(std::string username) {
  std::exception_ptr error;
  try {
    const auto index = indexOf(username);
    if (index < 0) co_return std::nullopt;
    co_return loginHistory_.peek()[static_cast<std::size_t>(index)].organizationLabel;
  } catch (...) {
    error = std::current_exception();
  }
  logFailure("Error finding user by username", error);
  co_return std::nullopt;
}

// ---- organization memory ----

Task<void> LoginHistoryStore::saveUserOrganization(std::string email, std::string organizationLabel) {
  std::exception_ptr error;
  try {
    smartPrint("LoginHistoryStore: Saving organization for " + email + ": " + organizationLabel);
    co_await storage_.write(key(kOrganizationPrefix, email), organizationLabel);
    smartPrint("LoginHistoryStore: Organization saved successfully");
  } catch (...) {
    error = std::current_exception();
  }
  if (error) {
    smartPrint("LoginHistoryStore: Error saving user organization: " + describe(error));
    logFailure("Error saving user organization", error);
  }
}

Task<std::optional<std::string>> LoginHistoryStore::getUserOrganization(std::string email) {
  std::exception_ptr error;
  try {
    smartPrint("LoginHistoryStore: Reading organization for " + email);
    auto label = co_await storage_.read(key(kOrganizationPrefix, email));
    if (!label) {
      smartPrint("LoginHistoryStore: No organization found for user");
    } else {
      smartPrint("LoginHistoryStore: Organization found: " + *label);
    }
    co_return label;
  } catch (...) {
    error = std::current_exception();
  }
  smartPrint("LoginHistoryStore: Error reading user organization: " + describe(error));
  logFailure("Error retrieving user organization", error);
  co_return std::nullopt;
}

// ---- recent logins and forgetting ----

Task<std::vector<UserLoginRecord>> LoginHistoryStore::getRecentLogins() {
  std::exception_ptr error;
  try {
    if (!initialized_) co_await initialize();
    const auto at = scheduler_->now();
    if (recentLoginsCache_ && at - recentLoginsCache_->second < kRecentLoginsLifetime) {
      co_return recentLoginsCache_->first;
    }
    std::vector<UserLoginRecord> recent;
    const auto sorted = base::rx::untracked([&] { return sortedLoginHistory_.get(); });
    if (!sorted.empty()) recent.push_back(sorted.front());
    recentLoginsCache_.emplace(recent, at);
    co_return recent;
  } catch (...) {
    error = std::current_exception();
  }
  logFailure("Error retrieving recent logins", error);
  co_return std::vector<UserLoginRecord>{};
}

Task<void> LoginHistoryStore::deleteUserKeys(std::string username) {
  co_await storage_.deleteKey(key(kCredentialsPrefix, username));
  co_await storage_.deleteKey(key(kPatternPrefix, username));
  co_await storage_.deleteKey(key(kPinPrefix, username));
  co_await storage_.deleteKey(key(kBadgePrefix, username));
  co_await storage_.deleteKey(key(kBadgeCredentialsPrefix, username));
  co_await storage_.deleteKey(key(kPinAttemptsPrefix, username));
}

Task<bool> LoginHistoryStore::clearUserData(std::string username) {
  std::exception_ptr error;
  try {
    if (!initialized_) co_await initialize();
    co_await deleteUserKeys(username);
    base::rx::action("_LoginHistoryStore.clearUserData", [&] {
      loginHistory_.removeWhere([&](const UserLoginRecord& r) { return r.username == username; });
      recentLoginsCache_.reset();
    });
    co_await saveLoginHistory();
    changed();
  } catch (...) {
    error = std::current_exception();
  }
  if (error) logFailure("Error clearing user data", error);
  co_return !error;
}

Task<bool> LoginHistoryStore::removePinCredentials(std::string username) {
  std::exception_ptr error;
  try {
    if (!initialized_) co_await initialize();
    co_await storage_.deleteKey(key(kCredentialsPrefix, username));
    co_await storage_.deleteKey(key(kPinPrefix, username));
    co_await storage_.deleteKey(key(kPinAttemptsPrefix, username));
    if (indexOf(username) >= 0) {
      const auto index = static_cast<std::size_t>(indexOf(username));
      StatusChange change;
      change.hasPin = false;
      change.hasPattern = false;
      co_await updateStatus("removePinCredentials", username, loginHistory_.peek()[index].organizationLabel, change);
    }
  } catch (...) {
    error = std::current_exception();
  }
  if (error) logFailure("Error removing PIN credentials", error);
  co_return !error;
}

Task<bool> LoginHistoryStore::clearAllHistory() {
  std::exception_ptr error;
  try {
    const std::vector<UserLoginRecord> records = loginHistory_.peek();
    for (const auto& record : records) co_await deleteUserKeys(record.username);
    base::rx::action("_LoginHistoryStore.clearAllHistory", [&] {
      loginHistory_.clear();
      recentLoginsCache_.reset();
    });
    // Under the save lock: a save still running would write the old list back after the delete.
    co_await waitForPendingSaves();
    base::async::Completer<void> mine;
    saveLock_ = mine;
    std::exception_ptr deleteError;
    try {
      co_await storage_.deleteKey(std::string(kLoginHistoryKey));
    } catch (...) {
      deleteError = std::current_exception();
    }
    saveLock_.reset();
    mine.complete();
    if (deleteError) std::rethrow_exception(deleteError);
    changed();
  } catch (...) {
    error = std::current_exception();
  }
  if (error) logFailure("Error clearing login history", error);
  co_return !error;
}

std::string LoginHistoryStore::toString() const {
  return base::rx::untracked([&] {
    return "loginHistory: " + listText(loginHistory_.peek()) +
           ",\nmaxHistorySize: " + std::to_string(maxHistorySize_.peek()) +
           ",\nsortedLoginHistory: " + listText(sortedLoginHistory_.get());
  });
}

}  // namespace ulvi
