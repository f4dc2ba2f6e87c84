/*
 * Sets up the simulated kiosk that the network page tests run on. Files written under a temporary
 * root play the part of /sys and /etc, and scripted answers play the part of the command line
 * tools. The two service objects network_ and info_ run their commands through the same runner_,
 * and monitor_ works on top of network_. After a test has acted, argvs() and count() read back
 * from runner_ which commands were run.
 */
#include "tests/ulvi_common/presentation/features/network_config/store/network_page_fixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace ulvi::test {

using base::sys::FakeProcessRunner;

namespace {

// Creates the parent directories first, because an ofstream does not create them and would write
// nothing. The temporary stream closes at the end of the statement, so the text is on disk when
// this returns.
void write(const std::filesystem::path& p, const std::string& text) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

}  // namespace

// The listInterfaces callback reads os_ when it is called, so interfaces added after construction
// are seen too. The fixed UUID lets a test spell out a complete expected argv.
NetworkPageTest::NetworkPageTest()
    : network_({.runner = runner_,
                .isLinuxKiosk = [] { return true; },
                .probeUrls = {"https://a/alive"},
                .newUuid = [] { return std::string("6f1c2d3e-0000-4000-8000-000000000001"); }}),
      info_({.runner = runner_, .listInterfaces = [this] { return os_; }}),
      monitor_({.network = &network_, .isLinuxKiosk = [] { return true; }, .scheduler = &scheduler_}) {
  addInterface("enp3s0", "52:54:00:12:34:01", "up", "10.0.0.5");
  addInterface("wlp2s0", "52:54:00:12:34:02", "up", "192.168.1.20");
  std::filesystem::create_directories(resolve("/etc/NetworkManager/system-connections"));
  // This failure with code 10 is for nmcli commands without an answer of their own; the exact
  // argvs registered further down have one.
  runner_->respondToProgram("nmcli", FakeProcessRunner::failed(10, "unscripted"));
  runner_->respond({"ip", "-o", "-j", "addr"},
                   FakeProcessRunner::ok(R"([{"ifname":"wlp2s0","addr_info":[{"family":"inet","local":"192.168.1.20",)"
                                         R"("scope":"global"}]}])"));
  runner_->respond({"ip", "route", "show", "default"}, FakeProcessRunner::ok("default via 192.168.1.1 dev wlp2s0\n"));
  runner_->respond({"ip", "route"}, FakeProcessRunner::ok("default via 192.168.1.1 dev wlp2s0\n"
                                                          "192.168.1.0/24 dev wlp2s0 proto kernel\n"));
  runner_->respondToProgram("cat", FakeProcessRunner::ok("nameserver 192.168.1.1\n"));
  runner_->respondToProgram("curl", FakeProcessRunner::ok("200"));
  runner_->respond({"iwgetid", "-r", "wlp2s0"}, FakeProcessRunner::ok("Residence-Staff\n"));
  // The list covers awkward rows on purpose: "Office" twice with signals 40 and 70, an 802.1X
  // network, and a row with an empty SSID.
  runner_->respond({"nmcli", "-t", "-f", "SSID,SIGNAL,SECURITY", "dev", "wifi", "list"},
                   FakeProcessRunner::ok("Office:40:WPA2\nResidence-Staff:82:WPA2\nOffice:70:WPA2\n"
                                         "Campus:55:WPA2 802.1X\n:30:WPA2\n"));
  runner_->respond({"nmcli", "-t", "-f", "NAME,UUID,TYPE,AUTOCONNECT", "con", "show"},
                   FakeProcessRunner::ok("Residence-Staff:u-staff:802-11-wireless:yes\n"
                                         "Wired:u-wired:802-3-ethernet:yes\nGuest:u-guest:802-11-wireless:no\n"));
  // The active UUID is that of "Residence-Staff" in the list above, which agrees with the iwgetid
  // answer.
  runner_->respond({"nmcli", "-t", "-f", "UUID", "con", "show", "--active"}, FakeProcessRunner::ok("u-staff\n"));
  runner_->respond({"nmcli", "connection", "reload"}, FakeProcessRunner::ok());
}

void NetworkPageTest::addInterface(const std::string& name, const std::string& mac, const std::string& state,
                                   const std::string& ipv4) {
  write(resolve("/sys/class/net/" + name + "/address"), mac + "\n");
  write(resolve("/sys/class/net/" + name + "/operstate"), state + "\n");
  // An empty ipv4 leaves the address list empty instead of holding one empty string.
  OsNetworkInterface os{name, {}};
  if (!ipv4.empty()) os.ipv4Addresses.push_back(ipv4);
  os_.push_back(os);
}

std::vector<std::vector<std::string>> NetworkPageTest::argvs() const {
  std::vector<std::vector<std::string>> out;
  for (const auto& c : runner_->calls()) out.push_back(c.argv);
  return out;
}

// Compares whole argument vectors, so an extra or reordered argument makes a run a different
// command.
int NetworkPageTest::count(const std::vector<std::string>& argv) const {
  const auto all = argvs();
  return static_cast<int>(std::count(all.begin(), all.end(), argv));
}

}  // namespace ulvi::test
