#pragma once

// The demonstration machine: with the test-server switch on and "TEVRA_TEST_MACHINE" naming a folder, the
// network services work on that folder instead of this machine: machine files (/sys/class/net, the keyfile
// folder) under DIR/root, the tools DIR/bin holds (nmcli, ip, iwgetid) run from there, interface addresses
// read from DIR/state.json, and the "/alive" probes sent to the configured servers' base URLs. So
// scripts/run --kiosk never touches the developer's network, and a stopped demonstration server is a lost
// connection. Otherwise does nothing. Called once at start.

#include <filesystem>
#include <memory>

namespace base::sys {
class ProcessRunner;
}

namespace ulvi {

void installTestMachine();

// Runs a program from `tools` when that folder holds one of its name, else through `inner` as given.
std::shared_ptr<base::sys::ProcessRunner> toolFolderRunner(std::filesystem::path tools,
                                                           std::shared_ptr<base::sys::ProcessRunner> inner);

}  // namespace ulvi
