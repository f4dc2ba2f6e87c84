/*
 * Tests the steps behind the pattern set-up without any widgets: explanation, first pattern,
 * confirmation, then saving, deleting or registering a badge. Each test opens a store over the
 * history, feeds it patterns or badges, and reads the callbacks back from one event list in the
 * order they came. Saving and deleting run as tasks, and closing after a badge waits for the
 * scheduler.
 */
#include "ulvi_common/presentation/login/smart/store/pattern_config_store.h"

#include "tests/ulvi_common/presentation/login/smart/store/smart_login_fakes.h"
#include "tests/ulvi_common/presentation/login/store/fake_badge_reader.h"

namespace {

using tevra::test::makeUser;
using ulvi::PatternConfigStep;
using ulvi::PatternConfigStore;

class PatternConfig : public tevra::test::LoginHistoryTest {
 protected:
  std::unique_ptr<PatternConfigStore> open(ulvi::BadgeReader* reader = nullptr) {
    ulvi::PatternConfigCallbacks callbacks;
    callbacks.onSuccess = [this] { events_.push_back("success"); };
    callbacks.onDeleted = [this] { events_.push_back("deleted"); };
    // The trailing part is joined to the key, so a message that names a user can be compared as
    // one string.
    callbacks.onMessage = [this](const ulvi::PinMessage& m) { events_.push_back(m.key + m.trailing); };
    ulvi::PatternConfigDeps deps;
    deps.history = store_.get();
    deps.session = &session_;
    deps.reader = reader;
    deps.scheduler = &scheduler_;
    return std::make_unique<PatternConfigStore>(ulvi::PatternConfigParams{"ann", "ann", "Pw-of-ann", "*"}, callbacks,
                                                deps);
  }
  void draw(PatternConfigStore& s, std::vector<int> dots) { run(s.handlePatternComplete(std::move(dots))); }

  tevra::test::FakeAccounts accounts_;
  tevra::test::FakeSession session_{accounts_};
  std::vector<std::string> events_;
};

TEST_F(PatternConfig, TheConfirmationNeedsFourDotsInTheSameOrderAndAMismatchKeepsTheFirst) {
  auto s = open();
  draw(*s, {0, 1, 2, 5});  // before the start: ignored
  EXPECT_EQ(s->step(), PatternConfigStep::explanation);
  s->start();
  draw(*s, {0, 1, 2});
  EXPECT_EQ(events_, std::vector<std::string>{"auth.pattern.setup.minimum_points"});
  EXPECT_FALSE(s->firstPattern());
  draw(*s, {0, 1, 2, 5});
  EXPECT_EQ(s->step(), PatternConfigStep::confirmPattern);
  // Neither this nor the five dots below replace the first pattern: the longer one begins with the
  // right four but must match as a whole. A mismatch is a state to be read, not a message, so the
  // event list stays at one entry.
  draw(*s, {5, 2, 1, 0});  // the same dots reversed
  EXPECT_TRUE(s->mismatch());
  draw(*s, {0, 1, 2, 5, 8});
  EXPECT_TRUE(s->mismatch());
  EXPECT_TRUE(events_.size() == 1);
  draw(*s, {0, 1, 2, 5});
  EXPECT_EQ(events_.back(), "success");
  EXPECT_EQ(run(store_->getDecryptedPasswordWithPattern("ann", {0, 1, 2, 5})), std::optional<std::string>("Pw-of-ann"));
}

TEST_F(PatternConfig, AFailedSaveShowsItsErrorAndKeepsTheConfirmationStep) {
  // Makes the write of her credentials fail. The store must then leave the saving state and stay
  // at the confirmation, so that the pattern can be drawn again.
  state_->failingWrites.insert("user_credentials_ann");
  auto s = open();
  s->start();
  draw(*s, {3, 4, 5, 8});
  draw(*s, {3, 4, 5, 8});
  EXPECT_EQ(s->message().key, "auth.pattern.setup.save_error");
  EXPECT_FALSE(s->isSaving());
  EXPECT_EQ(s->step(), PatternConfigStep::confirmPattern);
  EXPECT_TRUE(std::find(events_.begin(), events_.end(), "success") == events_.end());
}

TEST_F(PatternConfig, DeletingWarnsFirstThenRemovesEverythingAndReportsADeletion) {
  // The same user gets a pattern and a code, which together make one history entry. Deleting has
  // to remove both, so afterwards the code opens nothing and the stored entry is gone.
  run(store_->saveEncryptedPasswordWithPattern(*makeUser("ann", "*"), "Pw-of-ann", {0, 4, 8, 7}, "*"));
  run(store_->saveEncryptedPassword(*makeUser("ann", "*"), "Pw-of-ann", "1357", "*"));
  auto s = open();
  run(s->confirmDelete());  // no warning shown yet: nothing happens
  EXPECT_TRUE(store_->loginHistory().size() == 1);
  s->requestDelete();
  EXPECT_TRUE(s->confirmingDelete());
  run(s->confirmDelete());
  EXPECT_EQ(events_, std::vector<std::string>{"deleted"});
  EXPECT_EQ(run(store_->getDecryptedPassword("ann", "1357")), std::nullopt);
  EXPECT_EQ(stored("user_credentials_ann"), std::nullopt);
}

TEST_F(PatternConfig, ABadgeOfAnotherUserIsRefusedAndOneOfNobodyIsRegistered) {
  // Declared before the store that gets its address, so it is destroyed after it.
  tevra::test::FakeBadgeReader reader;
  run(store_->saveBadgeForUser(*makeUser("bob", "*"), "04AA", "Pw-of-bob", "*"));
  auto s = open(&reader);
  // This badge belongs to bob, and the refusal carries his name. The next one is free and gets
  // registered for ann.
  reader.insert("04AA");
  tevra::test::pumpManual(scheduler_, [&] { return !events_.empty(); });
  EXPECT_EQ(events_, std::vector<std::string>{"auth.badge.already_registeredbob"});
  reader.insert("1234567890");
  tevra::test::pumpManual(scheduler_, [&] { return s->isBadgeRegistered(); });
  // Of the ten digits only the last four are given out, and the whole number must not be printed.
  EXPECT_EQ(s->badgeSuffix(), std::optional<std::string>("7890"));
  // Success is reported only after this delay, not with the registration itself.
  scheduler_.advance(PatternConfigStore::kBadgeCloseDelay);
  EXPECT_EQ(events_.back(), "success");
  EXPECT_FALSE(printed("1234567890"));
}

}  // namespace
