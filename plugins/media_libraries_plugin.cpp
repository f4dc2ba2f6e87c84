#include "plugins/media_libraries_plugin.h"

#include "plugins/plugin_channels.h"

extern "C" void media_libraries_plugin_register_with_registrar(engine::PluginRegistrar* registrar) {
  // Its calls answer "unimplemented" until the features that use it are built.
  plugins::registerUnimplementedChannels(*registrar, {plugins::kMediaLibrariesPluginMethodChannel});
}
