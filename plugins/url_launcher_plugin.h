#pragma once

#include <functional>
#include <string>

#include "engine/plugin_registrar.h"

// The url launcher plug-in: opens links in the system's browser or mail client.
namespace plugins {
inline constexpr const char* kUrlLauncherPlugin = "UrlLauncherPlugin";
inline constexpr const char* kUrlLauncherPluginMethodChannel = "url_launcher/methods";

struct UrlLauncherOptions {
  // Opens `uri` in the desktop's default application for it and answers whether it did. Empty: GIO's default
  // handler of the URI (g_app_info_launch_default_for_uri).
  std::function<bool(const std::string& uri)> open{};
  // Whether an application is set for `scheme` (lower case). Empty: GIO's default handler of the scheme.
  std::function<bool(const std::string& scheme)> hasHandler{};
};

// Behind "url_launcher/methods":
//   "canLaunch" {"url": text}: true when the link may be opened and an application takes its scheme;
//   "launch" {"url": text}: opens it; true when it was opened.
// Only http and https links with a host, and mailto links, are ever opened; any other scheme, a link holding
// blanks or control characters, and text that is no URI answer false without anything being started. A call
// without a text "url" answers the error "bad_args".
void registerUrlLauncherPlugin(engine::PluginRegistrar& registrar, UrlLauncherOptions options = {});
// The scheme of `uri` in lower case when the plug-in would open it, else empty.
std::string openableScheme(const std::string& uri);
}  // namespace plugins

extern "C" void url_launcher_plugin_register_with_registrar(engine::PluginRegistrar* registrar);
