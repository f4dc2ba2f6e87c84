/*
 * Reads a user out of a JSON object with strict type tests and keeps the user's password in
 * encrypted form. The small readers at the top turn a missing or null key into an absent value and
 * throw ReadError on a wrong type; both factories are built from them. setPassword and getPassword
 * are coroutines that pass the encrypted text between the object, the secret store and the
 * password manager, and report failures as a runtime_error with a fixed prefix. The storage key is
 * made from oid_, so without an oid the encrypted text lives in the object alone.
 */
#include "ulvi_common/domain/entity/user/user.h"

#include <stdexcept>

#include "base/json/json.h"
#include "ulvi_common/data/network/wire/read_error.h"
#include "ulvi_common/security/karvo_secure_storage.h"
#include "ulvi_common/security/password_manager.h"

namespace ulvi {

namespace {

using base::json::Json;

[[noreturn]] void wrongType(const char* key, const char* expected) {
  throw ulvi::wire::ReadError("User", key, std::string("expected ") + expected);
}

// The returned pointer refers into `data`, so it is good only while `data` lives unchanged.
const Json* present(const Json& data, const char* key) {
  auto it = data.find(key);
  if (it == data.end() || it->is_null()) return nullptr;
  return &*it;
}

std::optional<std::string> text(const Json& data, const char* key) {
  const Json* v = present(data, key);
  if (!v) return std::nullopt;
  if (!v->is_string()) wrongType(key, "a text");
  return v->get<std::string>();
}

std::optional<bool> flag(const Json& data, const char* key) {
  const Json* v = present(data, key);
  if (!v) return std::nullopt;
  if (!v->is_boolean()) wrongType(key, "a flag");
  return v->get<bool>();
}

// Integers as they come: a number with a fraction or an exponent is parsed as a real and refused.
std::optional<std::int64_t> integer(const Json& data, const char* key) {
  const Json* v = present(data, key);
  if (!v) return std::nullopt;
  if (!v->is_number_integer()) wrongType(key, "an integer");
  return v->get<std::int64_t>();
}

// Fails in two ways under the same key: a value that is no text throws inside text(), and a text
// that cannot be parsed throws here.
std::optional<ulvi::wire::DateTime> dateTime(const Json& data, const char* key) {
  auto t = text(data, key);
  if (!t) return std::nullopt;
  auto parsed = ulvi::wire::parseDateTime(*t);
  if (!parsed) wrongType(key, "an ISO-8601 date-time");
  return parsed;
}

void requireObject(const Json& data) {
  // The key is empty because the fault lies in the whole value, not in one of its fields.
  if (!data.is_object()) throw ulvi::wire::ReadError("User", "", "expected an object");
}

}  // namespace

User::User() : User(KarvoSecureStorage::instance(), PasswordManager::instance()) {}

// Kept as pointers, not references, so that the defaulted assignments work; a copied user shares
// the store and the password manager of its source.
User::User(KeyValueSecretStore& storage, PasswordManager& passwords) : storage_(&storage), passwords_(&passwords) {}

User::User(const User&) = default;
User::User(User&&) noexcept = default;
User& User::operator=(const User&) = default;
User& User::operator=(User&&) noexcept = default;
User::~User() = default;

User User::fromJson(const Json& data) {
  return fromJson(data, KarvoSecureStorage::instance(), PasswordManager::instance());
}

User User::fromJson(const Json& data, KeyValueSecretStore& storage, PasswordManager& passwords) {
  requireObject(data);
  User u(storage, passwords);
  u.oid_ = text(data, "oid");
  u.jwt_ = text(data, "jwt");
  u.version_ = integer(data, "version");
  u.username_ = text(data, "username");
  u.email_ = text(data, "email");
  // The result is dropped and the call remains for its type test: a "phone" of 5 refuses the whole
  // answer though no field keeps it. The bare flag() calls below do the same.
  text(data, "phone");
  flag(data, "isCall");
  u.isNotificationUser_ = flag(data, "isNotificationUser");
  u.firstName_ = text(data, "firstName");
  u.lastName_ = text(data, "lastName");
  u.role_ = integer(data, "role");
  flag(data, "needNewPassword");
  u.organizationLabel_ = text(data, "organizationLabel");
  u.lastActionAt_ = dateTime(data, "lastActionAt");
  flag(data, "deleted");
  u.createdAt_ = dateTime(data, "createdAt");
  flag(data, "twofaenabled");
  // A missing list leaves the field absent, while [] gives a present but empty list, so a caller
  // can tell the two apart.
  if (const Json* rights = present(data, "rights")) {
    if (!rights->is_array()) wrongType("rights", "a list of texts");
    std::vector<std::string> list;
    for (const auto& r : *rights) {
      // Elements are tested directly, not through present(), so a null inside the list is refused
      // rather than skipped.
      if (!r.is_string()) wrongType("rights", "a list of texts");
      list.push_back(r.get<std::string>());
    }
    u.rights_ = std::move(list);
  }
  if (const Json* extra = present(data, "extraOrganization")) {
    if (!extra->is_array()) wrongType("extraOrganization", "a list of objects");
    std::vector<RoleInOrg> list;
    for (const auto& e : *extra) {
      if (!e.is_object()) wrongType("extraOrganization", "a list of objects");
      // Within an entry the absent rule holds again: {"role": 2} gives an entry with role 2 and no
      // label.
      list.push_back(RoleInOrg{.organizationLabel = text(e, "organizationLabel"), .role = integer(e, "role")});
    }
    u.extraOrganization_ = std::move(list);
  }
  return u;
}

User User::createUserFromData(const Json& data) {
  requireObject(data);
  User u;
  u.jwt_ = text(data, "jwt");
  u.oid_ = text(data, "oid");
  u.username_ = text(data, "username");
  u.organizationLabel_ = text(data, "organizationLabel");
  u.firstName_ = text(data, "firstName");
  u.lastName_ = text(data, "lastName");
  u.role_ = integer(data, "role");
  flag(data, "needNewPassword");
  return u;
}

// Taken by value so that the coroutine owns the text across its suspensions, whatever the caller
// does with its own.
base::async::Task<void> User::setPassword(std::string password) {
  std::string cause;
  try {
    if (!co_await passwords_->isEncryptionReady()) throw std::runtime_error("Encryption not initialized");
    if (oid_) {
      // A kiosk logs in with the same password at every start: what is stored for it is kept, not sealed again
      // under a fresh nonce, since each write rewrites and flushes the whole store file.
      if (auto kept = co_await storedEncryptionOf(password)) {
        encryptedPassword_ = std::move(kept);
        co_return;
      }
    }
    // The last use of the password, hence the move; the comparison with the stored text above
    // needs it whole.
    encryptedPassword_ = co_await passwords_->encryptPassword(std::move(password));
    if (oid_) co_await storage_->write(storageKey(), *encryptedPassword_);
    co_return;
  } catch (const std::exception& e) {
    cause = e.what();
  }
  throw std::runtime_error("Failed to save password: " + cause);
}

// The reference is good because setPassword awaits this call while its own copy is alive. A failed
// read or decryption counts as "nothing usable stored" and does not reach the caller.
base::async::Task<std::optional<std::string>> User::storedEncryptionOf(const std::string& password) {
  try {
    auto stored = co_await storage_->read(storageKey());
    if (stored && PasswordManager::isValidEncryptedString(*stored) &&
        co_await passwords_->decryptPassword(*stored) == password)
      co_return stored;
  } catch (const std::exception&) {
    // unreadable or sealed under another key: written anew
  }
  co_return std::nullopt;
}

base::async::Task<std::optional<std::string>> User::getPassword() {
  std::string cause;
  try {
    // Memory goes first; a held text that is not a valid encrypted string falls through to
    // storage. The decryption is awaited inside the try, so its failure gets the prefix too.
    if (encryptedPassword_ && PasswordManager::isValidEncryptedString(*encryptedPassword_))
      co_return co_await passwords_->decryptPassword(*encryptedPassword_);
    if (oid_) {
      auto stored = co_await storage_->read(storageKey());
      if (stored && PasswordManager::isValidEncryptedString(*stored)) {
        // Remembered so that the next call finds it in memory and need not read storage.
        encryptedPassword_ = *stored;
        co_return co_await passwords_->decryptPassword(*stored);
      }
    }
    co_return std::nullopt;
  } catch (const std::exception& e) {
    cause = e.what();
  }
  throw std::runtime_error("Failed to retrieve password: " + cause);
}

}  // namespace ulvi
