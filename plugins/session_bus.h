#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace plugins {

// The session bus's address, found without ever starting a bus: DBUS_SESSION_BUS_ADDRESS when it is set,
// else the socket `socket` (empty: "bus" in the user's runtime folder) when it exists. The launcher removes
// DBUS_SESSION_BUS_ADDRESS, so in the program it is the socket or nothing; without one GLib would try to
// launch a bus. None, with the reason in `why`, when there is no bus to reach.
std::optional<std::string> sessionBusAddress(const std::filesystem::path& socket = {}, std::string* why = nullptr);

}  // namespace plugins
