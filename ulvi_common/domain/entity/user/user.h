#pragma once

// The logged-in person of a session (password, PIN, pattern or badge login, kiosk account, whoami,
// impersonation), built from the `data` object of a server's authentication answer. A plain record;
// the session keeps one per server base URL. The password is held only in encrypted form, in the entity
// and in the secure storage under "user_password_<oid>".

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/json/json_fwd.h"
#include "ulvi_common/data/network/wire/date_time.h"

namespace ulvi {

class KeyValueSecretStore;
class PasswordManager;

struct RoleInOrg {
  std::optional<std::string> organizationLabel;
  std::optional<std::int64_t> role;
};

class User {
 public:
  // Bound to the application's secure storage and password manager.
  User();
  // Bound to the given ones (they must outlive the user).
  User(KeyValueSecretStore& storage, PasswordManager& passwords);
  // Out of line: inline, every file that copies or drops a user compiled the copy and destruction of each
  // optional member.
  User(const User&);
  User(User&&) noexcept;
  User& operator=(const User&);
  User& operator=(User&&) noexcept;
  ~User();

  // Reads every key of the answer's data object; a missing or null key gives an absent field, a present
  // value of the wrong type throws ulvi::wire::ReadError and nothing is built.
  static User fromJson(const base::json::Json& data);
  static User fromJson(const base::json::Json& data, KeyValueSecretStore& storage, PasswordManager& passwords);
  // The lighter reading of the credential check: jwt, oid, username, organizationLabel, firstName,
  // lastName, role; "needNewPassword" type-tested only.
  static User createUserFromData(const base::json::Json& data);

  const std::optional<std::string>& oid() const { return oid_; }
  const std::optional<std::string>& jwt() const { return jwt_; }
  const std::optional<std::int64_t>& version() const { return version_; }
  const std::optional<std::string>& username() const { return username_; }
  const std::optional<std::string>& email() const { return email_; }
  const std::optional<bool>& isNotificationUser() const { return isNotificationUser_; }
  const std::optional<std::string>& firstName() const { return firstName_; }
  const std::optional<std::string>& lastName() const { return lastName_; }
  const std::optional<std::int64_t>& role() const { return role_; }
  const std::optional<std::string>& organizationLabel() const { return organizationLabel_; }
  const std::optional<ulvi::wire::DateTime>& lastActionAt() const { return lastActionAt_; }
  const std::optional<ulvi::wire::DateTime>& createdAt() const { return createdAt_; }
  const std::optional<std::vector<RoleInOrg>>& extraOrganization() const { return extraOrganization_; }
  const std::optional<std::vector<std::string>>& rights() const { return rights_; }

  // Encrypts and keeps the password (in storage too when the user has an oid). Fails with
  // "Failed to save password: <cause>".
  base::async::Task<void> setPassword(std::string password);
  // The clear password, from memory or else from storage; absent when none is kept or the kept text is not
  // a valid encrypted string. Fails with "Failed to retrieve password: <cause>".
  base::async::Task<std::optional<std::string>> getPassword();

  // Builders for code that makes users without an answer (tests, the session's fakes).
  User& withOid(std::optional<std::string> v) {
    oid_ = std::move(v);
    return *this;
  }
  User& withRole(std::optional<std::int64_t> v) {
    role_ = v;
    return *this;
  }
  User& withOrganizationLabel(std::optional<std::string> v) {
    organizationLabel_ = std::move(v);
    return *this;
  }
  User& withRights(std::optional<std::vector<std::string>> v) {
    rights_ = std::move(v);
    return *this;
  }

 private:
  std::string storageKey() const { return "user_password_" + oid_.value_or(std::string()); }
  // The stored encryption of `password`, when storage holds one that opens to it.
  base::async::Task<std::optional<std::string>> storedEncryptionOf(const std::string& password);

  std::optional<std::string> oid_;
  std::optional<std::string> jwt_;
  std::optional<std::int64_t> version_;
  std::optional<std::string> username_;
  std::optional<std::string> email_;
  std::optional<bool> isNotificationUser_;
  std::optional<std::string> firstName_;
  std::optional<std::string> lastName_;
  std::optional<std::int64_t> role_;
  std::optional<std::string> organizationLabel_;
  std::optional<ulvi::wire::DateTime> lastActionAt_;
  std::optional<ulvi::wire::DateTime> createdAt_;
  std::optional<std::vector<RoleInOrg>> extraOrganization_;
  std::optional<std::vector<std::string>> rights_;
  std::optional<std::string> encryptedPassword_;
  KeyValueSecretStore* storage_;
  PasswordManager* passwords_;
};

}  // namespace ulvi
