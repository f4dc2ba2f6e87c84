#pragma once

// The secrets a deployment installs on a kiosk machine (the Bluetooth secret, the health-check key), read from
// their files under the machine root.

#include <functional>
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

// A deployment setting that is a secret: the trimmed text of the file (readDeploymentSecret's rule), else the
// trimmed value of the environment variable. An empty value, or one `accept` refuses (logged once as
// "<what> file <path> ignored: it must <requirement>", or "<variable> ignored: ..."), counts as absent. The
// value itself is never logged.
std::optional<std::string> loadDeploymentSecret(std::string_view machinePath, std::string_view variable,
                                                std::string_view what,
                                                const std::function<bool(const std::string&)>& accept = {},
                                                std::string_view requirement = {});

}  // namespace ulvi
