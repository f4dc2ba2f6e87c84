// The multiple follow-up on virtual time with a preview source the test answers: the request budget and
// cadence, refusals, the saved selection, one chain per room, bad frames and the follow-up switch.
#include "tevra/presentation/features/kiosk/follow_up/store/multi_follow_up_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "base/storage/preferences_file.h"
#include "base/sys/clock.h"
#include "tests/base/storage/storage_test_util.h"
#include "tests/tevra/presentation/features/kiosk/follow_up/store/follow_up_fixture.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/data/sharedpref/shared_preference_helper.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::kiosk::follow_up {
namespace {

using base::async::Millis;
using test::coreRoom;
using test::FakePreviews;

class MultiFollowUpTest : public tevra::test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    preferences = std::make_shared<ulvi::SharedPreferenceHelper>(
        std::make_shared<base::storage::PreferencesFile>(dir() / "prefs.json"));
    logger.setCategoryStatus("UI", true);
    store = makeStore();
  }
  void TearDown() override {
    store.reset();
    TempDirTest::TearDown();
  }
  std::unique_ptr<MultiFollowUpStore> makeStore(PreviewLimits limits = {}) {
    MultiFollowUpOptions o;
    o.preferences = preferences;
    o.preview = previews.source();
    o.scheduler = &scheduler;
    o.limits = limits;
    return std::make_unique<MultiFollowUpStore>(std::move(o));
  }
  std::vector<std::string> saved() const {
    return preferences->preferences()
        ->getStringList(MultiFollowUpStore::kWatchedRoomsKey)
        .value_or(std::vector<std::string>{});
  }
  int logged(const std::string& part) const {
    const auto history = logger.logHistory();
    return static_cast<int>(std::count_if(history.begin(), history.end(), [&](const ulvi::LogEntry& e) {
      return e.message.find(part) != std::string::npos;
    }));
  }
  void tick(int n = 1) { scheduler.advance(MultiFollowUpStore::kTick * n); }

  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler scopedScheduler{scheduler};
  base::sys::FakeClock clock;
  base::sys::ScopedClock scopedClock{clock};
  ulvi::Logger logger{scheduler};
  ulvi::Logger* previousLogger = ulvi::Logger::setInstance(&logger);
  std::shared_ptr<ulvi::SharedPreferenceHelper> preferences;
  FakePreviews previews{scheduler};
  std::unique_ptr<MultiFollowUpStore> store;
  const std::string frame = test::jpegBase64(32, 24);

 public:
  ~MultiFollowUpTest() override { ulvi::Logger::setInstance(previousLogger); }
};

TEST_F(MultiFollowUpTest, FiveRoomsShareThreeRequestsAndEachWaitsHalfASecond) {
  std::vector<RoomPtr> rooms;
  for (int i = 1; i <= 5; ++i) rooms.push_back(coreRoom("r" + std::to_string(i)));
  for (const auto& r : rooms) store->watch(r);
  EXPECT_TRUE(store->isRunning());

  tick();
  EXPECT_EQ(previews.oids(), (std::vector<std::string>{"r1", "r2", "r3"}));
  // Quick answers: the next tick asks the two never asked, before anyone asked again.
  for (int i = 0; i < 3; ++i) previews.answer(i, frame);
  tick();
  EXPECT_EQ(previews.oids(), (std::vector<std::string>{"r1", "r2", "r3", "r4", "r5"}));
  for (int i = 3; i < 5; ++i) previews.answer(i, frame);

  // From then on every answer is quick; watch the cadence for a few seconds.
  previews.autoAnswer = frame;
  tick(16);
  std::map<std::string, std::int64_t> lastStart;
  std::map<std::int64_t, int> startsAt;
  for (const auto& c : previews.calls()) {
    if (lastStart.count(c.oid)) {
      EXPECT_GE(c.atMs - lastStart[c.oid], 500) << c.oid << " at " << c.atMs;
    }
    lastStart[c.oid] = c.atMs;
    ++startsAt[c.atMs];
  }
  for (const auto& [at, n] : startsAt) {
    EXPECT_LE(n, 3) << "at " << at;
  }
  EXPECT_LE(previews.maxPending(), 3);
  // Everybody had turns: about one request per room per 750 ms with five rooms sharing three slots.
  for (const auto& r : rooms) {
    EXPECT_GE(lastStart[*r->oid()], 4000 - 1000) << *r->oid();
  }
  ASSERT_NE(store->frame("r5"), nullptr);
  EXPECT_EQ(store->frameDate("r5"), clock.now());
}

TEST_F(MultiFollowUpTest, ASlowRoomIsNotAskedTwiceAndARefusedOneNotUntilWatchedAnew) {
  auto slow = coreRoom("slow"), refused = coreRoom("refused");
  store->watch(slow);
  store->watch(refused);
  tick();
  ASSERT_EQ(previews.oids(), (std::vector<std::string>{"slow", "refused"}));
  previews.answer(1, frame);
  ASSERT_NE(store->frame("refused"), nullptr);
  tick(2);  // 750 ms: the refused room's turn again
  ASSERT_EQ(previews.calls().size(), 3u);
  previews.deny(2);
  EXPECT_TRUE(store->accessDenied("refused"));
  EXPECT_EQ(store->frame("refused"), nullptr);
  EXPECT_EQ(store->frameDate("refused"), std::nullopt);
  EXPECT_EQ(logged("MultiFollowUp: accès refusé sur refused (PreviewAccessDeniedException"), 1);

  // The slow request runs 2 s: nobody is asked meanwhile.
  tick(8);
  EXPECT_EQ(previews.calls().size(), 3u);
  previews.answer(0, frame);
  tick();
  ASSERT_EQ(previews.calls().size(), 4u);
  EXPECT_EQ(previews.calls()[3].oid, "slow");

  // Watched anew, the refused room is asked at the next tick.
  store->watch(refused);
  EXPECT_FALSE(store->accessDenied("refused"));
  tick();
  ASSERT_EQ(previews.calls().size(), 5u);
  EXPECT_EQ(previews.calls()[4].oid, "refused");

  // Unwatched while its request runs: the answer is dropped.
  store->unwatch("slow");
  previews.answer(3, frame);
  EXPECT_EQ(store->frame("slow"), nullptr);
  EXPECT_EQ(store->watchedOids(), std::vector<std::string>{"refused"});
}

TEST_F(MultiFollowUpTest, TheSelectionIsSavedAndRestoredInOrder) {
  // A room without oid is no watch at all.
  store->watch(std::make_shared<ulvi::ObservableRoom>());
  EXPECT_FALSE(store->isRunning());
  EXPECT_FALSE(preferences->preferences()->contains(MultiFollowUpStore::kWatchedRoomsKey));

  auto a = coreRoom("a", true, "A"), b = coreRoom("b", true, "B"), c = coreRoom("c");
  store->watch(b);
  store->watch(a);
  store->watch(c);
  store->watch(b);  // watched again: keeps its place
  EXPECT_EQ(saved(), (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_EQ(store->watchedRooms(), (std::vector<ulvi::WatchedRoom>{{"b", "B"}, {"a", "A"}, {"c", ""}}));

  store->unwatchAll();
  EXPECT_FALSE(store->isRunning());
  EXPECT_EQ(store->watchedCount(), 0u);
  EXPECT_EQ(saved(), (std::vector<std::string>{"b", "a", "c"}));

  // A new store (a new start of the kiosk view) with the rooms in another order, one of them gone.
  store = makeStore();
  auto restore = store->restore({c, a, std::make_shared<ulvi::ObservableRoom>()});
  ASSERT_TRUE(restore.isReady());
  EXPECT_EQ(store->watchedOids(), (std::vector<std::string>{"a", "c"}));
  EXPECT_TRUE(store->isRunning());
  EXPECT_EQ(saved(), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(logged("MultiFollowUp: 1 chambre(s) restaurée(s) puis écartée(s), plus accessibles"), 1);

  store->unwatch("c");
  EXPECT_EQ(saved(), std::vector<std::string>{"a"});
  store->unwatch("a");
  EXPECT_FALSE(store->isRunning());

  store->watch(b);
  store->unwatchAll(true);
  EXPECT_TRUE(saved().empty());
  auto none = store->restore({a, b, c});
  ASSERT_TRUE(none.isReady());
  EXPECT_EQ(store->watchedCount(), 0u);
  EXPECT_FALSE(store->isRunning());
}

TEST_F(MultiFollowUpTest, WatchingARoomAgainKeepsOneRequestAndDropsTheOlderAnswer) {
  auto r = coreRoom("r");
  store->watch(r);
  tick();
  ASSERT_EQ(previews.calls().size(), 1u);
  store->unwatch("r");
  store->watch(r);
  // The first request still runs: no second one beside it.
  tick(4);
  EXPECT_EQ(previews.calls().size(), 1u);
  previews.answer(0, frame);
  EXPECT_EQ(store->frame("r"), nullptr) << "an answer asked under the former watch";
  tick();
  ASSERT_EQ(previews.calls().size(), 2u);
  previews.answer(1, frame);
  EXPECT_NE(store->frame("r"), nullptr);
  EXPECT_EQ(previews.maxPending(), 1);
}

TEST_F(MultiFollowUpTest, ABadFrameKeepsThePreviousPictureAndIsLoggedOnce) {
  store = makeStore({.maxTextBytes = 64 * 1024, .maxPixels = 64 * 64});
  auto r = coreRoom("r");
  store->watch(r);
  tick();
  previews.answer(0, frame);
  const FramePtr good = store->frame("r");
  ASSERT_NE(good, nullptr);
  EXPECT_EQ(good->width, 32);

  const std::string bad[] = {"not base64 at all", "aGVsbG8gd29ybGQ=" /* bytes, no picture */,
                             test::jpegBase64(80, 80) /* over the pixel limit */,
                             std::string(70 * 1024, 'A') /* over the text limit */};
  std::size_t call = 1;
  for (const auto& text : bad) {
    tick(2);
    ASSERT_EQ(previews.calls().size(), call + 1);
    previews.answer(call++, text);
    EXPECT_EQ(store->frame("r"), good);
  }
  EXPECT_EQ(logged("MultiFollowUp: échec de trame sur r"), 1);
  tick(2);
  previews.answer(call, test::jpegBase64(16, 16));
  EXPECT_NE(store->frame("r"), good);
}

TEST_F(MultiFollowUpTest, FollowUpSwitchedOffStopsTheRequestsOfThatRoom) {
  auto on = coreRoom("on"), off = coreRoom("off");
  store->watch(on);
  store->watch(off);
  previews.autoAnswer = frame;
  tick();
  ASSERT_NE(store->frame("off"), nullptr);
  test::setFollowUp(off, false);
  const auto before = previews.calls().size();
  tick(8);
  for (std::size_t i = before; i < previews.calls().size(); ++i) {
    EXPECT_EQ(previews.calls()[i].oid, "on");
  }
  EXPECT_EQ(store->frame("off"), nullptr);

  // A request that ran when the switch went off brings no picture.
  previews.autoAnswer.reset();
  test::setFollowUp(off, true);
  tick(2);
  std::size_t running = previews.calls().size();
  while (running > before && previews.calls()[running - 1].oid != "off") --running;
  ASSERT_GT(running, before);
  --running;
  test::setFollowUp(off, false);
  previews.answer(running, frame);
  EXPECT_EQ(store->frame("off"), nullptr);
}

}  // namespace
}  // namespace tevra::kiosk::follow_up
