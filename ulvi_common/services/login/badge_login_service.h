#pragma once

// Logs a remembered user in when their badge is presented to the reader: finds the user whose badge credential
// record decrypts with the card's UID, decrypts the password, and only then ends the current user's session
// (a badge that fails never logs anybody out) and logs the badge's user in, by itself or, while the login
// screen is open, through the screen. One insertion at a time; insertions while one is handled, or while a
// set-up dialog claims the reader, are dropped. Loop thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/async/broadcast.h"
#include "base/async/task.h"
#include "ulvi_common/services/login/smart_card_event.h"

namespace ulvi {

class LoginHistoryStore;
class SmartCardService;
class User;

// What the badge login needs of the session (UserStore and TokenStore by default).
struct BadgeSession {
  // The logged-in person: their e-mail, else their user name; none when nobody is logged in.
  std::function<std::optional<std::string>()> currentUserName{};
  std::function<bool()> isLoggedIn{};
  std::function<bool()> isKioskLoggedIn{};
  // Drops every user record and user JWT of the token store, leaving the kiosk's own.
  std::function<void()> clearUserTokens{};
  std::function<base::async::Task<void>()> logout{};
  std::function<base::async::Task<void>(std::string, std::string, std::string, bool)> login{};
  // The logged-in person's record, for the login history.
  std::function<std::shared_ptr<User>()> user{};
};

struct BadgeLoginServiceDeps {
  SmartCardService* smartCards = nullptr;
  std::shared_ptr<LoginHistoryStore> history;
  BadgeSession session;
  // Default KarvoApp::isLinuxKiosk.
  std::function<bool()> isLinuxKiosk{};
};

class BadgeLoginService {
 public:
  using Deps = BadgeLoginServiceDeps;
  using ScreenLoginHandler = std::function<base::async::Task<void>(std::string, std::string, bool)>;

  explicit BadgeLoginService(Deps deps);
  BadgeLoginService(const BadgeLoginService&) = delete;
  BadgeLoginService& operator=(const BadgeLoginService&) = delete;

  // Subscribes to the smart-card events once.
  void start();
  bool isStarted() const { return isStarted_; }
  bool isProcessing() const { return isProcessing_; }

  // Set by the login screen while it exists.
  void setScreenLoginHandler(ScreenLoginHandler handler) { screenLoginHandler_ = std::move(handler); }
  void clearScreenLoginHandler() { screenLoginHandler_ = nullptr; }

  // The handling of one insertion (also what start() subscribes).
  base::async::Task<void> handleCardInserted(std::string uid);

 private:
  void handleEvent(const SmartCardEvent& event);
  bool linuxKiosk() const;

  Deps deps_;
  bool isProcessing_ = false;
  bool isStarted_ = false;
  ScreenLoginHandler screenLoginHandler_;
  base::async::Subscription subscription_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

 public:
  ~BadgeLoginService() { *alive_ = false; }
};

}  // namespace ulvi
