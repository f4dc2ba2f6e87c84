#include "plugins/screen_info_plugin.h"

#include "plugins/plugin_channels.h"

extern "C" void screen_info_plugin_register_with_registrar(engine::PluginRegistrar* registrar) {
  // Its calls answer "unimplemented" until the features that use it are built.
  plugins::registerUnimplementedChannels(*registrar, {plugins::kScreenInfoPluginMethodChannel});
}
