/*
 * Drives the smart-login rights check with a fake session and a scripted dialog, so no window is
 * needed. A table runs combinations of kiosk mode, session state and dialog outcome. A second test
 * steps the scheduler by hand to show that the check waits between the dialog's success and its
 * own answer.
 */
#include "ulvi_common/presentation/login/smart/store/smart_pattern_login_service.h"

#include "tests/ulvi_common/presentation/login/smart/store/smart_login_fakes.h"

namespace {

class SmartLoginService : public tevra::test::LoginHistoryTest {
 protected:
  ulvi::SmartPatternLoginService service(bool kiosk) {
    ulvi::SmartPatternLoginServiceDeps deps;
    deps.session = &session_;
    deps.isLinuxKiosk = [kiosk] { return kiosk; };
    deps.openDialog = [this]() -> base::async::Task<bool> {
      ++opened_;
      // Counted before the throw, so the "dialog failed" row still expects one opening; the
      // exception has to end as a plain false.
      if (dialogThrows_) throw std::runtime_error("no window");
      // The user is set before the dialog answers because the service looks at the session
      // afterwards. Answering true without this step gives the row where the login did not hold,
      // and that expects false.
      if (dialogSignsIn_) session_.signedIn = tevra::test::makeUser("ann", "care-north");
      co_return dialogAnswer_;
    };
    deps.scheduler = &scheduler_;
    return ulvi::SmartPatternLoginService(std::move(deps));
  }

  tevra::test::FakeAccounts accounts_;
  tevra::test::FakeSession session_{accounts_};
  int opened_ = 0;
  bool dialogAnswer_ = true;
  bool dialogSignsIn_ = true;
  bool dialogThrows_ = false;
};

TEST_F(SmartLoginService, CheckRightsTruthTable) {
  struct Case {
    const char* what;
    bool kiosk, kioskable, kioskSignedIn, personSignedIn, answer, signsIn, throws;
    bool expected;
    int opens;
  };
  const Case cases[] = {
      {"person already signed in", true, true, true, true, true, true, false, true, 0},
      {"desktop", false, true, true, false, true, true, false, false, 0},
      {"not kioskable", true, false, true, false, true, true, false, false, 0},
      {"kiosk account not signed in", true, true, false, false, true, true, false, false, 0},
      {"dialog succeeded", true, true, true, false, true, true, false, true, 1},
      {"dialog cancelled", true, true, true, false, false, false, false, false, 1},
      {"success but the login did not hold", true, true, true, false, true, false, false, false, 1},
      {"dialog failed", true, true, true, false, true, true, true, false, 1},
  };
  for (const auto& c : cases) {
    // The rows share one fixture, so each one rewrites the whole session and dialog state and
    // resets the counter; otherwise a user signed in by an earlier row would decide the next.
    session_.kioskable = c.kioskable;
    session_.kiosk = c.kioskSignedIn ? tevra::test::makeUser("kiosk-1", "care-north") : nullptr;
    session_.signedIn = c.personSignedIn ? tevra::test::makeUser("bob", "care-north") : nullptr;
    dialogAnswer_ = c.answer;
    dialogSignsIn_ = c.signsIn;
    dialogThrows_ = c.throws;
    opened_ = 0;
    auto s = service(c.kiosk);
    // Depends on the device alone: with the kiosk account signed out it is still true, although
    // checkRights() then answers false without opening the dialog.
    EXPECT_EQ(s.shouldUseSmartLogin(), c.kiosk && c.kioskable) << c.what;
    EXPECT_EQ(run(s.checkRights()), c.expected) << c.what;
    EXPECT_EQ(opened_, c.opens) << c.what;
  }
}

TEST_F(SmartLoginService, AsksTheSessionAgainOnlyAfterTheSettleDelay) {
  session_.kiosk = tevra::test::makeUser("kiosk-1", "care-north");
  auto s = service(true);
  std::optional<bool> answer;
  auto task = [&]() -> base::async::Task<void> { answer = co_await s.checkRights(); };
  // The lambda is a named local because its coroutine reads the captures through it after a
  // suspension; a temporary would be gone by then.
  task().detach();
  scheduler_.runUntilIdle();
  EXPECT_EQ(opened_, 1);
  // The dialog has already signed ann in at this point, so only the settle delay is holding the
  // answer back.
  EXPECT_FALSE(answer);
  scheduler_.advance(ulvi::SmartPatternLoginService::kSettleDelay);
  scheduler_.runUntilIdle();
  EXPECT_EQ(answer, std::optional<bool>(true));
}

}  // namespace
