#include "ulvi_common/security/machine_based_key.h"

#include <unistd.h>

#include <climits>
#include <cstdint>

#include "base/storage/atomic_file.h"

namespace ulvi {
namespace {

std::string_view trimmed(std::string_view s) {
  constexpr std::string_view kSpace = " \t\n\r\f\v";
  const auto first = s.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(kSpace) - first + 1);
}

std::string padded(std::string text) {
  if (text.size() < kMachineKeyLength) text.append(kMachineKeyLength - text.size(), '0');
  text.resize(kMachineKeyLength);
  return text;
}

}  // namespace

std::string machineKeyFromSource(std::string_view source) {
  std::uint64_t hash = 0;
  for (unsigned char byte : source) hash = (hash * 31 + byte) % (std::uint64_t{1} << 31);
  return padded(std::to_string(hash));
}

std::string machineBasedKey(const std::filesystem::path& machineIdFile, std::string_view hostName) {
  try {
    std::string source;
    try {
      if (auto content = base::storage::readFileIfExists(machineIdFile)) {
        source = std::string(trimmed(*content));
      } else {
        source = std::string(hostName);
      }
    } catch (const std::exception&) {
      source = std::string(hostName);
    }
    return machineKeyFromSource(source);
  } catch (...) {
    return padded(std::string(hostName));
  }
}

std::string systemHostName() {
  char name[HOST_NAME_MAX + 1] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

}  // namespace ulvi
