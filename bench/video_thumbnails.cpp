// Twenty event video thumbnails opening through the load queue against a loopback server serving a short
// WebM clip: the time to the first prerolled picture, to all twenty, and the resident memory with the twenty
// paused. Run under Xvfb: `xvfb-run -a build/bench/video_thumbnails`. A report only; nothing is asserted.
#include <glib.h>
#include <gst/gst.h>
#include <gtk/gtk.h>
#include <gtkmm/box.h>
#include <gtkmm/main.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/window.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/async/glib_scheduler.h"
#include "tests/support/net/fake_server.h"
#include "tevra/presentation/features/video_player/media/media_player.h"
#include "tevra/presentation/features/video_player/store/video_player_store.h"
#include "tevra/presentation/features/video_player/video_load_queue.h"
#include "tevra/presentation/features/video_player/widgets/tevra_video_switch.h"
#include "ulvi_common/core/models/observables/observable_alert.h"
#include "ulvi_common/domain/usecase/alert/get_video_url_use_case.h"

namespace {

using namespace tevra::video_player;

// Encodes 90 test frames at 30 per second, so a clip of 3 seconds, into a temporary file, then
// returns its bytes and deletes the file. The process id in the file name keeps two runs at once
// apart. An empty string means no clip, and main ends on it.
std::string makeClip() {
  const auto file = std::filesystem::temp_directory_path() / ("tevra-bench-" + std::to_string(::getpid()) + ".webm");
  const std::string description =
      "videotestsrc num-buffers=90 ! video/x-raw,width=640,height=480,framerate=30/1 ! vp8enc deadline=1 ! webmmux "
      "! filesink location=\"" +
      file.string() + "\"";
  GstElement* pipeline = gst_parse_launch(description.c_str(), nullptr);
  if (!pipeline) return {};
  gst_element_set_state(pipeline, GST_STATE_PLAYING);
  GstBus* bus = gst_element_get_bus(pipeline);
  // Blocks until the pipeline reports its end or an error, at most 30 seconds; on a timeout the
  // result is null and there is no message to release. The end is posted once the sink has taken
  // the last data.
  if (GstMessage* end = gst_bus_timed_pop_filtered(bus, 30 * GST_SECOND,
                                                   static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)))
    gst_message_unref(end);
  gst_object_unref(bus);
  // GStreamer wants an element in the NULL state before its last reference goes; this also closes
  // the file before it is read below.
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(pipeline);
  std::ifstream in(file, std::ios::binary);
  std::string bytes(std::istreambuf_iterator<char>(in), {});
  std::filesystem::remove(file);
  return bytes;
}

// The second field of statm is the resident set in pages: with 4096-byte pages, 25,600 pages give
// 102,400 KiB. An unreadable file gives 0.
long residentKiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

}  // namespace

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv) || !ensureMediaEngine()) {
    std::fprintf(stderr, "video_thumbnails: no display or no GStreamer; nothing measured\n");
    return 1;
  }
  const std::string clip = makeClip();
  if (clip.empty()) {
    std::fprintf(stderr, "video_thumbnails: no VP8 encoder; nothing measured\n");
    return 1;
  }
  Gtk::Main::init_gtkmm_internals();
  // Declared ahead of the queue and the thumbnails, which keep pointers to it, so that it is
  // destroyed after them.
  base::async::GlibScheduler scheduler;
  base::async::ScopedScheduler installed{scheduler};
  tevra::test::FakeServer server;
  // The handler holds the clip by reference, so the clip must outlive the server; each reply gets
  // its own copy.
  server.route("GET", "/report/video/*", [&clip](const tevra::test::RecordedRequest&) {
    tevra::test::Reply reply;
    reply.headers.emplace_back("Content-Type", "video/webm");
    reply.body = clip;
    return reply;
  });
  // Taken once the toolkit, the media engine, the clip and the server exist, so their memory
  // counts in both figures.
  const long before = residentKiB();
  Gtk::Window window;
  window.set_default_size(1280, 800);
  Gtk::ScrolledWindow scroll;
  Gtk::Box strip(Gtk::ORIENTATION_HORIZONTAL, 8);
  scroll.add(strip);
  window.add(scroll);
  window.show_all();
  VideoLoadQueue queue(&scheduler);
  std::vector<std::unique_ptr<TevraVideoSwitch>> thumbnails;
  // The clock starts before the widgets are built, so their construction is part of both times.
  const gint64 start = g_get_monotonic_time();
  for (int i = 0; i < 20; ++i) {
    TevraVideoSwitch::Deps deps;
    deps.queue = &queue;
    deps.scheduler = &scheduler;
    deps.screenWidth = 400;
    // Each thumbnail asks for its own path, t0 to t19, and the one wildcard route answers them
    // all.
    const std::string url = server.url("/report/video/t" + std::to_string(i) + "?o=bench");
    deps.store = std::make_shared<VideoPlayerStore>(
        [url](ulvi::usecase::GetVideoUrlParams) -> base::async::Task<ulvi::usecase::GetVideoUrlResult> {
          co_return ulvi::usecase::GetVideoUrlResult::succeeded(url);
        });
    auto alert = std::make_shared<ulvi::ObservableAlert>(ulvi::AlertInit{.id = "a" + std::to_string(i)});
    thumbnails.push_back(std::make_unique<TevraVideoSwitch>(alert, std::move(deps)));
    strip.pack_start(*thumbnails.back(), Gtk::PACK_SHRINK);
  }
  gint64 first = 0;
  const gint64 bound = start + 120 * G_USEC_PER_SEC;
  for (;;) {
    // Sleeps until an event source is ready, then runs it; the counts below are made afresh after
    // each such turn.
    g_main_context_iteration(nullptr, TRUE);
    int ready = 0;
    for (const auto& t : thumbnails)
      if (t->openRequested() && !t->holdsSlot() && t->player() && t->player()->duration().count() > 0) ++ready;
    // Zero stands for not yet seen, so only the first turn with a ready thumbnail sets the time.
    if (ready > 0 && first == 0) first = g_get_monotonic_time();
    if ((ready == 20 && queue.activeLoads() == 0) || g_get_monotonic_time() > bound) break;
  }
  const gint64 all = g_get_monotonic_time();
  std::printf("video_thumbnails: first picture after %.1f ms, twenty after %.1f ms\n", (first - start) / 1000.0,
              (all - start) / 1000.0);
  std::printf("video_thumbnails: resident memory %ld KiB before, %ld KiB with twenty paused thumbnails\n", before,
              residentKiB());
  // The thumbnails use the queue and the scheduler and sit in the strip, so they go while those
  // still exist.
  thumbnails.clear();
  return 0;
}
