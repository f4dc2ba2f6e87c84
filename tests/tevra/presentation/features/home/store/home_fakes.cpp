/*
 * Answers the home session interface from plain fields and observable cells, so a test steers a
 * store by setting state and then reads back what the store asked for. Logins and moves are
 * recorded before a scripted failure is thrown, so a failed call still counts. A move throws,
 * waits on a completer or takes the next scripted answer, checked in that order.
 */
#include "tests/tevra/presentation/features/home/store/home_fakes.h"

#include <stdexcept>

#include "base/json/json.h"
#include "ulvi_common/domain/entity/user/user.h"

namespace tevra::home::test {

std::shared_ptr<ulvi::User> makeUser(const std::string& username, std::optional<std::string> label,
                                     std::optional<int> role, const std::string& oid) {
  base::json::Json data = base::json::Json::object();
  data["username"] = username;
  data["oid"] = oid;
  // An absent label or role leaves its key out of the JSON instead of writing a null or a default.
  if (label) data["organizationLabel"] = *label;
  if (role) data["role"] = *role;
  return std::make_shared<ulvi::User>(ulvi::User::fromJson(data));
}

void FakeHomeSession::holdKiosk(std::optional<std::string> label) {
  kiosk.set(makeUser("kiosk@karvo.test", label, 0, "kiosk-logistic"));
  // Each instance has its own oid, so a recorded move tells which server's account was used.
  kioskInstances = {{"https://logistic.test", makeUser("kiosk@karvo.test", label, 0, "kiosk-logistic")},
                    {"https://broker.test", makeUser("kiosk@karvo.test", label, 0, "kiosk-broker")},
                    {"https://open.test", makeUser("kiosk@karvo.test", label, 0, "kiosk-open")}};
}

bool FakeHomeSession::isLoggedIn() const { return person.get() != nullptr; }
bool FakeHomeSession::isKioskLoggedIn() const { return kiosk.get() != nullptr; }
bool FakeHomeSession::isKarvoAdmin() const { return person.get() && person.get()->role() == 5; }
std::shared_ptr<ulvi::User> FakeHomeSession::user() const { return person.get(); }
std::shared_ptr<ulvi::User> FakeHomeSession::kioskUser() const { return kiosk.get(); }

base::async::Task<void> FakeHomeSession::login(std::string username, std::string password,
                                               std::string organizationLabel) {
  logins.push_back({username, password, organizationLabel});
  if (loginThrows) throw std::runtime_error(*loginThrows);
  // With neither loginThrows nor loginGives set, the call completes normally and person stays as
  // it was: a login that signs nobody in.
  if (loginGives) person.set(loginGives);
  co_return;
}

base::async::Task<void> FakeHomeSession::logout() {
  ++logouts;
  person.set(nullptr);
  co_return;
}

bool FakeHomeSession::hasPrimaryUserJwt() const { return !userJwts.empty(); }
std::vector<std::string> FakeHomeSession::userJwtUrls() const { return userJwts; }

std::vector<std::string> FakeHomeSession::kioskJwtUrls() const {
  std::vector<std::string> urls;
  // An instance whose account is null is still listed; kioskUserFor then returns null for it, as
  // it does for an unknown URL.
  for (const auto& [url, user] : kioskInstances) urls.push_back(url);
  return urls;
}

std::shared_ptr<ulvi::User> FakeHomeSession::kioskUserFor(const std::string& baseUrl) const {
  for (const auto& [url, user] : kioskInstances)
    if (url == baseUrl) return user;
  return nullptr;
}

bool FakeHomeSession::isNewLogin() const { return newLogin.get(); }
void FakeHomeSession::clearNewLoginFlag() { newLogin.set(false); }

bool FakeHomeSession::hasOrganization(const std::string& label) const {
  for (const auto& o : organizations)
    if (o == label) return true;
  return false;
}

base::async::Task<ulvi::usecase::UpdateKioskDefaultOrganizationResult> FakeHomeSession::updateKioskDefaultOrganization(
    ulvi::usecase::UpdateKioskDefaultOrganizationParams params) {
  moves.push_back(params);
  if (moveThrows) throw std::runtime_error(*moveThrows);
  if (holdMoves) {
    pendingMove = std::make_shared<base::async::Completer<ulvi::usecase::UpdateKioskDefaultOrganizationResult>>();
    // The local copy keeps this completer alive while the coroutine waits, because the next held
    // move puts a new one into pendingMove.
    auto waiting = pendingMove;
    co_return co_await waiting->future();
  }
  // An empty script means success, so a test queues just the answers it cares about; they are used
  // up from the front, one per move.
  if (results.empty()) co_return ulvi::usecase::UpdateKioskDefaultOrganizationResult::succeeded("moved");
  auto result = results.front();
  results.pop_front();
  co_return result;
}

}  // namespace tevra::home::test
