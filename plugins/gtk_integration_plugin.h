#pragma once

#include "engine/plugin_registrar.h"

// The gtk integration plug-in: the application's command-line and open notifications, for the deep-link listener.
namespace plugins {
inline constexpr const char* kGtkIntegrationPlugin = "GtkIntegrationPlugin";
inline constexpr const char* kGtkIntegrationPluginMethodChannel = "gtk_integration/methods";
}  // namespace plugins

extern "C" void gtk_integration_plugin_register_with_registrar(engine::PluginRegistrar* registrar);
