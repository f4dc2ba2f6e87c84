// The follow-up switch of the activation dialog: the flag while it runs, one switch at a time, and what a
// failure leaves.
#include "tevra/presentation/features/kiosk/follow_up/store/follow_up_store.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "base/async/completer.h"
#include "tests/tevra/presentation/features/kiosk/follow_up/store/follow_up_fixture.h"

namespace tevra::kiosk::follow_up {
namespace {

TEST(FollowUpStoreTest, OneSwitchAtATimeWithTheFlagUpMeanwhile) {
  std::vector<base::async::Completer<bool>> answers;
  FollowUpStore store([&](RoomPtr) {
    answers.emplace_back();
    return answers.back().future();
  });
  auto room = test::coreRoom("r");
  int successes = 0;
  auto first = store.switchFollowUp(room, [&] { ++successes; });
  EXPECT_TRUE(store.isFollowUpSwitching());
  auto second = store.switchFollowUp(room, [&] { ++successes; });
  ASSERT_TRUE(second.isReady());
  EXPECT_FALSE(second.get());
  EXPECT_EQ(answers.size(), 1u);

  answers[0].complete(true);
  ASSERT_TRUE(first.isReady());
  EXPECT_TRUE(first.get());
  EXPECT_EQ(successes, 1);
  EXPECT_FALSE(store.isFollowUpSwitching());

  // A refused switch: no success, the flag down again.
  auto refused = store.switchFollowUp(room, [&] { ++successes; });
  answers[1].complete(false);
  EXPECT_FALSE(refused.get());
  EXPECT_EQ(successes, 1);
  EXPECT_FALSE(store.isFollowUpSwitching());

  // A failing switch reaches the caller once the flag is down.
  auto failing = store.switchFollowUp(room, [&] { ++successes; });
  answers[2].completeError(std::make_exception_ptr(std::runtime_error("down")));
  EXPECT_FALSE(store.isFollowUpSwitching());
  EXPECT_THROW(failing.get(), std::runtime_error);
}

}  // namespace
}  // namespace tevra::kiosk::follow_up
