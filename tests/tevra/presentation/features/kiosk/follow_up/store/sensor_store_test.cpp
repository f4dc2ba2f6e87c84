// The single-room preview on virtual time: the admin refusal, the frame pair, one chain across starts and
// stops, the 403 refusal, the follow-up switch and bad frames.
#include "tevra/presentation/features/kiosk/follow_up/store/sensor_store.h"

#include <gtest/gtest.h>

#include "base/sys/clock.h"
#include "tests/tevra/presentation/features/kiosk/follow_up/store/follow_up_fixture.h"
#include "ulvi_common/core/models/observables/observable_room.h"

namespace tevra::kiosk::follow_up {
namespace {

using base::async::Millis;
using test::coreRoom;
using test::FakePreviews;

class SensorStoreTest : public ::testing::Test {
 protected:
  SensorStoreTest() {
    SensorStoreOptions o;
    o.preview = previews.source();
    o.isAdmin = [this] { return admin; };
    o.scheduler = &scheduler;
    store = std::make_unique<SensorStore>(std::move(o));
  }
  void wait(int ms) { scheduler.advance(Millis(ms)); }

  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler scopedScheduler{scheduler};
  base::sys::FakeClock clock;
  base::sys::ScopedClock scopedClock{clock};
  FakePreviews previews{scheduler};
  bool admin = false;
  std::unique_ptr<SensorStore> store;
  RoomPtr a = coreRoom("a"), b = coreRoom("b");
  const std::string red = test::jpegBase64(40, 30, 0xFF0000), blue = test::jpegBase64(40, 30, 0x0000FF);
};

TEST_F(SensorStoreTest, AnAdminIsRefusedWithoutARequest) {
  admin = true;
  store->startGettingImage(a);
  EXPECT_TRUE(store->previewAccessDenied());
  EXPECT_FALSE(store->isGettingImage());
  wait(2000);
  EXPECT_TRUE(previews.calls().empty());
}

TEST_F(SensorStoreTest, FramesPairUpAndTheNextFetchFollowsHalfASecondAfterTheAnswer) {
  store->startGettingImage(a);
  wait(1);
  ASSERT_EQ(previews.calls().size(), 1u);
  wait(1000);  // a slow answer: nothing beside it
  EXPECT_EQ(previews.calls().size(), 1u);
  clock.advance(Millis(1001));
  previews.answer(0, red);
  const FramePtr first = store->previewImage();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(store->previousFrame(), first);
  EXPECT_EQ(store->previewImageDate(), clock.now());

  wait(499);
  EXPECT_EQ(previews.calls().size(), 1u);
  wait(1);
  ASSERT_EQ(previews.calls().size(), 2u);
  previews.answer(1, blue);
  EXPECT_EQ(store->previousFrame(), first);
  EXPECT_NE(store->previewImage(), first);

  // An answer without image, and a bad one, change nothing; the fetching goes on.
  const FramePtr second = store->previewImage();
  wait(500);
  previews.answer(2, std::nullopt);
  wait(500);
  previews.answer(3, "%%%");
  EXPECT_EQ(store->previewImage(), second);
  EXPECT_EQ(store->previousFrame(), first);
  wait(500);
  EXPECT_EQ(previews.calls().size(), 5u);
}

TEST_F(SensorStoreTest, EveryStartAndStopEndsTheChainBefore) {
  // Stopped while a fetch runs: its answer changes nothing and nothing more is asked.
  store->startGettingImage(a);
  wait(1);
  ASSERT_EQ(previews.calls().size(), 1u);
  (void)store->StopGettingImage();
  previews.answer(0, red);
  EXPECT_EQ(store->previewImage(), nullptr);
  wait(2000);
  EXPECT_EQ(previews.calls().size(), 1u);

  // Started for b while a's fetch runs: only b's pictures come.
  store->startGettingImage(a);
  wait(1);
  store->startGettingImage(b);
  wait(1);
  ASSERT_EQ(previews.oids(), (std::vector<std::string>{"a", "a", "b"}));
  previews.answer(1, red);
  EXPECT_EQ(store->previewImage(), nullptr);
  previews.answer(2, blue);
  ASSERT_NE(store->previewImage(), nullptr);

  // Started again for the same room, with a fetch scheduled and another running: one chain goes on.
  store->startGettingImage(b);
  store->startGettingImage(b);
  wait(1);
  ASSERT_EQ(previews.calls().size(), 4u);
  wait(600);
  store->startGettingImage(b);
  wait(1);
  ASSERT_EQ(previews.calls().size(), 5u);
  previews.answer(3, red);  // the older chain's answer: dropped, nothing scheduled
  EXPECT_EQ(store->previewImage(), nullptr);
  previews.answer(4, blue);
  for (std::size_t next = 5; next < 9; ++next) {
    wait(500);
    ASSERT_EQ(previews.calls().size(), next + 1) << "one chain: one fetch per answer";
    previews.answer(next, blue);
  }
}

TEST_F(SensorStoreTest, ARefusalEndsTheFetchingUntilTheNextStart) {
  store->startGettingImage(a);
  wait(1);
  previews.answer(0, red);
  wait(500);
  previews.deny(1);
  EXPECT_TRUE(store->previewAccessDenied());
  EXPECT_FALSE(store->isGettingImage());
  wait(2000);
  EXPECT_EQ(previews.calls().size(), 2u);

  store->startGettingImage(a);
  EXPECT_FALSE(store->previewAccessDenied());
  wait(1);
  EXPECT_EQ(previews.calls().size(), 3u);
}

TEST_F(SensorStoreTest, FollowUpSwitchedOffStopsAtOnceAndOnStartsAfresh) {
  store->startGettingImage(a);
  wait(1);
  previews.answer(0, red);
  ASSERT_NE(store->previewImage(), nullptr);
  // Off with a fetch scheduled: it never runs, and the pictures go.
  test::setFollowUp(a, false);
  EXPECT_EQ(store->previewImage(), nullptr);
  EXPECT_EQ(store->previousFrame(), nullptr);
  wait(3000);
  EXPECT_EQ(previews.calls().size(), 1u);

  test::setFollowUp(a, true);
  wait(1);
  ASSERT_EQ(previews.calls().size(), 2u);
  // Off with a fetch running: its answer brings no picture.
  test::setFollowUp(a, false);
  previews.answer(1, red);
  EXPECT_EQ(store->previewImage(), nullptr);
  wait(3000);
  EXPECT_EQ(previews.calls().size(), 2u);

  // Started while the room's follow-up is off (the switch's own restart): nothing until it is on.
  store->startGettingImage(a);
  wait(1000);
  EXPECT_EQ(previews.calls().size(), 2u);
  test::setFollowUp(a, true);
  wait(1);
  EXPECT_EQ(previews.calls().size(), 3u);
}

TEST(PreviewFrameTest, OnlyPicturesWithinTheLimitsDecode) {
  const PreviewLimits limits{.maxTextBytes = 32 * 1024, .maxPixels = 100 * 100};
  struct Case {
    const char* name;
    std::string text;
    int decodeWidth;
    int width;  // 0: refused
    int height;
  };
  const Case cases[] = {
      {"small picture kept at its size", test::jpegBase64(50, 20), 80, 50, 20},
      {"wide picture scaled down", test::jpegBase64(100, 50), 40, 40, 20},
      {"own width when none asked", test::jpegBase64(100, 50), 0, 100, 50},
      {"not Base64", "@@@@", 80, 0, 0},
      {"Base64 of no picture", "aGVsbG8gd29ybGQ=", 80, 0, 0},
      {"empty", "", 80, 0, 0},
      {"over the pixel limit", test::jpegBase64(101, 100), 80, 0, 0},
      {"over the text limit", std::string(33 * 1024, 'A'), 80, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.width == 0) {
      EXPECT_THROW(decodePreviewFrame(c.text, c.decodeWidth, limits), PreviewDecodeError);
      continue;
    }
    const auto frame = decodePreviewFrame(c.text, c.decodeWidth, limits);
    EXPECT_EQ(frame->width, c.width);
    EXPECT_EQ(frame->height, c.height);
    EXPECT_NE(frame->picture, nullptr);
    EXPECT_FALSE(frame->bytes.empty());
  }
}

}  // namespace
}  // namespace tevra::kiosk::follow_up
