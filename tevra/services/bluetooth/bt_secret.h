#pragma once

#include <optional>
#include <string>

namespace tevra::services::bluetooth {

// The deployment's shared Bluetooth secret: 64 hexadecimal characters from the file
// kBluetoothSecretFile (root-owned, no access for group or others) or else from the environment
// variable kBluetoothSecretVariable. There is no built-in value; absent or malformed gives nothing.
// The value is never logged.
inline constexpr const char* kBluetoothSecretFile = "/etc/tevra/bluetooth_secret";
inline constexpr const char* kBluetoothSecretVariable = "TEVRA_BLUETOOTH_SECRET";

std::optional<std::string> loadBluetoothSecret();
bool isValidBluetoothSecret(const std::string& value);

}  // namespace tevra::services::bluetooth
