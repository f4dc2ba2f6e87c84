#pragma once

// The demonstration machine: a folder that stands in for a kiosk's network, so scripts/run --kiosk and the
// tests never run the real network tools. DIR/state.json holds the interfaces, the Wi-Fi networks in range
// and the NetworkManager profiles; DIR/root holds the machine files (/sys/class/net, the keyfile folder);
// DIR/bin holds nmcli, ip and iwgetid, links to the demo_machine tool, which answers from the state and
// writes what an apply changes to DIR/applied.log. The program is pointed at it by TEVRA_TEST_MACHINE (under
// the test-server switch).
//
// Seeded: "enp3s0" wired and up, "wlp2s0" on "Residence-Staff"; six networks in range ("Residence-Guest" at
// 70 and 40, the enterprise "Tilleuls-Admin" (WPA2-EAP), a hidden one); two saved Wi-Fi profiles.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/sys/process_runner.h"

namespace tevra::demo {

struct MachineAnswer {
  int exitCode = 0;
  std::string out;
  std::string err;
};

// Writes a fresh machine into `dir` (what was there goes); `tool` is the demo_machine program the tools in
// DIR/bin link to (none: no DIR/bin, for a runner of its own).
void seedDemoMachine(const std::filesystem::path& dir, const std::filesystem::path& tool = {});
// What `program` (nmcli, ip, iwgetid) with `args` answers on the machine in `dir`; an apply changes the state.
MachineAnswer answerDemoMachine(const std::filesystem::path& dir, const std::string& program,
                                const std::vector<std::string>& args);
// The lines of DIR/applied.log.
std::vector<std::string> demoMachineApplied(const std::filesystem::path& dir);

// A process runner over the machine in `dir`, in process: nmcli, ip and iwgetid are answered from it, chmod
// changes the file it names, and anything else runs through `others` (none: fails to start).
std::shared_ptr<base::sys::ProcessRunner> demoMachineRunner(std::filesystem::path dir,
                                                            std::shared_ptr<base::sys::ProcessRunner> others);
}  // namespace tevra::demo
