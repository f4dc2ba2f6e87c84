/*
 * Builds users from JSON and lets one account table, held by reference, answer both the password
 * check and the session login. A test that edits the table therefore changes what both fakes
 * accept from the next call on, and the table must outlive them. The check returns a user or
 * throws and keeps no user, while the session remembers the accepted user as signed in and logs
 * each attempt.
 */
#pragma once

// A session and a credential check that answer from tables, for the kiosk's personal logins.
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "tests/ulvi_common/domain/store/login/login_history_fixture.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/auth/interfaces/check_credentials_use_case.h"
#include "ulvi_common/presentation/login/smart/store/smart_login_session.h"

namespace tevra::test {

inline std::shared_ptr<ulvi::User> makeUser(const std::string& username, const std::string& label, int role = 2,
                                            std::vector<std::string> extra = {}) {
  base::json::Json data = base::json::Json::object();
  data["username"] = username;
  data["organizationLabel"] = label;
  data["role"] = role;
  // Without extra labels the key is left out of the JSON altogether; with {"x", "care-north"} it
  // holds two objects of one label each.
  if (!extra.empty()) {
    base::json::Json list = base::json::Json::array();
    for (const auto& e : extra) {
      base::json::Json o = base::json::Json::object();
      o["organizationLabel"] = e;
      list.push_back(o);
    }
    data["extraOrganization"] = list;
  }
  return std::make_shared<ulvi::User>(ulvi::User::fromJson(data));
}

// The servers: user name → (password, user).
struct FakeAccounts {
  std::map<std::string, std::pair<std::string, std::shared_ptr<ulvi::User>>> known;
  std::shared_ptr<ulvi::User> find(const std::string& name, const std::string& password) const {
    auto it = known.find(name);
    // An unknown name and a wrong password both give null, so a caller can't tell them apart.
    return it != known.end() && it->second.first == password ? it->second.second : nullptr;
  }
};

struct FakeCheck final : ulvi::CheckCredentialsUseCase {
  explicit FakeCheck(FakeAccounts& a) : accounts(a) {}
  base::async::Task<std::shared_ptr<ulvi::User>> execute(ulvi::CheckCredentialsParams p) override {
    ++calls;
    if (throws) throw std::runtime_error("server down");
    co_return accounts.find(p.username, p.password);
  }
  FakeAccounts& accounts;
  int calls = 0;
  bool throws = false;
};

struct FakeSession final : ulvi::SmartLoginSession {
  explicit FakeSession(FakeAccounts& a) : accounts(a) {}
  base::async::Task<void> login(std::string username, std::string password, std::string label) override {
    logins.push_back(username + "/" + label);
    // A refused login leaves an earlier user signed in and reports no error; the outcome has to be
    // read from isLoggedIn() or user().
    if (auto u = accounts.find(username, password)) signedIn = u;
    co_return;
  }
  bool isLoggedIn() const override { return signedIn != nullptr; }
  bool isKioskLoggedIn() const override { return kiosk != nullptr; }
  bool isKioskable() const override { return kioskable; }
  std::shared_ptr<ulvi::User> user() const override { return signedIn; }
  std::shared_ptr<ulvi::User> kioskUser() const override { return kiosk; }
  bool isAdministrator() const override { return administrator; }

  FakeAccounts& accounts;
  std::shared_ptr<ulvi::User> signedIn;
  std::shared_ptr<ulvi::User> kiosk;
  bool kioskable = true;
  bool administrator = false;
  std::vector<std::string> logins;
};

}  // namespace tevra::test
