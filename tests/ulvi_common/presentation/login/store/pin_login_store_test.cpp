/*
 * Types PINs into the login store under hand-driven time and watches whether the saved password
 * comes back. Four digits submit themselves after a delay and are used to decrypt the user's
 * record; success hands the password to a callback, failure sets an error key. Failures are
 * counted in the storage for each user, which lets the tests follow the locks across dialogs up to
 * the removal of the credentials. The scheduler drives the automatic submission, while the locks
 * follow the separate wall clock.
 */
#include "ulvi_common/presentation/login/store/pin_login_store.h"

#include <chrono>

#include "tests/ulvi_common/domain/store/login/login_history_fixture.h"
#include "ulvi_common/domain/store/login/pin_attempt_limiter.h"

namespace {

using namespace std::chrono_literals;
using ulvi::PinAttemptLimiter;
using ulvi::PinLoginStore;

class PinLogin : public tevra::test::LoginHistoryTest {
 protected:
  PinLogin() {
    run(store_->saveEncryptedPassword(named("ann"), "Pw-of-ann", "4821", "org"));
    login_ = makeLogin();
  }

  std::unique_ptr<PinLoginStore> makeLogin() {
    ulvi::PinLoginCallbacks callbacks;
    callbacks.onPinValidated = [this](const std::string& password) { validated_.push_back(password); };
    return std::make_unique<PinLoginStore>("ann", *store_, limiter_, callbacks, scheduler_);
  }

  // Types the PIN and lets the automatic submission and the decryption run.
  void enter(const std::string& pin) {
    login_->setText(pin);
    scheduler_.advance(PinLoginStore::kAutoSubmitDelay);
    scheduler_.runUntilIdle();
  }

  // An empty string stands for no error, so a comparison with a key also fails cleanly when no
  // message is set.
  std::string errorKey() const { return login_->errorMessage() ? login_->errorMessage()->key : ""; }

  PinAttemptLimiter limiter_{*storage_};
  std::unique_ptr<PinLoginStore> login_;
  std::vector<std::string> validated_;
};

TEST_F(PinLogin, KeepsDigitsOnlyAndSubmitsThreeHundredMillisecondsAfterTheFourthUnlessChanged) {
  // The filtered text is returned so that the field can show it: the letter is dropped and three
  // digits remain, too few to submit.
  EXPECT_EQ(login_->setText("12a4"), "124");
  EXPECT_EQ(login_->pin(), "124");
  EXPECT_EQ(login_->setText("482159"), "4821");  // pasted: the first four
  scheduler_.advance(299ms);
  EXPECT_FALSE(login_->isVerifying());
  // A deletion inside the 300 ms cancels the submission, also when four digits come back later.
  login_->setText("482");
  // This takes the time to 309 ms after the first complete PIN, past the 300 ms at which it would
  // have been submitted.
  scheduler_.advance(10ms);
  login_->setText("4821");
  // The delay runs from the latest completion, so 299 ms after retyping nothing has happened yet;
  // the single millisecond below triggers the submission.
  scheduler_.advance(299ms);
  EXPECT_FALSE(login_->isVerifying());
  EXPECT_TRUE(validated_.empty());
  scheduler_.advance(1ms);
  scheduler_.runUntilIdle();
  EXPECT_EQ(validated_, std::vector<std::string>{"Pw-of-ann"});
  EXPECT_EQ(login_->pin(), "");
  EXPECT_FALSE(login_->isVerifying());
}

TEST_F(PinLogin, AWrongPinEmptiesTheFieldShowsTheErrorAndTheNextDigitClearsIt) {
  enter("1111");
  EXPECT_TRUE(validated_.empty());
  EXPECT_EQ(errorKey(), "auth.pin.login.error.incorrect");
  EXPECT_EQ(login_->pin(), "");
  // The field is emptied and asks for the focus once, so that the user can type again straight
  // away.
  EXPECT_EQ(login_->focusRequests(), 1);
  login_->setText("4");
  EXPECT_FALSE(login_->errorMessage());
  // An account without an encrypted password: every PIN is wrong.
  login_ = std::make_unique<PinLoginStore>("nobody", *store_, limiter_, ulvi::PinLoginCallbacks{}, scheduler_);
  enter("4821");
  EXPECT_EQ(errorKey(), "auth.pin.login.error.incorrect");
}

TEST_F(PinLogin, AttemptsAreLimitedWithGrowingLocksThenThePinCredentialsGo) {
  struct Row {
    int failure;
    std::string key;
    std::optional<std::string> seconds;
  };
  // Failures 1 to 4 cost no waiting time. The fifth locks for 30 seconds and each further one
  // doubles that: 30, 60, 120, 240, 480 for failures 5 to 9. The tenth has no waiting time because
  // it ends PIN login for this user.
  const std::vector<Row> rows = {
      {1, "auth.pin.login.error.incorrect", {}}, {4, "auth.pin.login.error.incorrect", {}},
      {5, "auth.pin.login.error.locked", "30"},  {6, "auth.pin.login.error.locked", "60"},
      {9, "auth.pin.login.error.locked", "480"}, {10, "auth.pin.login.error.too_many_attempts", {}},
  };
  int failures = 0;
  for (const auto& row : rows) {
    // The table skips some counts, so the loop enters the wrong PINs in between: three more to get
    // from the first row to the second.
    while (failures < row.failure) {
      // Locks are in wall-clock time: wait each one out.
      clock_.advance(1h);
      enter("0000");
      ++failures;
    }
    SCOPED_TRACE(row.failure);
    EXPECT_EQ(errorKey(), row.key);
    if (row.seconds) {
      EXPECT_EQ(login_->errorMessage()->params.at("seconds"), *row.seconds);
    }
  }
  // The tenth failure removes the encrypted record together with the counter and takes the PIN
  // mark off the history entry.
  EXPECT_EQ(stored("user_credentials_ann"), std::nullopt);
  EXPECT_EQ(stored("user_pin_attempts_ann"), std::nullopt);
  EXPECT_FALSE(store_->loginHistory().peek()[0].hasPin);
  clock_.advance(1h);
  // Even the right PIN, long after any lock, has no record left to decrypt.
  enter("4821");
  EXPECT_TRUE(validated_.empty());
}

TEST_F(PinLogin, ALockRefusesEvenTheRightPinUntilItEndsAndASuccessClearsTheCount) {
  // The fifth failure starts a lock of 30 seconds; the hour before each try only rules out an
  // earlier lock.
  for (int i = 0; i < 5; ++i) {
    clock_.advance(1h);
    enter("0000");
  }
  ASSERT_EQ(errorKey(), "auth.pin.login.error.locked");
  clock_.advance(20s);
  // The count is in the storage: a new dialog sees the same lock.
  login_ = makeLogin();
  enter("4821");
  EXPECT_TRUE(validated_.empty());
  // 30 seconds of lock less the 20 that have passed. The right PIN is refused without being tried.
  EXPECT_EQ(login_->errorMessage()->params.at("seconds"), "10");
  // Ends the lock exactly. The refused attempt in between has not lengthened it, so the same PIN
  // now works.
  clock_.advance(10s);
  enter("4821");
  EXPECT_EQ(validated_, std::vector<std::string>{"Pw-of-ann"});
  EXPECT_EQ(stored("user_pin_attempts_ann"), std::nullopt);
}

TEST_F(PinLogin, APasswordThatDecryptsToInvalidUtf8CountsAsAWrongPin) {
  // The bytes ff and fe never occur in valid UTF-8. The PIN is the right one here, so the error
  // comes from the decrypted text and not from a failed decryption.
  run(store_->saveEncryptedPassword(named("ann"), std::string("pw\xff\xfe", 4), "4821", "org"));
  enter("4821");
  EXPECT_TRUE(validated_.empty());
  EXPECT_EQ(errorKey(), "auth.pin.login.error.incorrect");
}

TEST(PinAttemptLimiter, DelayAfterFailures) {
  const std::vector<std::pair<int, std::optional<std::chrono::seconds>>> table = {
      {0, std::nullopt}, {4, std::nullopt}, {5, 30s}, {6, 60s}, {7, 120s}, {9, 480s}};
  // The step from 4 to 5 is the boundary: no delay below it, then 30 seconds, doubled with each
  // further failure.
  for (const auto& [failures, delay] : table) EXPECT_EQ(PinAttemptLimiter::delayAfter(failures), delay) << failures;
}

}  // namespace
