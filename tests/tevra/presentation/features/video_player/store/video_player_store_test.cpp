// The event video's lookup state over a use case of the test's own (each call answered by hand), and the
// thumbnails' opening gate on the manual clock with stand-in thumbnails.
#include "tevra/presentation/features/video_player/store/video_player_store.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "base/async/completer.h"
#include "base/async/manual_scheduler.h"
#include "tevra/presentation/features/video_player/video_load_queue.h"
#include "ulvi_common/core/models/observables/observable_alert.h"
#include "ulvi_common/domain/usecase/alert/get_video_url_use_case.h"
#include "ulvi_common/utils/logged_url.h"

namespace tevra::video_player {
namespace {

using namespace std::chrono_literals;
using ulvi::usecase::GetVideoUrlParams;
using ulvi::usecase::GetVideoUrlResult;

// Drives the store's lookup states and the load queue's admissions without network, media engine
// or real time. In the store tests initializeVideo reaches a use case that records the call and
// suspends on its completer, until answer completes a chosen call and lets the store take the
// result. The queue tests start coroutines that suspend in acquire, and move the manual clock or
// call release to see who is admitted next. The coroutines are detached, so their progress shows
// only in the store, the queue and the recorded lists.
std::shared_ptr<ulvi::ObservableAlert> alert(std::string id) {
  return std::make_shared<ulvi::ObservableAlert>(ulvi::AlertInit{.id = std::move(id)});
}

struct VideoPlayerStoreTest : ::testing::Test {
  base::async::ManualScheduler scheduler;
  // Declared after the scheduler it refers to, so it is destroyed before it.
  base::async::ScopedScheduler installed{scheduler};
  struct Call {
    std::string video;
    base::async::Completer<GetVideoUrlResult> answer;
  };
  // In order of arrival, also across the steps of one test: the index given to answer counts from
  // the test's first lookup.
  std::vector<Call> calls;
  std::shared_ptr<VideoPlayerStore> store =
      std::make_shared<VideoPlayerStore>([this](GetVideoUrlParams params) -> base::async::Task<GetVideoUrlResult> {
        calls.push_back({params.alert->video(), {}});
        // The future is taken before suspending, and no reference into calls is held across the
        // wait: a later lookup's push_back may move the elements.
        auto answer = calls.back().answer.future();
        auto result = co_await std::move(answer);
        co_return result;
      });

  // Running the scheduler resumes the waiting lookup, so the checks after this call see its
  // outcome. An index with no call behind it throws from at.
  void answer(std::size_t call, GetVideoUrlResult result) {
    calls.at(call).answer.complete(std::move(result));
    scheduler.runUntilIdle();
  }
};

TEST_F(VideoPlayerStoreTest, ReadyVideoIsNotLookedUpAgain) {
  auto a = alert("A1");
  store->initializeVideo(a).detach();
  // Nothing has run the scheduler yet: the loading state and the video id are set within the
  // initializeVideo call itself.
  EXPECT_TRUE(store->isLoading());
  EXPECT_EQ(store->videoId(), "A1");
  EXPECT_FALSE(store->isVideoLoaded());
  answer(0, GetVideoUrlResult::succeeded("https://core.test/report/video/tok?o=u"));
  EXPECT_TRUE(store->isVideoLoaded());
  EXPECT_FALSE(store->isLoading());
  const std::string before = store->toString();
  // The URL holds the video's token: the debug text never shows it.
  EXPECT_EQ(before.find("tok"), std::string::npos);

  store->initializeVideo(a).detach();
  EXPECT_EQ(calls.size(), 1u);
  // The same text as before shows that the second call did not disturb the ready state either.
  EXPECT_EQ(store->toString(), before);
  EXPECT_EQ(store->videoUrl(), "https://core.test/report/video/tok?o=u");
}

// Only the latest lookup's answer lands: an earlier alert's URL never shows on the video asked for now.
TEST_F(VideoPlayerStoreTest, SupersededAnswersAreDropped) {
  store->initializeVideo(alert("A1")).detach();
  store->initializeVideo(alert("A1")).detach();  // still pending: a second lookup
  ASSERT_EQ(calls.size(), 2u);
  // A late failure is dropped like a late success: the second lookup is still pending, so the
  // store stays loading without an error.
  answer(0, GetVideoUrlResult::failure("No video URL from core"));
  EXPECT_TRUE(store->isLoading());
  EXPECT_FALSE(store->hasError());
  answer(1, GetVideoUrlResult::succeeded("https://core.test/v2"));
  EXPECT_TRUE(store->isVideoLoaded());

  store->initializeVideo(alert("B2")).detach();
  store->initializeVideo(alert("C3")).detach();
  // B2 is call 2 and C3 is call 3. The newer one is answered first, so B2's answer arrives when C3
  // is already loaded and must not replace it.
  answer(3, GetVideoUrlResult::succeeded("https://core.test/c3"));
  answer(2, GetVideoUrlResult::succeeded("https://core.test/b2"));
  EXPECT_EQ(store->videoId(), "C3");
  EXPECT_EQ(store->videoUrl(), "https://core.test/c3");

  // A reset leaves a pending answer nowhere to land.
  store->initializeVideo(alert("D4")).detach();
  store->reset();
  answer(4, GetVideoUrlResult::succeeded("https://core.test/d4"));
  EXPECT_FALSE(store->isVideoLoaded());
  EXPECT_EQ(store->videoId(), "");
}

TEST_F(VideoPlayerStoreTest, FailuresEndInNotAvailableOrError) {
  struct Case {
    const char* name;
    GetVideoUrlResult result;
    // The expected error flag is the opposite of this one: a case ends in one state or the other,
    // not in both.
    bool notAvailable;
    std::string message;
  };
  // The first two results differ only in their message, and that decides between not available and
  // error. Results without a message get the general one, and a successful lookup still fails when
  // its URL is not http or https.
  const std::vector<Case> cases = {
      {"no video anywhere", GetVideoUrlResult::failure("Video file not available"), true, "Video file not available"},
      {"server threw", GetVideoUrlResult::failure("No video URL from Core EU"), false, "No video URL from Core EU"},
      {"success without URL", GetVideoUrlResult{true, std::nullopt, std::nullopt}, false, "Failed to get video URL"},
      {"failure without message", GetVideoUrlResult{}, false, "Failed to get video URL"},
      {"file URL", GetVideoUrlResult::succeeded("file:///etc/passwd"), false, "Unsupported video URL"},
      {"pipeline-like URL", GetVideoUrlResult::succeeded("appsrc://x"), false, "Unsupported video URL"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.name);
    store->initializeVideo(alert("F" + std::to_string(i))).detach();
    // Calls pile up over the loop, so the last entry belongs to this case.
    answer(calls.size() - 1, c.result);
    EXPECT_FALSE(store->isLoading());
    EXPECT_FALSE(store->isVideoLoaded());
    EXPECT_EQ(store->videoUrl(), "");
    EXPECT_EQ(store->isVideoNotAvailable(), c.notAvailable);
    EXPECT_EQ(store->hasError(), !c.notAvailable);
    EXPECT_EQ(store->errorMessage(), c.message);
  }
  // The last case left an error behind, so this shows the reset clearing it together with its
  // message.
  store->reset();
  EXPECT_FALSE(store->hasError());
  EXPECT_FALSE(store->isVideoNotAvailable());
  EXPECT_EQ(store->errorMessage(), std::nullopt);
}

TEST_F(VideoPlayerStoreTest, ThrowingLookupEndsInError) {
  auto throwing = std::make_shared<VideoPlayerStore>([](GetVideoUrlParams) -> base::async::Task<GetVideoUrlResult> {
    throw std::runtime_error("socket closed");
    // Never reached, but it makes the lambda a coroutine: the exception is thrown inside the task
    // instead of at the plain call.
    co_return GetVideoUrlResult{};
  });
  throwing->initializeVideo(alert("T1")).detach();
  scheduler.runUntilIdle();
  EXPECT_TRUE(throwing->hasError());
  EXPECT_FALSE(throwing->isLoading());
  EXPECT_EQ(throwing->errorMessage(), "socket closed");
}

TEST(VideoPlayerUrls, OnlyHttpAndHttpsArePlayable) {
  for (const char* url : {"http://h/v", "https://h/report/video/t?o=u", "HTTPS://h/v"})
    EXPECT_TRUE(VideoPlayerStore::isPlayableUrl(url)) << url;
  for (const char* url : {"", "https://", "file:///tmp/x.webm", "rtsp://cam/1", "data:video/webm;base64,AA", "/v"})
    EXPECT_FALSE(VideoPlayerStore::isPlayableUrl(url)) << url;
  // The video's token is a capability: logs and metrics keys mask it.
  EXPECT_EQ(ulvi::loggedUrl("/report/video/abc?o=x"), "/report/video/***?…");
}

// ---- the gate ----

struct VideoLoadQueueTest : ::testing::Test {
  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler installed{scheduler};
  VideoLoadQueue queue{&scheduler};
  std::vector<std::string> admitted;

  // Runs up to acquire at once, so with a free queue the name is in the list when the call
  // returns. The name is taken by value because the coroutine may outlive the caller's argument.
  // It does not release; the tests do that by hand.
  base::async::Task<void> arrive(std::string name) {
    co_await queue.acquire();
    admitted.push_back(name);
  }
};

TEST_F(VideoLoadQueueTest, OneAtATimeInOrderOfArrival) {
  arrive("a").detach();
  EXPECT_EQ(admitted, std::vector<std::string>{"a"});
  EXPECT_EQ(queue.activeLoads(), 1);
  arrive("b").detach();
  scheduler.advance(10s);
  arrive("c").detach();
  // The clock is now at 19.999 s. b has waited since 0 s and is one millisecond short of its
  // bypass; c came at 10 s and has waited 9.999 s.
  scheduler.advance(9'999ms);
  EXPECT_EQ(admitted.size(), 1u);

  queue.release();
  // The place passes straight to b inside release, without a scheduler run, so the active count
  // stays at 1.
  EXPECT_EQ(admitted, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(queue.activeLoads(), 1);
  // b's bypass timer finds its grant handed over: nothing happens, c still waits.
  scheduler.advance(1ms);
  EXPECT_EQ(admitted.size(), 2u);
  EXPECT_EQ(queue.activeLoads(), 1);
  queue.release();
  EXPECT_EQ(admitted.back(), "c");
  queue.release();
  EXPECT_EQ(queue.activeLoads(), 0);
}

TEST_F(VideoLoadQueueTest, BypassAfterTwentySecondsAndReleasesStopAtZero) {
  arrive("a").detach();
  arrive("b").detach();
  scheduler.advance(20s);
  EXPECT_EQ(admitted, (std::vector<std::string>{"a", "b"}));
  // b was let in while a still held its place, so two loads count as active and two releases are
  // needed to reach zero.
  EXPECT_EQ(queue.activeLoads(), 2);
  EXPECT_EQ(queue.waiting(), 0u);
  queue.release();
  queue.release();
  EXPECT_EQ(queue.activeLoads(), 0);
  // One release more than there were grants: the count stays at zero instead of going negative.
  queue.release();
  EXPECT_EQ(queue.activeLoads(), 0);
}

// Twenty thumbnails opening through the gate, each taking 2 s: one opening at a time until the bypass, and one
// that left the screen while waiting gives its turn back at once.
TEST_F(VideoLoadQueueTest, TwentyThumbnailsOpenOneAtATime) {
  int opening = 0, most = 0, opened = 0;
  std::vector<bool> onScreen(20, true);
  onScreen[3] = false;
  std::vector<base::async::TimerHandle> openings;
  // Captures the locals by reference, which works because the clock below runs all twenty
  // coroutines to their end before the test returns.
  auto thumbnail = [&](int i) -> base::async::Task<void> {
    co_await queue.acquire();
    // Checked only after the turn has come, since the thumbnail may leave while it waits. Without
    // the release the queue would keep counting it as an active load.
    if (!onScreen[i]) {
      queue.release();
      co_return;
    }
    ++opening;
    most = std::max(most, opening);
    base::async::Completer<void> done;
    openings.push_back(scheduler.after(2s, [done]() mutable { done.complete(); }));
    co_await done.future();
    --opening;
    ++opened;
    queue.release();
  };
  for (int i = 0; i < 20; ++i) thumbnail(i).detach();
  // Nine openings end at 2, 4 and so on up to 18 s, and a tenth is under way. All arrived at 0 s,
  // so the bypass is due at 20 s; the one-at-a-time check has to come before that.
  scheduler.advance(19s);
  EXPECT_EQ(most, 1);
  EXPECT_EQ(opened, 9);  // one finishes every 2 s; the one off screen took no time
  scheduler.advance(60s);
  // All but the one off screen, whether admitted by a release or by the bypass.
  EXPECT_EQ(opened, 19);
  EXPECT_EQ(queue.activeLoads(), 0);
  EXPECT_EQ(queue.waiting(), 0u);
}

}  // namespace
}  // namespace tevra::video_player
