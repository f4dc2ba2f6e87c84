#pragma once

// The demonstration rig's Bluetooth, for the test-server switch only (TEVRA_TEST_SERVER=1, read here because
// plug-ins cannot see the application's switch): BlueZ on the bus at TEVRA_TEST_BLUEZ_BUS (a "unix:path="
// address) and links to the sensors' shells on the Unix sockets of TEVRA_TEST_RFCOMM_DIR (a folder of this
// user that no one else may enter), one "<ADDRESS>.sock" per sensor. Without the switch neither is read; a
// value of the wrong form is ignored with one warning.

#include <memory>
#include <optional>
#include <string>

#include "plugins/karvo_bluetooth_plugin.h"
#include "plugins/rfcomm_connector.h"

namespace plugins {

// A stream socket to DIR/<upper-cased address>.sock; "connect: ..." when nobody listens there.
std::shared_ptr<RfcommConnector> makeUnixSocketRfcommConnector(std::string folder);

// The socket file of `address` in `folder`.
std::string rigSocketPath(const std::string& folder, const std::string& address);

// Whether `address` is a "unix:path=/absolute" D-Bus address (nothing after the path).
bool isUnixPathBusAddress(const std::string& address);
// Whether `folder` is an absolute path to a directory of this user with no access for group or others.
bool isPrivateFolder(const std::string& folder);

// The options the environment's test variables give (all empty when the switch is off or they are unusable).
KarvoBluetoothOptions testRigOptionsFromEnvironment();

}  // namespace plugins
