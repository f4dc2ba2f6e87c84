/*
 * Connects the platform plug-ins to the engine by asking the registry for a registrar under a
 * plug-in's key and passing it to that plug-in's registration function. The application calls this
 * during activation, once the engine view exists and has been added to the window, with the view
 * itself as the registry.
 */
#include "launcher/generated_plugin_registrant.h"

#include "engine/plugin_registrar.h"
#include "plugins/audio_player_plugin.h"
#include "plugins/gtk_integration_plugin.h"
#include "plugins/karvo_bluetooth_plugin.h"
#include "plugins/media_libraries_plugin.h"
#include "plugins/screen_info_plugin.h"
#include "plugins/secure_storage_plugin.h"
#include "plugins/tray_plugin.h"
#include "plugins/url_launcher_plugin.h"
#include "plugins/video_player_plugin.h"
#include "plugins/window_manager_plugin.h"

// The key and the registration function in a pair must belong to the same plug-in; nothing here
// checks that they match. A new plug-in needs its header, a registrar of its own and the call that
// uses it.
void register_plugins(engine::PluginRegistry* registry) {
  // Every registrar is kept until the last registration, then all are released together.
  auto audio_player = registry->registrarForPlugin(plugins::kAudioPlayerPlugin);
  // The function gets a bare pointer while the local variable keeps ownership, so the registrar
  // outlives the call.
  audio_player_plugin_register_with_registrar(audio_player.get());
  auto secure_storage = registry->registrarForPlugin(plugins::kSecureStoragePlugin);
  secure_storage_plugin_register_with_registrar(secure_storage.get());
  auto gtk_integration = registry->registrarForPlugin(plugins::kGtkIntegrationPlugin);
  gtk_integration_plugin_register_with_registrar(gtk_integration.get());
  auto media_libraries = registry->registrarForPlugin(plugins::kMediaLibrariesPlugin);
  media_libraries_plugin_register_with_registrar(media_libraries.get());
  auto video_player = registry->registrarForPlugin(plugins::kVideoPlayerPlugin);
  video_player_plugin_register_with_registrar(video_player.get());
  auto karvo_bluetooth = registry->registrarForPlugin(plugins::kKarvoBluetoothPlugin);
  karvo_bluetooth_plugin_register_with_registrar(karvo_bluetooth.get());
  auto screen_info = registry->registrarForPlugin(plugins::kScreenInfoPlugin);
  screen_info_plugin_register_with_registrar(screen_info.get());
  auto tray = registry->registrarForPlugin(plugins::kTrayPlugin);
  tray_plugin_register_with_registrar(tray.get());
  auto url_launcher = registry->registrarForPlugin(plugins::kUrlLauncherPlugin);
  url_launcher_plugin_register_with_registrar(url_launcher.get());
  auto window_manager = registry->registrarForPlugin(plugins::kWindowManagerPlugin);
  // The locals go out of scope after this call in reverse order of declaration: the window
  // manager's registrar first, the audio player's last.
  window_manager_plugin_register_with_registrar(window_manager.get());
}
