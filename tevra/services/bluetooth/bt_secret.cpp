#include "tevra/services/bluetooth/bt_secret.h"

#include <cctype>
#include <fstream>
#include <sstream>

#include "base/sys/environment.h"
#include "base/sys/machine_paths.h"
#include "ulvi_common/utils/deployment_secret.h"
#include "ulvi_common/utils/logger.h"
#include "ulvi_common/utils/trim.h"

namespace tevra::services::bluetooth {
namespace {

std::optional<std::string> fromFile() {
  const auto text = ulvi::readDeploymentSecret(kBluetoothSecretFile, "Bluetooth secret");
  if (!text) return std::nullopt;
  auto value = ulvi::trimmed(*text);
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
