#include "plugins/session_bus.h"

#include <gio/gio.h>

#include <cstdlib>
#include <string_view>
#include <system_error>

namespace plugins {

std::optional<std::string> sessionBusAddress(const std::filesystem::path& socket, std::string* why) {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  // "disabled:" is the launcher's way of saying there is none (it keeps GLib from autolaunching one).
  if (address && *address && std::string_view(address) != "disabled:") return std::string(address);
  std::filesystem::path path = socket;
  if (path.empty()) path = std::filesystem::path(g_get_user_runtime_dir()) / "bus";
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    if (why) *why = "no session bus at " + path.string();
    return std::nullopt;
  }
  gchar* escaped = g_dbus_address_escape_value(path.c_str());
  std::string out = std::string("unix:path=") + escaped;
  g_free(escaped);
  return out;
}

}  // namespace plugins
