/*
 * Exercises the network configuration service with scripted nmcli, ip and curl answers and real
 * keyfiles under the temporary root. A typical test scripts the answers, runs one operation to its
 * end, then compares the result, the files on disk and the ordered list of command lines. That
 * order matters as much as the result: bad input must run nothing, and a failed step must stop the
 * ones after it. Two groups do without the fixture: the static address plan, which needs no
 * commands, and the desktop case, where the service must run none.
 */
#include "ulvi_common/services/kiosk/network_config_service.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/ulvi_common/services/kiosk/kiosk_fixture.h"
#include "ulvi_common/domain/entity/network/keyfile_sections.h"
#include "ulvi_common/utils/nm_keyfile_value.h"

namespace ulvi {
namespace {

namespace fs = std::filesystem;
using base::sys::FakeProcessRunner;
using Argv = std::vector<std::string>;

// The loopback entry comes first, so a check that looked only at the first address would take this
// machine for offline.
const char* kAddrGlobal =
    R"([{"ifname":"lo","addr_info":[{"family":"inet","local":"127.0.0.1","scope":"host"}]},
        {"ifname":"wlan0","addr_info":[{"family":"inet","local":"192.168.1.20","prefixlen":24,"scope":"global"}]}])";

class NetworkConfigServiceTest : public test::KioskTest {
 protected:
  NetworkConfigServiceTest() {
    runner_->respond({"nmcli", "connection", "reload"}, FakeProcessRunner::ok());
    // Covers the nmcli command lines that have no answer of their own. Among them is the delete
    // that precedes a connection: it fails here, as for a profile that does not exist yet, and
    // connecting must go on regardless.
    runner_->respondToProgram("nmcli", FakeProcessRunner::failed(10, "no such connection"));
  }

  void inRange(const std::string& ssids) {
    // The answer is tied to this exact command line; with other arguments the call would get the
    // general nmcli failure.
    runner_->respond({"nmcli", "-t", "-f", "SSID", "dev", "wifi", "list", "--rescan", "yes"},
                     FakeProcessRunner::ok(ssids));
  }

  fs::path folder() const { return resolve("/etc/NetworkManager/system-connections"); }
  std::vector<std::string> files() const {
    std::vector<std::string> out;
    std::error_code ec;
    // With the error_code a missing folder gives an empty list instead of an exception, which the
    // tests that expect no file rely on. Directory order is unspecified, hence the sort.
    for (const auto& e : fs::directory_iterator(folder(), ec)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  static std::string read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::vector<Argv> argvs() const {
    std::vector<Argv> out;
    for (const auto& c : runner_->calls()) out.push_back(c.argv);
    return out;
  }

  // The fixed UUID makes the keyfile predictable to the last byte, and the two probe addresses let
  // one fail while the other answers.
  NetworkConfigService service{{.runner = runner_,
                                .isLinuxKiosk = [] { return true; },
                                .probeUrls = {"https://a/alive", "https://b/alive"},
                                .newUuid = [] { return std::string("6f1c2d3e-0000-4000-8000-000000000001"); }}};
};

TEST_F(NetworkConfigServiceTest, ConnectWritesAPrivateKeyfileThenReloadsRescansAndBringsItUp) {
  inRange("Other\nOffice\n");
  runner_->respond({"nmcli", "con", "up", "id", "Office"}, FakeProcessRunner::ok());

  auto result = run(service.connectToWiFi("Office", "p"));
  EXPECT_TRUE(result.success);
  EXPECT_TRUE(result.activated);
  EXPECT_EQ(service.currentSsid(), "Office");

  const auto path = folder() / "Office.nmconnection";
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The file holds the passphrase in clear text, so no one but its owner may read it.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(read(path),
            "[connection]\nid=Office\nuuid=6f1c2d3e-0000-4000-8000-000000000001\ntype=wifi\nautoconnect=true\n\n"
            "[wifi]\nmode=infrastructure\nssid=Office\n\n"
            "[wifi-security]\nkey-mgmt=wpa-psk\npsk=p\npsk-flags=0\n\n"
            "[ipv4]\nmethod=auto\n\n[ipv6]\naddr-gen-mode=default\nmethod=auto\n");
  // The old profile goes first, then the new file is loaded, and only a network seen in the rescan
  // is brought up. The keyfile has to be on disk before the reload, since that is when
  // NetworkManager picks it up.
  EXPECT_EQ(argvs(), (std::vector<Argv>{{"nmcli", "con", "delete", "id", "Office"},
                                        {"nmcli", "connection", "reload"},
                                        {"nmcli", "-t", "-f", "SSID", "dev", "wifi", "list", "--rescan", "yes"},
                                        {"nmcli", "con", "up", "id", "Office"}}));
  // The secret is on no command line and in no log line, nor its length.
  for (const auto& c : runner_->calls())
    for (const auto& a : c.argv) EXPECT_EQ(a.find("psk"), std::string::npos);
  EXPECT_EQ(printed().find("psk=p"), std::string::npos);
  EXPECT_EQ(printed().find("Password"), std::string::npos);
}

TEST_F(NetworkConfigServiceTest, EnterpriseProfileOutOfRangeIsSavedNotActivated) {
  // The scan does not list Corp, so the service must save the profile and stop there: still a
  // success, but with `activated` false and no current SSID.
  inRange("Elsewhere\n");
  auto result = run(service.connectToWiFi("Corp", "secret", true, std::string("alice")));
  EXPECT_TRUE(result.success);
  EXPECT_FALSE(result.activated);
  EXPECT_EQ(result.infoMessage,
            "Profil WiFi Enterprise enregistré. À activer manuellement quand vous serez à portée du réseau.");
  EXPECT_EQ(service.currentSsid(), std::nullopt);
  auto keyfile = KeyfileSections::parse(read(folder() / "Corp.nmconnection"));
  EXPECT_EQ(keyfile.value("802-1x", "identity"), "alice");
  EXPECT_EQ(keyfile.value("802-11-wireless-security", "key-mgmt"), "wpa-eap");
  // Unlike the WPA2 profile, which is written with autoconnect=true, this one waits for the user.
  EXPECT_EQ(keyfile.value("connection", "autoconnect"), "false");
  EXPECT_EQ(printed().find("secret"), std::string::npos);
}

TEST_F(NetworkConfigServiceTest, ValuesWithControlCharactersAreRefusedBeforeAnythingRunsOrIsWritten) {
  struct Case {
    std::string ssid, password;
    bool enterprise;
    std::optional<std::string> user;
  };
  // A line feed would end the value and let the rest of the text add sections or keys: the first
  // SSID would bring its own [ipv4] section. The other cases try the password, a lone carriage
  // return and the enterprise user name.
  const std::vector<Case> cases = {
      {"Office\n[ipv4]\nmethod=manual", "p", false, std::nullopt},
      {"Office", "p\n[802-1x]\nidentity=x", false, std::nullopt},
      {"Office\r", "p", false, std::nullopt},
      {"Corp", "p", true, std::string("alice\nfoo=bar")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ssid + " / " + c.password);
    auto result = run(service.connectToWiFi(c.ssid, c.password, c.enterprise, c.user));
    EXPECT_FALSE(result.success);
    ASSERT_TRUE(result.errorMessage.has_value());
    EXPECT_NE(result.errorMessage->find("control characters"), std::string::npos);
  }
  // Not even the delete of an old profile has run, so a refused request leaves an existing
  // connection as it was.
  EXPECT_TRUE(runner_->calls().empty());
  EXPECT_TRUE(files().empty());
}

// The keyfile reaches NetworkManager as typed: a backslash, blanks at either end and a byte-list look-alike read
// back whole; an SSID over 32 bytes is refused before anything runs or is written.
TEST_F(NetworkConfigServiceTest, TheKeyfileReadsBackAsTypedOrNothingIsWritten) {
  // An empty scan keeps the service from activating, so these connections succeed on the strength
  // of the saved file alone.
  inRange("");
  const std::string ssid = " 1;2;3; ";
  const std::string password = R"( p\ss word )";
  EXPECT_TRUE(run(service.connectToWiFi(ssid, password)).success);
  const auto written = files();
  ASSERT_EQ(written.size(), 1u);
  // Read back through the keyfile reader and not compared as text, because the file holds escaped
  // values; what counts is the value that comes out.
  const auto reader = ulvi::nm_keyfile::Reader::load(read(folder() / written.front()));
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->ssid(), ssid);
  EXPECT_EQ(reader->value("connection", "id"), ssid);
  EXPECT_EQ(reader->value("wifi-security", "psk"), password);

  // One byte over the limit of 32. The file count below stays at 1, the profile saved earlier.
  auto result = run(service.connectToWiFi(std::string(33, 'x'), "password"));
  EXPECT_FALSE(result.success);
  EXPECT_NE(result.errorMessage.value_or("").find("32"), std::string::npos);
  EXPECT_EQ(files().size(), 1u);
}

TEST_F(NetworkConfigServiceTest, SsidsSharingAFileNameGetFilesOfTheirOwn) {
  inRange("");
  EXPECT_TRUE(run(service.connectToWiFi("Office A", "one")).success);
  // The blank and the colon both turn into an underscore, so the two SSIDs share the stem
  // "Office_A". The second must move to "_2" instead of overwriting the first network's file.
  EXPECT_TRUE(run(service.connectToWiFi("Office:A", "two")).success);
  EXPECT_TRUE(run(service.connectToWiFi("Office A", "three")).success);  // its own file again
  EXPECT_EQ(files(), (std::vector<std::string>{"Office_A.nmconnection", "Office_A_2.nmconnection"}));
  auto first = KeyfileSections::parse(read(folder() / "Office_A.nmconnection"));
  auto second = KeyfileSections::parse(read(folder() / "Office_A_2.nmconnection"));
  EXPECT_EQ(first.value("connection", "id"), "Office A");
  EXPECT_EQ(first.value("wifi-security", "psk"), "three");
  EXPECT_EQ(second.value("wifi", "ssid"), "Office:A");

  // Characters outside letters, digits, dot, dash and underscore become an underscore, and so does
  // a leading dot or dash, which keeps names from being hidden or read as an option. The two bytes
  // of the accented letter give a single underscore, and an empty SSID still gets a usable name.
  const std::vector<std::pair<std::string, std::string>> names = {
      {"a/b\\c:d e", "a_b_c_d_e"},
      {"../../etc/passwd", "_._.._etc_passwd"},
      {"-rf", "_rf"},
      {"Café", "Caf_"},
      {"", "_"},
      {"ok.name-1_x", "ok.name-1_x"},
  };
  for (const auto& [ssid, stem] : names) EXPECT_EQ(NetworkConfigService::fileNameStemForSsid(ssid), stem) << ssid;
}

TEST_F(NetworkConfigServiceTest, AKeyfileThatCannotBeWrittenFailsBeforeNetworkManagerIsTold) {
  fs::create_directories(folder().parent_path());
  // A plain file where the folder belongs makes the write fail whatever rights the test runs with.
  std::ofstream(folder()) << "not a folder";
  auto result = run(service.connectToWiFi("Office", "p"));
  EXPECT_FALSE(result.success);
  ASSERT_TRUE(result.errorMessage.has_value());
  // Only the beginning is compared, since the rest of the message depends on the system error.
  EXPECT_EQ(result.errorMessage->rfind("Error configuring WPA2 WiFi: ", 0), 0u) << *result.errorMessage;
  // The delete had already run when the write failed; what must not follow is a reload.
  EXPECT_EQ(argvs(), (std::vector<Argv>{{"nmcli", "con", "delete", "id", "Office"}}));
}

TEST_F(NetworkConfigServiceTest, AFailedReloadOrActivationIsAFailureWithTheToolsDetail) {
  // Replaces the success scripted in the constructor. The blanks and the line feed around "boom"
  // must be gone from the message.
  runner_->respond({"nmcli", "connection", "reload"}, FakeProcessRunner::failed(1, " boom \n"));
  auto reload = run(service.connectToWiFi("Office", "p"));
  EXPECT_FALSE(reload.success);
  EXPECT_EQ(reload.errorMessage, "Failed to reload NetworkManager (exit code 1): boom");

  runner_->respond({"nmcli", "connection", "reload"}, FakeProcessRunner::ok());
  inRange("Office\n");
  runner_->respond({"nmcli", "con", "up", "id", "Office"}, FakeProcessRunner::failed(4, "no secrets"));
  auto up = run(service.connectToWiFi("Office", "p"));
  EXPECT_FALSE(up.success);
  EXPECT_EQ(up.errorMessage, "Failed to activate WPA2 connection (exit code 4): no secrets");
  // The profile was saved and loaded, but without a successful activation no SSID may be reported
  // as current.
  EXPECT_EQ(service.currentSsid(), std::nullopt);
}

TEST_F(NetworkConfigServiceTest, OnlineNeedsAGlobalAddressADefaultRouteAndOneExact200) {
  int curlCalls = 0;
  std::string addr = kAddrGlobal;
  std::string route = "default via 192.168.1.1 dev wlan0";
  std::vector<std::string> codes;  // answers of b's attempts; a always fails
  runner_->respondWith([&](const Argv& argv, const base::sys::ProcessOptions&) -> base::sys::ProcessResult {
    if (argv == Argv{"ip", "-o", "-j", "addr"}) return FakeProcessRunner::ok(addr);
    if (argv == Argv{"ip", "route", "show", "default"}) return FakeProcessRunner::ok(route);
    if (argv[0] == "curl") {
      ++curlCalls;
      if (argv.back() == "https://a/alive") return FakeProcessRunner::failed(28);
      // Each probe of b takes the next code; once the list is empty it gets "000", a failure.
      auto code = codes.empty() ? std::string("000") : codes.front();
      if (!codes.empty()) codes.erase(codes.begin());
      // The line feed has to be trimmed before the comparison, or no answer would ever equal 200.
      return FakeProcessRunner::ok(code + "\n");
    }
    return FakeProcessRunner::failed(1);
  });
  runner_->respondToProgram("nmcli", FakeProcessRunner::failed(1));

  codes = {"503", "200"};  // b answers on its second attempt
  EXPECT_TRUE(run(service.checkConnectivity()));
  // Two attempts at a, both failed, and two at b, 503 and then 200.
  EXPECT_EQ(curlCalls, 4);

  // Other success and redirect codes do not count: a captive portal, for instance, may answer with
  // a redirect.
  codes = {"204", "301"};
  EXPECT_FALSE(run(service.checkConnectivity()));
  EXPECT_FALSE(service.isOnline());

  codes = {"200"};
  EXPECT_TRUE(run(service.checkConnectivity()));
  EXPECT_TRUE(service.isOnline());

  // Loopback and link-local only, or no default route: offline without a probe, the state kept.
  curlCalls = 0;
  // The link-local address is marked "global" on purpose, so it has to be ruled out by its 169.254
  // prefix and not by its scope. Output that is not JSON counts as having no address.
  for (auto [a, r] : std::vector<std::pair<std::string, std::string>>{
           {R"([{"addr_info":[{"family":"inet","local":"127.0.0.1","scope":"host"},
                               {"family":"inet","local":"169.254.3.4","scope":"global"}]}])",
            route},
           {kAddrGlobal, ""},
           {"not json", route}}) {
    addr = a;
    route = r;
    EXPECT_FALSE(run(service.checkConnectivity())) << a;
  }
  EXPECT_EQ(curlCalls, 0);
  // Each call returned false, yet isOnline() still gives the result of the last check that probed.
  // The return value and the stored state can therefore differ.
  EXPECT_TRUE(service.isOnline());
}

TEST_F(NetworkConfigServiceTest, ScanAndSavedProfilesAreReadFromTheTerseListings) {
  // The unnamed network is dropped despite its signal of 90, and so are the blank line and the one
  // with too few fields. A signal that is not a number counts as 0, and the strongest network
  // comes first: 80, 20, 0.
  runner_->respond({"nmcli", "-t", "-f", "SSID,SIGNAL,SECURITY", "dev", "wifi", "list"},
                   FakeProcessRunner::ok("Weak:20:WPA2\n:90:WPA2\nStrong:80:WPA2 802.1X\nBad:x:--\n\nshort:1\n"));
  // The wired profile is left out. In terse output a colon inside a name is escaped with a
  // backslash, so "Caf\:e" must be read as one field, "Caf:e", and not be split. The active
  // profile, zeta, leads the list although its name sorts last.
  runner_->respond({"nmcli", "-t", "-f", "NAME,UUID,TYPE,AUTOCONNECT", "con", "show"},
                   FakeProcessRunner::ok("zeta:u1:802-11-wireless:yes\nWired:u2:802-3-ethernet:yes\n"
                                         "Caf\\:e:u3:802-11-wireless:no\nalpha:u4:802-11-wireless:yes\n"));
  runner_->respond({"nmcli", "-t", "-f", "UUID", "con", "show", "--active"}, FakeProcessRunner::ok("u1\n"));
  EXPECT_EQ(run(service.scanWiFiNetworks()),
            (std::vector<WiFiNetwork>{
                {"Strong", 80, "WPA2 802.1X", false}, {"Weak", 20, "WPA2", false}, {"Bad", 0, "--", false}}));
  EXPECT_EQ(run(service.listSavedWiFiConnections()),
            (std::vector<SavedWiFiConnection>{
                {"zeta", "u1", true, true}, {"alpha", "u4", true, false}, {"Caf:e", "u3", false, false}}));
}

TEST(NetworkConfigServiceStaticPlan, ChecksEveryValueAndTurnsTheMaskIntoAPrefix) {
  using Plan = StaticIpv4Plan;
  struct Case {
    StaticIpv4Settings in;
    std::variant<Plan, std::string> out;
  };
  const std::vector<Case> cases = {
      {{" 192.168.1.10 ", "255.255.255.0", "192.168.1.1", "", "9.9.9.9"},
       Plan{"192.168.1.10/24", "192.168.1.1", {"9.9.9.9"}}},
      {{"10.0.0.2", "8", "", "1.1.1.1", "8.8.8.8"}, Plan{"10.0.0.2/8", std::nullopt, {"1.1.1.1", "8.8.8.8"}}},
      {{"10.0.0.2", "255.255.255.255", "", "", ""}, Plan{"10.0.0.2/32", std::nullopt, {}}},
      {{"10.0.0.2", "", "", "", ""}, std::string("Static IP requires both an address and a subnet mask")},
      {{"1.2.3", "255.255.255.0", "", "", ""}, std::string("Invalid IPv4 address: 1.2.3")},
      {{"10.0.0.2", "255.0.255.0", "", "", ""}, std::string("Invalid subnet mask: 255.0.255.0")},
      {{"10.0.0.2", "33", "", "", ""}, std::string("Invalid subnet mask: 33")},
      {{"10.0.0.2", "24", "gw; reboot", "", ""}, std::string("Invalid gateway: gw; reboot")},
      {{"10.0.0.2", "24", "", "", "--help"}, std::string("Invalid DNS server: --help")},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NetworkConfigService::planStaticIpv4(c.in), c.out) << c.in.address << " " << c.in.subnetMask;
}

TEST_F(NetworkConfigServiceTest, StaticAddressGoesToTheProfileActiveOnTheDeviceAndIsBroughtUpWithoutDown) {
  const Argv active = {"nmcli", "-t", "-f", "UUID,DEVICE", "connection", "show", "--active"};
  // The wired profile is listed first, so taking the first line instead of matching the device
  // would change the wrong connection.
  runner_->respond(active, FakeProcessRunner::ok("u-wired:enp3s0\nu-wifi:wlp2s0\n"));
  runner_->respond({"nmcli", "con", "mod", "u-wifi", "ipv4.method", "manual", "ipv4.addresses", "192.168.1.10/24",
                    "ipv4.gateway", "192.168.1.1", "ipv4.dns", "8.8.8.8"},
                   FakeProcessRunner::ok());
  runner_->respond({"nmcli", "con", "up", "u-wifi"}, FakeProcessRunner::ok());
  auto r = run(service.applyStaticIpv4("wlp2s0", {"192.168.1.10", "255.255.255.0", "192.168.1.1", "", "8.8.8.8"}));
  EXPECT_TRUE(r.success) << r.errorMessage.value_or("");
  // The empty first DNS field leaves no trace in the arguments, and no "down" comes before "up".
  EXPECT_EQ(argvs(), (std::vector<Argv>{active,
                                        {"nmcli", "con", "mod", "u-wifi", "ipv4.method", "manual", "ipv4.addresses",
                                         "192.168.1.10/24", "ipv4.gateway", "192.168.1.1", "ipv4.dns", "8.8.8.8"},
                                        {"nmcli", "con", "up", "u-wifi"}}));

  // No profile active on the device, an empty device, or bad input: nothing is changed.
  runner_->clearCalls();
  // The profile lookup is the only command that runs, because it finds nothing to modify.
  EXPECT_EQ(run(service.applyStaticIpv4("eth9", {"10.0.0.2", "24", "", "", ""})).errorMessage,
            "No active connection on eth9");
  EXPECT_EQ(argvs(), (std::vector<Argv>{active}));
  runner_->clearCalls();
  EXPECT_FALSE(run(service.applyStaticIpv4("", {"10.0.0.2", "24", "", "", ""})).success);
  EXPECT_FALSE(run(service.applyStaticIpv4("wlp2s0", {"10.0.0.2", "255.0.255.0", "", "", ""})).success);
  // Both requests are refused before the lookup, so not even a reading command has run.
  EXPECT_TRUE(runner_->calls().empty());

  // A failing modification stops before "up", with the tool's detail.
  runner_->respond({"nmcli", "con", "mod", "u-wired", "ipv4.method", "manual", "ipv4.addresses", "10.0.0.2/24"},
                   FakeProcessRunner::failed(2, "invalid property"));
  EXPECT_EQ(run(service.applyStaticIpv4("enp3s0", {"10.0.0.2", "24", "", "", ""})).errorMessage,
            "Failed to apply static IP (exit code 2): invalid property");
  // The last command is the failed "mod", so the profile was not brought up with settings that
  // were never applied.
  EXPECT_EQ(runner_->calls().back().argv[2], "mod");
}

TEST(NetworkConfigServiceDesktop, RunsNothingOffAKiosk) {
  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler scoped{scheduler};
  auto runner = std::make_shared<FakeProcessRunner>();
  NetworkConfigService service{
      {.runner = runner, .isLinuxKiosk = [] { return false; }, .probeUrls = {}, .newUuid = {}}};
  // Off a kiosk the service reports online and success without doing anything, so callers need no
  // platform check of their own; the scan is simply empty.
  EXPECT_TRUE(tevra::test::drive(scheduler, service.checkConnectivity()));
  EXPECT_TRUE(tevra::test::drive(scheduler, service.connectToWiFi("Office", "p")).success);
  EXPECT_TRUE(tevra::test::drive(scheduler, service.scanWiFiNetworks()).empty());
  EXPECT_TRUE(tevra::test::drive(scheduler, service.applyStaticIpv4("eth0", {"10.0.0.2", "24", "", "", ""})).success);
  EXPECT_TRUE(runner->calls().empty());
}

}  // namespace
}  // namespace ulvi
