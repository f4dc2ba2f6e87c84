/*
 * Puts every link through openableScheme before either hook in the options is asked, so a link
 * refused there reaches neither of them. The hooks fall back to GIO when left empty; "canLaunch"
 * asks about the scheme alone, while "launch" passes on the whole link.
 */
#include "plugins/url_launcher_plugin.h"

#include <gio/gio.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "engine/method_channel.h"

namespace plugins {
namespace {

bool gioOpen(const std::string& uri) {
  GError* error = nullptr;
  const bool ok = g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error);
  if (error) {
    g_printerr("url launcher: %s\n", error->message);
    g_error_free(error);
  }
  return ok;
}

// GIO returns a reference of its own, which must be released although only its existence matters
// here.
bool gioHasHandler(const std::string& scheme) {
  GAppInfo* app = g_app_info_get_default_for_uri_scheme(scheme.c_str());
  if (!app) return false;
  g_object_unref(app);
  return true;
}

class UrlLauncher {
 public:
  UrlLauncher(engine::BinaryMessenger& messenger, UrlLauncherOptions options)
      : options_(std::move(options)), channel_(messenger, kUrlLauncherPluginMethodChannel) {
    if (!options_.open) options_.open = gioOpen;
    if (!options_.hasHandler) options_.hasHandler = gioHasHandler;
    channel_.setMethodCallHandler(
        [this](const engine::MethodCall& call, engine::MethodResponse response) { handle(call, std::move(response)); });
  }
  ~UrlLauncher() { channel_.setMethodCallHandler(nullptr); }
  UrlLauncher(const UrlLauncher&) = delete;
  UrlLauncher& operator=(const UrlLauncher&) = delete;

 private:
  void handle(const engine::MethodCall& call, engine::MethodResponse response) {
    if (call.method != "canLaunch" && call.method != "launch") return response.notImplemented();
    const auto* url = call.arguments["url"].getIf<std::string>();
    if (!url) return response.error("bad_args", "url launcher: " + call.method + " needs a text \"url\"");
    const std::string scheme = openableScheme(*url);
    if (scheme.empty()) return response.success(engine::Value(false));
    if (call.method == "canLaunch") return response.success(engine::Value(options_.hasHandler(scheme)));
    // The handler is not looked up first; the opener's own result tells whether it worked.
    response.success(engine::Value(options_.open(*url)));
  }

  UrlLauncherOptions options_;
  engine::MethodChannel channel_;
};

}  // namespace

std::string openableScheme(const std::string& uri) {
  // The unsigned type matters: as signed char, UTF-8 bytes above 0x7F would be negative and count
  // as blanks. A NUL is refused too, so c_str() below hands over the complete text.
  if (std::any_of(uri.begin(), uri.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7F; })) return {};
  GUri* parsed = g_uri_parse(uri.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!parsed) return {};
  // The scheme is copied, and host and path are tested, before the unref frees the strings they
  // point to.
  std::string scheme = g_uri_get_scheme(parsed);
  const char* host = g_uri_get_host(parsed);
  const bool hasHost = host && *host;
  const bool hasPath = *g_uri_get_path(parsed) != '\0';
  g_uri_unref(parsed);
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return g_ascii_tolower(c); });
  // The scheme is lower case by now, so "HTTP" matches as well. A bare "mailto:" has an empty path
  // and is refused.
  if ((scheme == "http" || scheme == "https") && hasHost) return scheme;
  if (scheme == "mailto" && hasPath) return scheme;
  return {};
}

void registerUrlLauncherPlugin(engine::PluginRegistrar& registrar, UrlLauncherOptions options) {
  registrar.keep(std::make_shared<UrlLauncher>(registrar.messenger(), std::move(options)));
}

}  // namespace plugins

extern "C" void url_launcher_plugin_register_with_registrar(engine::PluginRegistrar* registrar) {
  plugins::registerUrlLauncherPlugin(*registrar);
}
