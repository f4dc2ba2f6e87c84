/*
 * Checks the login form of the kiosk setup screen: field validation, the request it sends, the
 * errors after a failed attempt and the way it follows the connectivity monitor. The login helper
 * starts the store's coroutine, runs the manual scheduler until idle and hands back the outcome as
 * a plain bool. Tests script the fake session through loginGives and loginThrows and read the sent
 * credentials from its logins.
 */
#include "tevra/presentation/features/home/store/kiosk_setup_login_store.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/manual_scheduler.h"
#include "tests/tevra/presentation/features/home/store/home_fakes.h"
#include "ulvi_common/services/kiosk/connectivity_monitor_service.h"

namespace tevra::home {
namespace {

using test::FakeHomeSession;
using test::makeUser;

struct SetupWorld {
  SetupWorld() {
    session = std::make_shared<FakeHomeSession>();
    store = KioskSetupLoginStore::create({.session = session, .connectivity = &monitor});
    store->start();
  }
  bool login(std::string email, std::string password) {
    bool result = false;
    // The lambda takes everything as parameters and captures nothing: parameters live in the
    // coroutine's frame, while captures would live in the closure, a temporary that is gone after
    // this statement. The result is written through a reference to a local, so the login has to
    // finish within runUntilIdle.
    [](SetupWorld& s, std::string e, std::string p, bool& out) -> base::async::Task<void> {
      out = co_await s.store->login(std::move(e), std::move(p));
    }(*this, std::move(email), std::move(password), result)
                                                                      .detach();
    scheduler.runUntilIdle();
    return result;
  }
  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler scoped{scheduler};
  // The store gets a pointer to this monitor, so it is declared before the store and outlives it.
  ulvi::ConnectivityMonitorService monitor{{.isLinuxKiosk = [] { return false; }, .scheduler = &scheduler}};
  std::shared_ptr<FakeHomeSession> session;
  std::shared_ptr<KioskSetupLoginStore> store;
};

TEST(KioskSetupLoginStoreTest, ValidatesTheFieldsBeforeAnyRequest) {
  struct Case {
    std::string email, password;
    std::optional<std::string> emailError, passwordError;
  };
  // A lone @ passes the address check, so that row reaches the password error. Two spaces count as
  // invalid, not as missing.
  const Case cases[] = {
      {"", "secret", "tevra.kiosk.email_required", std::nullopt},
      {"nurse.clinic.test", "secret", "tevra.kiosk.email_invalid", std::nullopt},
      {"@", "", std::nullopt, "tevra.kiosk.password_required"},
      {"  ", "x", "tevra.kiosk.email_invalid", std::nullopt},  // not trimmed for the test
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.email + "/" + c.password);
    SetupWorld s;
    EXPECT_FALSE(s.login(c.email, c.password));
    EXPECT_EQ(s.store->emailError(), c.emailError);
    EXPECT_EQ(s.store->passwordError(), c.passwordError);
    EXPECT_TRUE(s.session->logins.empty());
    EXPECT_FALSE(s.store->isLoading());
  }
}

TEST(KioskSetupLoginStoreTest, SendsTheTrimmedAddressAndThePasswordAsTyped) {
  SetupWorld s;
  s.session->loginGives = makeUser("boss@clinic", "clinic", 4);
  EXPECT_TRUE(s.login("  boss@clinic.test \t", "   "));
  // A password of three spaces is neither trimmed nor refused. The third entry is the organization
  // label, for which the store sends an asterisk.
  EXPECT_EQ(s.session->logins, (std::vector<std::vector<std::string>>{{"boss@clinic.test", "   ", "*"}}));
  // The home screen replaces this screen: the loading state stays.
  EXPECT_TRUE(s.store->isLoading());
  EXPECT_FALSE(s.store->errorKey());
}

TEST(KioskSetupLoginStoreTest, FailedLoginsShowTheirErrorUntilTheNextAttempt) {
  SetupWorld s;
  // Nothing is scripted, so the session neither throws nor signs anybody in; the store has to
  // report that as a failed login. An exception gives the connection error with its text instead.
  s.login("boss@clinic.test", "wrong");
  EXPECT_EQ(s.store->errorKey(), "tevra.kiosk.login_failed");
  EXPECT_FALSE(s.store->isLoading());

  s.session->loginThrows = "connection refused";
  s.login("boss@clinic.test", "secret");
  EXPECT_EQ(s.store->errorKey(), "tevra.kiosk.connection_error");
  EXPECT_EQ(s.store->errorDetail(), "connection refused");
  EXPECT_FALSE(s.store->isLoading());

  // The next attempt empties the box first.
  s.session->loginThrows.reset();
  s.session->loginGives = makeUser("boss@clinic", "clinic", 4);
  s.login("boss@clinic.test", "secret");
  EXPECT_FALSE(s.store->errorKey());
  EXPECT_EQ(s.store->errorDetail(), "");
}

TEST(KioskSetupLoginStoreTest, FollowsTheReportedConnectivity) {
  SetupWorld s;
  EXPECT_TRUE(s.store->networkConnected());
  EXPECT_FALSE(s.store->blinking());
  // Called on the monitor, not on the store, so the change has to arrive through the callbacks the
  // store registered.
  s.monitor.onConnectivityLost();
  EXPECT_FALSE(s.store->networkConnected());
  EXPECT_TRUE(s.store->blinking());
  s.monitor.onConnectivityRestored();
  EXPECT_TRUE(s.store->networkConnected());
  EXPECT_FALSE(s.store->blinking());
  s.monitor.onConnectivityLost();
  EXPECT_TRUE(s.store->blinking());
  // The callbacks stay with the monitor and do nothing once the screen is gone.
  s.store.reset();
  s.monitor.onConnectivityRestored();
}

}  // namespace
}  // namespace tevra::home
