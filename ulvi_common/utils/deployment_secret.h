#pragma once

// The secrets a deployment installs on a kiosk machine (the Bluetooth secret, the health-check key), read from
// their files under the machine root.

#include <optional>
#include <string>
#include <string_view>

namespace ulvi {

// The file's whole text, when it is a regular file that no one else may change and no one but its owner (and
// the kiosk user's group) may read: root-owned with mode 0600 or 0400, root:<the running user's group> with 0640
// or 0440, or owned by the running user with 0600 or 0400. Anything else (writable by the group or others,
// readable by others, owned by another user) is ignored, and so is a file that exists but cannot be read; each is
// logged once, naming `what`. None when the file does not exist.
std::optional<std::string> readDeploymentSecret(std::string_view machinePath, std::string_view what);

}  // namespace ulvi
