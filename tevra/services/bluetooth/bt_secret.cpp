#include "tevra/services/bluetooth/bt_secret.h"

#include <sys/stat.h>

#include <cctype>
#include <fstream>
#include <sstream>

#include "base/sys/environment.h"
#include "base/sys/machine_paths.h"
#include "ulvi_common/utils/logger.h"
#include "ulvi_common/utils/trim.h"

namespace tevra::services::bluetooth {
namespace {

std::optional<std::string> fromFile() {
  const auto& paths = base::sys::MachinePaths::current();
  const auto path = paths.resolve(kBluetoothSecretFile);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  // Ownership is only meaningful on the real machine; a test root belongs to whoever runs the test.
  const bool realRoot = paths.root() == std::filesystem::path("/");
  if (!S_ISREG(st.st_mode) || (st.st_mode & 077) != 0 || (realRoot && st.st_uid != 0)) {
    ulvi::Logger::instance().user(std::string("Bluetooth secret file ") + kBluetoothSecretFile +
                                  " ignored: it must be a root-owned file readable by its owner only");
    return std::nullopt;
  }
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  auto value = ulvi::trimmed(text.str());
  if (!isValidBluetoothSecret(value)) {
    ulvi::Logger::instance().user(std::string("Bluetooth secret file ") + kBluetoothSecretFile +
                                  " ignored: it must hold 64 hexadecimal characters");
    return std::nullopt;
  }
  return value;
}

}  // namespace

bool isValidBluetoothSecret(const std::string& value) {
  if (value.size() != 64) return false;
  for (unsigned char c : value)
    if (!std::isxdigit(c)) return false;
  return true;
}

std::optional<std::string> loadBluetoothSecret() {
  if (auto v = fromFile()) return v;
  if (auto v = base::sys::Environment::current().get(kBluetoothSecretVariable)) {
    auto value = ulvi::trimmed(*v);
    if (isValidBluetoothSecret(value)) return value;
    ulvi::Logger::instance().user(std::string(kBluetoothSecretVariable) +
                                  " ignored: it must hold 64 hexadecimal characters");
  }
  return std::nullopt;
}

}  // namespace tevra::services::bluetooth
