#include "plugins/media_libraries_plugin.h"

#include <memory>
#include <string>

#include "engine/method_channel.h"
#include "plugins/gstreamer_start.h"

#ifdef TEVRA_HAVE_GSTREAMER
#include <gst/gst.h>
#endif

extern "C" void media_libraries_plugin_register_with_registrar(engine::PluginRegistrar* registrar) {
  plugins::gstreamer::beginStart();
  auto channel =
      std::make_shared<engine::MethodChannel>(registrar->messenger(), plugins::kMediaLibrariesPluginMethodChannel);
  channel->setMethodCallHandler([](const engine::MethodCall& call, engine::MethodResponse response) {
    if (call.method != "ensureInitialized") {
      response.notImplemented();
      return;
    }
#ifdef TEVRA_HAVE_GSTREAMER
    // GStreamer's libraries are in place and its start is under way: the players wait for the rest of it (the
    // plug-in registry) before their first pipeline, so the start-up does not. A start that has already ended
    // answers with its outcome.
    if (plugins::gstreamer::starting()) {
      response.success();
      return;
    }
    plugins::gstreamer::finishStart();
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
