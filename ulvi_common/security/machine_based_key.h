#pragma once

// The 16-character key that ties the secure storage to this machine.
#include <filesystem>
#include <string>
#include <string_view>

namespace ulvi {

inline constexpr std::size_t kMachineKeyLength = 16;

// The key of a source text: its UTF-8 bytes folded into an unsigned 31-bit hash (h = (h * 31 + byte) mod 2^31),
// written in decimal and right-padded with "0" to 16 characters.
std::string machineKeyFromSource(std::string_view source);

// The key from the trimmed content of `machineIdFile` when it can be read, else from `hostName`. Should even
// that fail, the host name itself, right-padded with "0" and cut to 16 characters.
std::string machineBasedKey(const std::filesystem::path& machineIdFile, std::string_view hostName);

// This machine's host name (empty when it cannot be had).
std::string systemHostName();

}  // namespace ulvi
