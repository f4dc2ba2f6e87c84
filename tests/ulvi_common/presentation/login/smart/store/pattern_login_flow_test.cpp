/*
 * Tests the login flow without its screen: pattern tries, the password form they lead to, the
 * set-up after a password login, and badges. The failure count lives in the shared login store and
 * not in the flow, so a second flow goes on with the count of the first. Patterns and passwords
 * are run to their end as tasks, while the lockout and the closing after a success wait for delays
 * that the test lets pass itself.
 */
#include "ulvi_common/presentation/login/smart/store/pattern_login_flow.h"

#include "tests/ulvi_common/presentation/login/smart/store/smart_login_fakes.h"
#include "tests/ulvi_common/presentation/login/store/fake_badge_reader.h"
#include "ulvi_common/presentation/login/smart/store/smart_pattern_login_store.h"

namespace {

using tevra::test::makeUser;
using ulvi::PatternLoginFlow;

class PatternLogin : public tevra::test::LoginHistoryTest {
 protected:
  PatternLogin() {
    accounts_.known["ann"] = {"Pw-of-ann", makeUser("ann", "care-north")};
    accounts_.known["bob"] = {"Pw-of-bob", makeUser("bob", "care-north")};
    // Only ann has a stored pattern; bob has an account alone, and one test gives him a badge.
    run(store_->saveEncryptedPasswordWithPattern(*makeUser("ann", "care-north"), "Pw-of-ann", {0, 1, 2, 5},
                                                 "care-north"));
  }
  std::unique_ptr<PatternLoginFlow> open(ulvi::BadgeReader* reader = nullptr) {
    ulvi::PatternLoginDeps deps;
    deps.store = &smart_;
    deps.session = &session_;
    deps.history = store_.get();
    deps.reader = reader;
    deps.scheduler = &scheduler_;
    ulvi::PatternLoginCallbacks callbacks;
    callbacks.onLoginSuccess = [this] { ++successes_; };
    callbacks.onMessage = [this](const ulvi::PinMessage& m) { messages_.push_back(m.key); };
    return std::make_unique<PatternLoginFlow>("ann", "care-north", deps, callbacks);
  }
  void draw(PatternLoginFlow& f, std::vector<int> dots) { run(f.handlePatternComplete(std::move(dots))); }
  void drawSetup(PatternLoginFlow& f, std::vector<int> dots) { run(f.handlePatternSetupComplete(std::move(dots))); }
  // Joins the number of tries left to the message key, as in
  // "auth.pattern.incorrect_attempts_remaining=1"; a message without a count gives the bare key.
  std::string remaining(const PatternLoginFlow& f) const {
    const auto& s = f.statusMessage();
    auto it = s.params.find("count");
    return s.key + (it == s.params.end() ? "" : "=" + it->second);
  }

  tevra::test::FakeAccounts accounts_;
  tevra::test::FakeCheck check_{accounts_};
  tevra::test::FakeSession session_{accounts_};
  ulvi::SmartPatternLoginStore smart_{*store_, session_, check_};
  int successes_ = 0;
  std::vector<std::string> messages_;
};

TEST_F(PatternLogin, SixWrongPatternsLeadToThePasswordAndTheCountSurvivesGoingBackAndReopening) {
  auto f = open();
  // Three dots are enough to count as a wrong try at login; the minimum of four holds for the
  // set-up. Five misses leave one of six tries.
  for (int i = 0; i < 5; ++i) draw(*f, {8, 7, 6});
  EXPECT_EQ(remaining(*f), "auth.pattern.incorrect_attempts_remaining=1");
  EXPECT_EQ(smart_.errorMessage(), "Unable to decrypt password with pattern");
  draw(*f, {8, 7, 6});
  EXPECT_EQ(remaining(*f), "auth.pattern.too_many_attempts");
  EXPECT_FALSE(f->isLoading());
  // One millisecond before the delay ends the pattern is still showing, and the last millisecond
  // brings the password form.
  scheduler_.advance(PatternLoginFlow::kLockoutDelay - base::async::Millis(1));
  EXPECT_FALSE(f->showPasswordForm());
  scheduler_.advance(base::async::Millis(1));
  EXPECT_TRUE(f->showPasswordForm());

  // Back to the pattern: no new tries; a reopened screen neither.
  f->switchToPatternForm();
  // Going back gives no fresh tries, but this miss is still counted: 5 + 1 + 1 makes the 7 that
  // the reopened flow reads below.
  draw(*f, {8, 7, 6});
  EXPECT_EQ(remaining(*f), "auth.pattern.too_many_attempts");
  f = open();
  EXPECT_EQ(f->failedAttempts(), 7);
  // The right pattern still signs in and clears the count.
  draw(*f, {0, 1, 2, 5});
  EXPECT_EQ(successes_, 1);
  EXPECT_EQ(session_.logins, std::vector<std::string>{"ann/care-north"});
  EXPECT_EQ(f->failedAttempts(), 0);
}

TEST_F(PatternLogin, APasswordLoginLeadsToASetUpThatNeedsFourDotsTwiceInOrder) {
  auto f = open();
  f->switchToPasswordForm();
  // Only spaces count as an empty field, and no login is tried.
  run(f->handlePasswordLogin("   "));
  EXPECT_EQ(f->passwordError(), std::optional<std::string>("auth.login.error.field_required"));
  EXPECT_TRUE(session_.logins.empty());
  run(f->handlePasswordLogin(" wrong "));
  EXPECT_EQ(smart_.errorMessage(), "auth.login.error.authentication_failed");
  // The spaces around the password are cut off before it is used, and the bare password is also
  // what the new pattern gives back at the end.
  run(f->handlePasswordLogin(" Pw-of-ann "));
  ASSERT_TRUE(f->isPatternSetupMode());
  // The login has worked, but its success is held back until the set-up is finished.
  EXPECT_EQ(successes_, 0);

  drawSetup(*f, {3, 4, 5});
  EXPECT_EQ(messages_, std::vector<std::string>{"auth.pattern.setup.minimum_points"});
  EXPECT_FALSE(f->firstPattern());
  drawSetup(*f, {6, 7, 8, 4});
  EXPECT_EQ(f->setupMessageKey(), "auth.pattern.setup.confirm_pattern");
  drawSetup(*f, {4, 8, 7, 6});  // same dots, other order
  EXPECT_TRUE(f->patternMismatch());
  // The length is checked before the comparison, so a short drawing cannot throw away the first
  // pattern.
  drawSetup(*f, {6, 7, 8});  // a prefix: too short, the first pattern stays
  EXPECT_EQ(f->firstPattern(), (std::optional<std::vector<int>>{{6, 7, 8, 4}}));
  drawSetup(*f, {6, 7, 8, 4});
  EXPECT_EQ(messages_.back(), "auth.pattern.setup.success_message");
  EXPECT_EQ(successes_, 0);
  // The success message comes first; the callback that closes the screen follows only after this
  // delay.
  scheduler_.advance(PatternLoginFlow::kSuccessDelay);
  EXPECT_EQ(successes_, 1);
  EXPECT_EQ(run(store_->getDecryptedPasswordWithPattern("ann", {6, 7, 8, 4})), std::optional<std::string>("Pw-of-ann"));
  EXPECT_FALSE(leaked("Pw-of-ann"));
}

TEST_F(PatternLogin, ASaveClosedWithinHalfASecondCallsNothing) {
  auto f = open();
  f->switchToPasswordForm();
  run(f->handlePasswordLogin("Pw-of-ann"));
  drawSetup(*f, {0, 3, 6, 7});
  drawSetup(*f, {0, 3, 6, 7});
  // The flow goes away while its delayed success is still waiting in the scheduler. Moving the
  // time on must not call back into it, nor report a success for a screen that is closed.
  f.reset();
  scheduler_.advance(PatternLoginFlow::kSuccessDelay);
  EXPECT_EQ(successes_, 0);
}

TEST_F(PatternLogin, AnUnknownBadgeChangesNoSessionAndAKnownOneLogsItsOwnerIn) {
  tevra::test::FakeBadgeReader reader;
  run(store_->saveBadgeForUser(*makeUser("bob", "care-north"), "04A1B2C3D4", "Pw-of-bob", "care-north"));
  auto f = open(&reader);
  reader.insert("FFFFFFFF");
  scheduler_.runUntilIdle();
  EXPECT_EQ(messages_, std::vector<std::string>{"auth.badge.not_registered"});
  EXPECT_TRUE(session_.logins.empty());
  // The status line still asks for a pattern, as the unknown badge is told in a message only.
  // Processing has ended as well, so that the next badge can be taken.
  EXPECT_EQ(f->statusMessage().key, "auth.pattern.draw.draw_login");
  EXPECT_FALSE(f->isProcessingBadge());

  // The flow was opened for ann, but the badge decides who logs in: it is bob's, so the session
  // gets bob.
  reader.insert("04A1B2C3D4");
  scheduler_.runUntilIdle();
  EXPECT_EQ(session_.logins, std::vector<std::string>{"bob/care-north"});
  scheduler_.advance(PatternLoginFlow::kSuccessDelay);
  EXPECT_EQ(successes_, 1);
}

}  // namespace
