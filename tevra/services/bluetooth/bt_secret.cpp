#include "tevra/services/bluetooth/bt_secret.h"

#include <cctype>

#include "ulvi_common/utils/deployment_secret.h"

namespace tevra::services::bluetooth {

bool isValidBluetoothSecret(const std::string& value) {
  if (value.size() != 64) return false;
  for (unsigned char c : value)
    if (!std::isxdigit(c)) return false;
  return true;
}

std::optional<std::string> loadBluetoothSecret() {
  return ulvi::loadDeploymentSecret(kBluetoothSecretFile, kBluetoothSecretVariable, "Bluetooth secret",
                                    isValidBluetoothSecret, "hold 64 hexadecimal characters");
}

}  // namespace tevra::services::bluetooth
