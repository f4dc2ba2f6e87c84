#include "plugins/window_manager_plugin.h"

#include "plugins/plugin_channels.h"

extern "C" void window_manager_plugin_register_with_registrar(engine::PluginRegistrar* registrar) {
  // Its calls answer "unimplemented" until the features that use it are built.
  plugins::registerUnimplementedChannels(*registrar, {plugins::kWindowManagerPluginMethodChannel});
}
