#pragma once

// A home session over observable cells the test sets, recording the logins, logouts and kiosk moves; the
// move's answers come from a script, or wait for the test.
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/async/completer.h"
#include "base/rx/observable.h"
#include "tevra/presentation/features/home/store/home_session.h"

namespace tevra::home::test {

std::shared_ptr<ulvi::User> makeUser(const std::string& username, std::optional<std::string> label,
                                     std::optional<int> role, const std::string& oid = "oid-1");

struct FakeHomeSession : HomeSessionInterface {
  base::rx::Observable<std::shared_ptr<ulvi::User>> person{nullptr};
  base::rx::Observable<std::shared_ptr<ulvi::User>> kiosk{nullptr};
  base::rx::Observable<bool> newLogin{false};
  // Base URL → kiosk account (null: a kiosk token without an account); in order.
  std::vector<std::pair<std::string, std::shared_ptr<ulvi::User>>> kioskInstances;
  std::vector<std::string> userJwts{"https://logistic.test"};
  std::vector<std::string> organizations{"clinic", "hospital"};

  // What a login does: the person it signs in (null: none), or throws this text.
  std::shared_ptr<ulvi::User> loginGives;
  std::optional<std::string> loginThrows;
  std::vector<std::vector<std::string>> logins;
  int logouts = 0;

  std::deque<ulvi::usecase::UpdateKioskDefaultOrganizationResult> results;
  std::optional<std::string> moveThrows;
  // holdMoves: each move waits for the test to complete pendingMove.
  bool holdMoves = false;
  std::shared_ptr<base::async::Completer<ulvi::usecase::UpdateKioskDefaultOrganizationResult>> pendingMove;
  std::vector<ulvi::usecase::UpdateKioskDefaultOrganizationParams> moves;

  // A kiosk machine with its account in `label` on the three servers.
  void holdKiosk(std::optional<std::string> label);

  bool isLoggedIn() const override;
  bool isKioskLoggedIn() const override;
  bool isKarvoAdmin() const override;
  std::shared_ptr<ulvi::User> user() const override;
  std::shared_ptr<ulvi::User> kioskUser() const override;
  base::async::Task<void> login(std::string username, std::string password, std::string organizationLabel) override;
  base::async::Task<void> logout() override;
  bool hasPrimaryUserJwt() const override;
  std::vector<std::string> userJwtUrls() const override;
  std::vector<std::string> kioskJwtUrls() const override;
  std::shared_ptr<ulvi::User> kioskUserFor(const std::string& baseUrl) const override;
  bool isNewLogin() const override;
  void clearNewLoginFlag() override;
  bool hasOrganization(const std::string& label) const override;
  base::async::Task<ulvi::usecase::UpdateKioskDefaultOrganizationResult> updateKioskDefaultOrganization(
      ulvi::usecase::UpdateKioskDefaultOrganizationParams params) override;
};

}  // namespace tevra::home::test
