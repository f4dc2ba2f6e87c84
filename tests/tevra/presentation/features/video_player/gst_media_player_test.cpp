// The media player over the real GStreamer on the GLib loop (bounded waits), against a loopback server that
// serves a clip made here with gst-launch-1.0 (with byte ranges, as a video server does): the stream reaches
// a duration and seeks, a thumbnail prerolls paused at the start and gives its place back, a cut body or a
// 404 fails the opening and still releases, and the same player opens again after a failure or over a
// playing stream.
#include "tevra/presentation/features/video_player/media/gst_media_player.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/window.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#include "base/async/glib_scheduler.h"
#include "tests/support/drive.h"
#include "tests/support/function_ref.h"
#include "tests/support/net/fake_server.h"
#include "tests/tevra/support/ui_test.h"
#include "tevra/presentation/features/video_player/store/video_player_store.h"
#include "tevra/presentation/features/video_player/video_load_queue.h"
#include "tevra/presentation/features/video_player/widgets/tevra_video_switch.h"
#include "ulvi_common/core/models/observables/observable_alert.h"
#include "ulvi_common/domain/usecase/alert/get_video_url_use_case.h"

namespace tevra::video_player {
namespace {

using namespace std::chrono_literals;

// The pipeline reports from its own threads: the loop waits on those events, the bound only ends a stuck run.
bool pump(tevra::test::FunctionRef<bool()> done, std::chrono::milliseconds bound = 20s) {
  return tevra::test::pumpGlib(done, bound);
}

tevra::test::Reply serveRange(const std::string& clip, const tevra::test::RecordedRequest& request) {
  tevra::test::Reply reply;
  reply.headers.emplace_back("Content-Type", "video/webm");
  reply.headers.emplace_back("Accept-Ranges", "bytes");
  std::size_t from = 0;
  if (auto range = request.headers.get("Range"); range && range->starts_with("bytes=")) {
    from = std::min<std::size_t>(std::strtoull(range->c_str() + 6, nullptr, 10), clip.size());
    reply.status = 206;
    reply.headers.emplace_back(
        "Content-Range",
        "bytes " + std::to_string(from) + "-" + std::to_string(clip.size() - 1) + "/" + std::to_string(clip.size()));
  }
  reply.body = clip.substr(from);
  return reply;
}

struct GstMediaPlayerTest : ::testing::Test {
  base::async::GlibScheduler scheduler;
  base::async::ScopedScheduler installed{scheduler};
  tevra::test::FakeServer server;
  std::string clip;

  void SetUp() override {
    if (!ensureMediaEngine()) GTEST_SKIP() << "no GStreamer";
    const auto file = std::filesystem::temp_directory_path() / ("tevra-clip-" + std::to_string(::getpid()) + ".webm");
    const std::string command =
        "gst-launch-1.0 -q videotestsrc num-buffers=60 ! vp8enc ! webmmux ! filesink location=" + file.string() +
        " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) GTEST_SKIP() << "no gst-launch-1.0 with vp8enc (gstreamer1.0-tools)";
    std::ifstream in(file, std::ios::binary);
    clip.assign(std::istreambuf_iterator<char>(in), {});
    std::filesystem::remove(file);
    ASSERT_FALSE(clip.empty());
    server.route("GET", "/report/video/*",
                 [this](const tevra::test::RecordedRequest& r) { return serveRange(clip, r); });
    server.route("GET", "/report/video/cut*", [this](const tevra::test::RecordedRequest&) {
      tevra::test::Reply reply;
      reply.headers.emplace_back("Content-Type", "video/webm");
      reply.bodyLength = clip.size();
      auto sent = std::make_shared<bool>(false);
      reply.bodyPieces = [this, sent]() -> std::string {
        if (*sent) return {};
        *sent = true;
        return clip.substr(0, 200);
      };
      return reply;
    });
    server.route("GET", "/report/video/missing*", tevra::test::Reply::text("no", 404));
  }
};

TEST_F(GstMediaPlayerTest, PlaysAndSeeksTheServersClip) {
  GstMediaPlayer player;
  bool opened = false, failed = false;
  auto open = [&]() -> base::async::Task<void> {
    try {
      co_await player.open(server.url("/report/video/tok?o=u"), true);
      opened = true;
    } catch (...) {
      failed = true;
    }
  };
  open().detach();
  ASSERT_TRUE(pump([&] { return opened || failed; })) << player.lastError();
  ASSERT_TRUE(opened) << player.lastError();
  ASSERT_TRUE(pump([&] { return player.duration() > 0ms; }));
  EXPECT_GT(player.duration(), 1000ms);

  bool sought = false;
  auto seek = [&]() -> base::async::Task<void> {
    co_await player.seek(1000ms);
    sought = true;
  };
  seek().detach();
  ASSERT_TRUE(pump([&] { return sought; })) << player.lastError();
  player.dispose();
}

// A retry opens the same player again: the stream before is stopped off the loop first, and the opening starts
// once it is; the duration reads zero from the call on, until the new stream has one.
TEST_F(GstMediaPlayerTest, OpensAgainAfterAFailureAndOverAPlayingStream) {
  GstMediaPlayer player;
  int opened = 0, failed = 0;
  auto open = [&](std::string path) -> base::async::Task<void> {
    try {
      co_await player.open(server.url(path), true);
      ++opened;
    } catch (...) {
      ++failed;
    }
  };
  open("/report/video/missing?o=u").detach();
  ASSERT_TRUE(pump([&] { return failed == 1; }));
  EXPECT_FALSE(player.lastError().empty());

  open("/report/video/retry?o=u").detach();
  ASSERT_TRUE(pump([&] { return opened == 1 || failed == 2; })) << player.lastError();
  ASSERT_EQ(opened, 1) << player.lastError();
  EXPECT_TRUE(player.lastError().empty());
  ASSERT_TRUE(pump([&] { return player.duration() > 0ms && player.playing(); }));

  // Over the playing stream; a third opening right after supersedes the second.
  open("/report/video/again?o=u").detach();
  EXPECT_EQ(player.duration(), 0ms);
  open("/report/video/last?o=u").detach();
  ASSERT_TRUE(pump([&] { return opened + failed == 4; })) << player.lastError();
  EXPECT_EQ(opened, 2);
  EXPECT_EQ(failed, 2);  // the missing clip and the superseded opening
  ASSERT_TRUE(pump([&] { return player.duration() > 0ms && player.playing(); }));
  player.dispose();
}

TEST_F(GstMediaPlayerTest, ThumbnailsPrerollPausedAndReleaseTheirPlace) {
  VideoLoadQueue queue{&scheduler};
  // In a window, as in the program: a gtksink whose widget has no window opens one of its own around the
  // widget's top, here the thumbnail, and destroys it when its pipeline stops, under the thumbnail's owner.
  Gtk::Window window;
  Gtk::Box strip;
  window.add(strip);
  auto thumbnail = [&](const std::string& token) {
    TevraVideoSwitch::Deps deps;
    deps.queue = &queue;
    deps.scheduler = &scheduler;
    deps.screenWidth = 320;
    const std::string url = server.url("/report/video/" + token + "?o=u");
    deps.store = std::make_shared<VideoPlayerStore>(
        [url](ulvi::usecase::GetVideoUrlParams) -> base::async::Task<ulvi::usecase::GetVideoUrlResult> {
          co_return ulvi::usecase::GetVideoUrlResult::succeeded(url);
        });
    auto made = std::make_unique<TevraVideoSwitch>(
        std::make_shared<ulvi::ObservableAlert>(ulvi::AlertInit{.id = token}), std::move(deps));
    strip.pack_start(*made);
    return made;
  };
  auto good = thumbnail("good");
  auto cut = thumbnail("cut");
  auto missing = thumbnail("missing");
  ASSERT_TRUE(pump([&] {
    return good->openRequested() && cut->openRequested() && missing->openRequested() && queue.activeLoads() == 0 &&
           queue.waiting() == 0;
  }));
  ASSERT_NE(good->player(), nullptr);
  EXPECT_GT(good->player()->duration(), 0ms);
  EXPECT_FALSE(good->player()->playing());
  EXPECT_EQ(good->player()->position(), 0ms);
  EXPECT_FALSE(cut->holdsSlot());
  EXPECT_FALSE(missing->holdsSlot());
  // The engine's error is kept (and logged) with the stream's token masked.
  const auto& error = static_cast<GstMediaPlayer*>(missing->player())->lastError();
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(error.find("missing"), std::string::npos) << error;
}

}  // namespace
}  // namespace tevra::video_player
