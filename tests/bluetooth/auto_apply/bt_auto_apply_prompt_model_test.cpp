#include "tevra/services/bluetooth/auto_apply/bt_auto_apply_prompt_model.h"

#include <gtest/gtest.h>

#include "base/async/manual_scheduler.h"

namespace tevra::services::bluetooth {
namespace {

using base::async::Millis;

TEST(BtAutoApplyPromptModelTest, TheCountdownAppliesAfterFiveSecondsUnlessAnswered) {
  base::async::ManualScheduler scheduler;
  std::vector<bool> answers;
  BtAutoApplyPromptModel model(
      "ORBPER-1", "Staff", [&](bool a) { answers.push_back(a); }, scheduler);
  model.open();
  EXPECT_EQ(model.secondsLeft(), 5);
  scheduler.advance(Millis(1000));
  EXPECT_EQ(model.secondsLeft(), 4);
  EXPECT_NEAR(model.progress(), 0.2, 1e-9);
  scheduler.advance(Millis(3050));
  EXPECT_EQ(model.secondsLeft(), 1) << "the last second still shows 1";
  EXPECT_TRUE(answers.empty());
  scheduler.advance(Millis(950));
  EXPECT_EQ(answers, (std::vector<bool>{true}));
  scheduler.advance(Millis(5000));
  EXPECT_EQ(answers.size(), 1u) << "one answer";

  std::vector<bool> skipped;
  BtAutoApplyPromptModel skip(
      "h", "c", [&](bool a) { skipped.push_back(a); }, scheduler);
  skip.open();
  scheduler.advance(Millis(2000));
  skip.skip();
  scheduler.advance(Millis(5000));
  EXPECT_EQ(skipped, (std::vector<bool>{false}));

  bool heard = false;
  BtAutoApplyPromptModel gone(
      "h", "c", [&](bool) { heard = true; }, scheduler);
  gone.open();
  gone.dispose();
  scheduler.advance(Millis(6000));
  EXPECT_FALSE(heard) << "a closed dialog answers nothing";
}

}  // namespace
}  // namespace tevra::services::bluetooth
