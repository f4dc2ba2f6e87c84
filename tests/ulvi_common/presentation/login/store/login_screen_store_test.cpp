// The login screen's handlers without a display: where a login goes, the PIN path's login name, the choice of a
// remembered user and the hidden version taps.
#include "ulvi_common/presentation/login/store/login_screen_store.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/ulvi_common/domain/store/auth/session_fakes.h"
#include "ulvi_common/core/stores/popup_store.h"
#include "ulvi_common/domain/store/login/login_history_store.h"

namespace tevra::test::session {
namespace {

using Kind = ulvi::RememberedUserChoice::Kind;

// Wires the screen store to plain fields instead of a router and an overlay: navigations are
// appended to a list, overlay openings are counted, and the stored destination is answered or
// fails on request. The callbacks capture the fixture, so a screen must not call them after the
// test has ended.
class LoginScreenStoreTest : public SessionTest {
 protected:
  std::shared_ptr<ulvi::LoginScreenStore> makeScreen(ulvi::UserStore& users) {
    ulvi::LoginScreenDeps deps;
    deps.users = &users;
    deps.history = loginHistory_.get();
    deps.popup = popup_.get();
    deps.takeDestination = [this]() -> base::async::Task<std::optional<std::string>> {
      // Thrown inside the coroutine, so the failure reaches the screen while it awaits the
      // destination, as a failed read would.
      if (destinationFails_) throw std::runtime_error("preferences unreadable");
      co_return destination_;
    };
    deps.navigate = [this](std::string location) { navigations_.push_back(std::move(location)); };
    deps.showDebugOverlay = [this] { ++overlays_; };
    deps.scheduler = &scheduler_;
    return std::make_shared<ulvi::LoginScreenStore>(std::move(deps));
  }

  std::optional<std::string> destination_;
  bool destinationFails_ = false;
  std::vector<std::string> navigations_;
  int overlays_ = 0;
};

TEST_F(LoginScreenStoreTest, AfterALoginItGoesToTheDestinationElseHomeButLeavesTheMakersAdministratorsAlone) {
  struct Case {
    const char* name;
    std::optional<std::string> destination;
    bool fails;
    bool makerAdmin;
    std::vector<std::string> expected;
  };
  // A stored destination wins for every role. Without one, a missing or empty value leads to
  // /home, while a role 5 user stays where they are. A failed read is different from an empty
  // store: it leads to /home even for role 5.
  const std::vector<Case> cases{
      {"stored destination", "/insights/alert-list", false, false, {"/insights/alert-list"}},
      {"nothing stored", std::nullopt, false, false, {"/home"}},
      {"empty destination", "", false, false, {"/home"}},
      {"maker administrator", std::nullopt, false, true, {}},
      {"maker administrator with destination", "/sotra", false, true, {"/sotra"}},
      {"unreadable preferences", std::nullopt, true, true, {"/home"}},
  };
  auto& users = makeStore();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous row's user is removed first, because the rows differ in role and the role
    // decides whether /home is used.
    tokenStore_->clearUser(kLogistic);
    holdUser(kLogistic, makeUser("ann@home.test", c.makerAdmin ? 5 : 2, "home"));
    destination_ = c.destination;
    destinationFails_ = c.fails;
    navigations_.clear();
    auto screen = makeScreen(users);
    run(screen->navigateAfterLogin());
    EXPECT_EQ(navigations_, c.expected);
  }
}

TEST_F(LoginScreenStoreTest, APinLoginUsesTheStoredEmailElseTheUserNameAndRecordsThePin) {
  auto& users = makeStore();
  run(loginHistory_->saveEncryptedPassword(*makeUser("bea", 2, "home"), "Pw-of-bea", "1234", "home"));
  run(loginHistory_->saveEncryptedPassword(*makeUser("cid", 2, "home"), "Pw-of-cid", "1234", "home"));
  // bea's record also names her e-mail address, as records of earlier versions do.
  auto stored = run(loginHistory_->getStoredCredentials("bea"));
  // Stops the test here if nothing was saved, since the next line dereferences the value.
  ASSERT_TRUE(stored);
  base::json::Json record(*stored);
  // Only bea's record gets an address. cid's stays without one, so his login has to fall back to
  // the user name.
  record["email"] = "bea@home.test";
  run(storage_->write("user_credentials_bea", record.dump()));
  for (const auto& [username, loginName] :
       std::vector<std::pair<std::string, std::string>>{{"bea", "bea@home.test"}, {"cid", "cid"}}) {
    SCOPED_TRACE(username);
    login_->calls.clear();
    login_->answer.result = makeUser(username, 2, "home");
    // The user that the login returns is also put in the token store, so the screen finds the same
    // person signed in when it goes on after the login.
    holdUser(kLogistic, login_->answer.result);
    auto screen = makeScreen(users);
    // The third argument is the password that the PIN has already unlocked, not the PIN itself.
    run(screen->pinLogin(username, "*", "Pw-of-" + username));
    ASSERT_EQ(login_->calls.size(), 1u);
    EXPECT_EQ(login_->calls[0].username, loginName);
    EXPECT_TRUE(screen->showSyncOverlay());  // until the overlay reports completion
    // The overlay has to report back before it goes away. By then exactly one navigation has been
    // made.
    screen->onSyncComplete();
    scheduler_.runUntilIdle();
    EXPECT_FALSE(screen->showSyncOverlay());
    EXPECT_EQ(navigations_.size(), 1u);
    // Cleared for the next user, so that the count of one navigation holds for each pass by
    // itself.
    navigations_.clear();
    tokenStore_->clearUser(kLogistic);
  }
  EXPECT_FALSE(printed("Pw-of-bea"));
}

TEST_F(LoginScreenStoreTest, ARememberedUserLeadsToTheBadgeThePinOrNothing) {
  auto& users = makeStore();
  run(loginHistory_->saveEncryptedPassword(*makeUser("pin@home.test", 2, "home"), "Pw-1", "1234", "home"));
  run(loginHistory_->saveBadgeForUser(*makeUser("badge@home.test", 2, "home"), "CARD-1", "Pw-2", "home"));
  auto screen = makeScreen(users);
  for (const auto& [username, kind] : std::vector<std::pair<std::string, Kind>>{{"pin@home.test", Kind::pinDialog},
                                                                                {"badge@home.test", Kind::badgePrompt},
                                                                                {"gone@home.test", Kind::nothing}}) {
    SCOPED_TRACE(username);
    EXPECT_EQ(run(screen->chooseRememberedUser(username, "home")).kind, kind);
  }
  // Choosing a user only tells the screen what to ask for next; no password is checked and no
  // login starts.
  EXPECT_TRUE(checkCredentials_->calls.empty());
  EXPECT_TRUE(login_->calls.empty());
}

TEST_F(LoginScreenStoreTest, SevenQuickVersionTapsOpenTheDebugOverlayOnce) {
  auto& users = makeStore();
  auto screen = makeScreen(users);
  // Six taps are one short of the seven needed, so the overlay must stay closed.
  for (int i = 0; i < 6; ++i) screen->versionTap();
  // One millisecond past the window puts the next tap clearly outside it. That tap starts a new
  // count at 1 instead of becoming the seventh.
  advance(ulvi::LoginScreenStore::kVersionTapWindow + Millis(1));
  screen->versionTap();
  EXPECT_EQ(screen->versionTapCount(), 1);
  EXPECT_EQ(overlays_, 0);
  // With the tap already counted this makes 1 + 6 = 7. The overlay opens and the count returns to
  // 0, so a further tap would start over.
  for (int i = 0; i < 6; ++i) screen->versionTap();
  EXPECT_EQ(overlays_, 1);
  EXPECT_EQ(screen->versionTapCount(), 0);
}

}  // namespace
}  // namespace tevra::test::session
