/*
 * Walks the PIN set-up store through its steps with a stubbed password check, a fake card reader
 * and hand-driven time. The password comes with the parameters or, in change mode, from an entry
 * that is checked first. Two equal PINs then encrypt it into the login history, or a badge stores
 * it without any PIN. Results come back through callbacks that the fixture counts and collects, so
 * a double completion or an error shown beside a success would be noticed.
 */
#include "ulvi_common/presentation/login/store/pin_setup_store.h"

#include "tests/ulvi_common/domain/store/login/login_history_fixture.h"
#include "tests/ulvi_common/presentation/login/store/fake_badge_reader.h"

namespace {

using tevra::test::FakeBadgeReader;
using ulvi::PinSetupStep;
using ulvi::PinSetupStore;

class PinSetup : public tevra::test::LoginHistoryTest {
 protected:
  // The parameters are given by position: user name, e-mail, known password, "*" and an optional
  // true for change mode. Without a reader the set-up runs with PINs only.
  std::unique_ptr<PinSetupStore> open(ulvi::PinSetupParams params, ulvi::BadgeReader* reader = nullptr) {
    ulvi::PinSetupCallbacks callbacks;
    callbacks.onComplete = [this] { ++completed_; };
    callbacks.onSkip = [this] { ++skipped_; };
    // Key and trailing text are joined without a space, which is why an expected message below
    // ends in "registereddora".
    callbacks.onMessage = [this](const ulvi::PinMessage& m) { messages_.push_back(m.key + m.trailing); };
    ulvi::PinSetupDeps deps;
    deps.history = store_.get();
    deps.reader = reader;
    deps.checkPassword = [this](std::string login, std::string password) -> base::async::Task<bool> {
      // Keeps the name that was sent, since the check itself accepts the one password for any
      // name.
      checkedLogins_.push_back(login);
      co_return password == "Pw-of-ann";
    };
    deps.scheduler = &scheduler_;
    return std::make_unique<PinSetupStore>(std::move(params), callbacks, deps);
  }

  // Through both PIN steps by typing, as the automatic moves do.
  void typeBoth(PinSetupStore& s, const std::string& first, const std::string& second) {
    s.setFirstPinText(first);
    scheduler_.advance(PinSetupStore::kAutoAdvanceDelay);
    // A failed assertion leaves only this helper; the calling test goes on.
    ASSERT_EQ(s.step(), PinSetupStep::confirmPin);
    s.setConfirmPinText(second);
    scheduler_.advance(PinSetupStore::kAutoAdvanceDelay);
    scheduler_.runUntilIdle();
  }

  int completed_ = 0;
  int skipped_ = 0;
  std::vector<std::string> messages_;
  std::vector<std::string> checkedLogins_;
};

TEST_F(PinSetup, MatchingPinsStoreThePasswordUnderBothNamesAndADifferentOneStoresNothing) {
  auto s = open({"ann", "ann@example.com", "Pw-of-ann", "*"});
  s->start();
  // The last digit differs. The store stays at the confirmation, so the user can correct it
  // without entering the first PIN again.
  typeBoth(*s, "1357", "1358");
  EXPECT_EQ(s->step(), PinSetupStep::confirmPin);
  EXPECT_FALSE(s->canConfirm());
  EXPECT_TRUE(s->pinsMismatch()) << "a whole confirmation that differs is said so";
  EXPECT_EQ(stored("user_credentials_ann"), std::nullopt);
  EXPECT_EQ(completed_, 0);
  EXPECT_TRUE(messages_.empty());
  s->setConfirmPinText("135");
  EXPECT_FALSE(s->pinsMismatch()) << "not while it is being typed";

  s->setConfirmPinText("1357");
  EXPECT_FALSE(s->pinsMismatch());
  // The button inside the 300 ms and the automatic save: one save, one completion.
  s->validateAndSavePin().detach();
  scheduler_.advance(PinSetupStore::kAutoAdvanceDelay);
  scheduler_.runUntilIdle();
  EXPECT_EQ(completed_, 1);
  // The PIN is wiped from the store once it has been saved.
  EXPECT_EQ(s->firstPin(), "");
  EXPECT_EQ(run(store_->getDecryptedPassword("ann", "1357")), std::optional<std::string>("Pw-of-ann"));
  EXPECT_EQ(run(store_->getDecryptedPassword("ann@example.com", "1357")), std::optional<std::string>("Pw-of-ann"));

  // The same e-mail as the user name: one record.
  auto once = open({"bob", "bob", "Pw-of-bob", "*"});
  once->start();
  typeBoth(*once, "2468", "2468");
  EXPECT_EQ(completed_, 2);
  // Two records for ann, one under her user name and one under her e-mail, and a single one for
  // bob, whose two names are equal.
  EXPECT_EQ(store_->loginHistory().size(), 3u);
}

TEST_F(PinSetup, AStorageThatRefusesWritesShowsTheErrorNotTheSuccess) {
  // The refused write must leave the user at the confirmation with both PINs kept, or canConfirm()
  // could not be true below.
  state_->failingWrites.insert("user_credentials_ann");
  auto s = open({"ann", "", "Pw-of-ann", "*"});
  s->start();
  typeBoth(*s, "1357", "1357");
  EXPECT_EQ(completed_, 0);
  EXPECT_EQ(messages_, std::vector<std::string>{"auth.pin.setup.error.not_stored"});
  EXPECT_EQ(s->step(), PinSetupStep::confirmPin);
  EXPECT_FALSE(s->isBusy());
  EXPECT_TRUE(s->canConfirm());  // the user may confirm again

  // Removal follows the same rule as saving: a refused delete gives a message and no completion.
  state_->failingDeletes.insert("user_credentials_carl");
  auto del = open({"carl", "", "", "*", true});
  run(del->removePin());
  EXPECT_EQ(messages_.back(), "auth.pin.setup.error.not_deleted");
  EXPECT_EQ(completed_, 0);
}

TEST_F(PinSetup, ChangeModeAsksForTheCurrentPasswordBeforeAnyPinOrBadge) {
  FakeBadgeReader reader;
  // The password is empty in change mode, so there is nothing a PIN or a badge could protect yet
  // and the badge is not offered.
  auto s = open({"ann", "ann@example.com", "", "*", true}, &reader);
  EXPECT_FALSE(s->offersBadge());
  reader.insert("04A1B2C3D4");
  // The reader delivers an insertion on a later loop turn, so the message exists only after the
  // loop has run.
  scheduler_.runUntilIdle();
  EXPECT_EQ(messages_, std::vector<std::string>{"auth.badge.setup.password_required"});
  EXPECT_EQ(stored("user_badge_credentials_ann"), std::nullopt);

  s->start();
  ASSERT_EQ(s->step(), PinSetupStep::currentPassword);
  run(s->submitCurrentPassword("wrong"));
  EXPECT_EQ(s->step(), PinSetupStep::currentPassword);
  EXPECT_EQ(s->passwordError()->key, "auth.pin.setup.error.password_incorrect");
  run(s->submitCurrentPassword("Pw-of-ann"));
  // Both attempts are checked under the e-mail address, not under the user name "ann".
  EXPECT_EQ(checkedLogins_, (std::vector<std::string>{"ann@example.com", "ann@example.com"}));
  ASSERT_EQ(s->step(), PinSetupStep::firstPin);
  EXPECT_TRUE(s->offersBadge());
  typeBoth(*s, "9753", "9753");
  EXPECT_EQ(completed_, 1);
  // The password entered in the first step is what the new PIN encrypts.
  EXPECT_EQ(run(store_->getDecryptedPassword("ann", "9753")), std::optional<std::string>("Pw-of-ann"));
}

TEST_F(PinSetup, ABadgeOfAnotherUserIsRefusedAndOneLyingInTheReaderIsRegisteredAtOnce) {
  run(store_->saveBadgeForUser(named("dora"), "CAFE01", "Pw-of-dora", "*"));
  FakeBadgeReader reader;
  {
    auto s = open({"ann", "", "Pw-of-ann", "*"}, &reader);
    // The reader is claimed as soon as the store is built, before start(). The end of this block
    // destroys the store, which must give the claim back.
    EXPECT_EQ(reader.claims(), 1);
    s->start();
    reader.insert("CAFE01");
    scheduler_.runUntilIdle();
    // The card already belongs to dora, so it is refused by her name and the PIN step goes on
    // undisturbed.
    EXPECT_EQ(messages_, std::vector<std::string>{"auth.badge.already_registereddora"});
    EXPECT_EQ(s->step(), PinSetupStep::firstPin);
    EXPECT_FALSE(s->isBadgeProcessing());
  }
  EXPECT_EQ(reader.claims(), 0);

  // Puts a card in place without an insertion event, so the new store has to look for one itself.
  // It does so on opening: start() is never called here.
  reader.setPresent("AB12");
  auto s = open({"ann", "", "Pw-of-ann", "*"}, &reader);
  scheduler_.runUntilIdle();
  EXPECT_TRUE(s->isBadgeSuccess());
  EXPECT_EQ(s->badgeSuffix(), std::optional<std::string>("AB12"));
  EXPECT_EQ(run(store_->getDecryptedPasswordWithBadge("ann", "AB12")), std::optional<std::string>("Pw-of-ann"));
  // A registered badge completes the set-up without any PIN, once the closing delay has run.
  scheduler_.advance(PinSetupStore::kBadgeCloseDelay);
  EXPECT_EQ(completed_, 1);
}

}  // namespace
