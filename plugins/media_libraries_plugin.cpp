#include "plugins/media_libraries_plugin.h"

#include <memory>
#include <string>
#include <thread>

#include "engine/method_channel.h"

#ifdef TEVRA_HAVE_GSTREAMER
#include <gst/gst.h>
#endif

namespace {

#ifdef TEVRA_HAVE_GSTREAMER
// GStreamer's start builds its registry of the machine's plug-ins; with a new registry cache (a first start, a
// fresh home) it scans some hundred plug-in libraries, about a quarter of a second. It starts on a thread of its
// own when the plug-in is registered, so the scan overlaps the application's own start; the start-up's call
// below then only waits for what is left of it (gst_init_check takes GStreamer's init lock).
class EarlyStart {
 public:
  static void begin() { (void)instance(); }
  // On the loop, before GStreamer is used there: the thread's end, and its stack given back.
  static void finish() {
    if (instance().thread_.joinable()) instance().thread_.join();
  }

 private:
  static EarlyStart& instance() {
    static EarlyStart start;
    return start;
  }
  EarlyStart()
      // A failure is reported by the call below, which tries again.
      : thread_([] { (void)gst_init_check(nullptr, nullptr, nullptr); }) {}
  // The process does not end in the middle of the scan: its exit waits for it.
  ~EarlyStart() {
    if (thread_.joinable()) thread_.join();
  }
  std::thread thread_;
};
#endif

}  // namespace

extern "C" void media_libraries_plugin_register_with_registrar(engine::PluginRegistrar* registrar) {
#ifdef TEVRA_HAVE_GSTREAMER
  EarlyStart::begin();
#endif
  auto channel =
      std::make_shared<engine::MethodChannel>(registrar->messenger(), plugins::kMediaLibrariesPluginMethodChannel);
  channel->setMethodCallHandler([](const engine::MethodCall& call, engine::MethodResponse response) {
    if (call.method != "ensureInitialized") {
      response.notImplemented();
      return;
    }
#ifdef TEVRA_HAVE_GSTREAMER
    // Idempotent: the players make the same call before their first pipeline.
    EarlyStart::finish();
    GError* error = nullptr;
    if (gst_init_check(nullptr, nullptr, &error)) {
      response.success();
      return;
    }
    const std::string message = error && error->message ? error->message : "GStreamer could not start";
    if (error) g_error_free(error);
    response.error("unavailable", message);
#else
    response.error("unavailable", "Built without GStreamer");
#endif
  });
  registrar->keep(std::move(channel));
}
