/*
 * Runs the device information service over a made-up machine: files written under the fixture's
 * root and command answers supplied by a fake process runner. The fixture's make() builds a
 * service from the current runner and network object, and run() drives its tasks to their result.
 * Tests set files and answers first, then build the service and compare the payload or single
 * facts. They cover the order in which sources are tried, the fallback values, the saved
 * identifier, and a payload gathered ahead of need.
 */
#include "ulvi_common/services/device_info_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "base/sys/process_runner.h"
#include "machine_fixture.h"
#include "tests/support/drive.h"

namespace ulvi {
namespace {

using base::json::Json;
using base::sys::FakeProcessRunner;

class DeviceInfoServiceTest : public test::MachineTest {
 protected:
  DeviceInfoServiceTest() {
    NetworkInfoService::Options n;
    n.runner = runner_;
    // Only eth0 is reported as an interface, so there is a LAN address but no WAN address,
    // whatever files a test writes for wlan0.
    n.listInterfaces = [] { return std::vector<OsNetworkInterface>{{"eth0", {"10.1.2.3"}}}; };
    network_ = std::make_unique<NetworkInfoService>(n);
  }
  // Reads runner_ at the time of the call, so a test that replaces the runner must call this
  // again. A second service over the same files also stands in for a later start.
  std::unique_ptr<DeviceInfoService> make() {
    DeviceInfoService::Options o;
    o.runner = runner_;
    // A plain pointer into the fixture; the services are locals of the tests and are gone before
    // network_ is.
    o.networkInfo = network_.get();
    o.appVersion = [] { return std::optional<std::string>("2.4.1"); };
    o.localHostName = [] { return std::optional<std::string>("local-name"); };
    return std::make_unique<DeviceInfoService>(o);
  }
  template <class T>
  T run(base::async::Task<T> task) {
    return tevra::test::drive(scheduler_, std::move(task));
  }
  // Returns an empty string when the file is missing, since nothing is then copied into the
  // stream.
  std::string read(std::string_view path) {
    std::stringstream s;
    s << std::ifstream(resolve(path)).rdbuf();
    return s.str();
  }

  std::shared_ptr<FakeProcessRunner> runner_ = std::make_shared<FakeProcessRunner>();
  std::unique_ptr<NetworkInfoService> network_;
};

TEST_F(DeviceInfoServiceTest, PayloadOverAFixtureMachineHasTheTwelveKeysInOrder) {
  write("/sys/class/net/eth0/address", "aa:bb:cc:dd:ee:01\n");
  write("/sys/class/net/wlan0/address", "aa:bb:cc:dd:ee:02\n");
  write("/sys/class/dmi/id/product_name", "OptiPlex 3000\n");
  // Two of the three serial files hold vendor placeholders. Both must be passed over, leaving the
  // one in the home directory, whose surrounding spaces are trimmed to give KS2024000042.
  write("/sys/class/dmi/id/product_serial", "To Be Filled By O.E.M.\n");
  write("/root/.karvo_serial", "Default string\n");
  write("/home/test/.karvo_serial", "  KS2024000042 \n");
  runner_->respond({"hostname"}, FakeProcessRunner::ok("kiosk-12\n"));
  runner_->respond({"uname", "-r"}, FakeProcessRunner::ok("6.1.0-18-amd64\n"));
  runner_->respond({"uname", "-a"}, FakeProcessRunner::ok("Linux kiosk-12 6.1.0-18-amd64 x86_64 GNU/Linux\n"));

  auto service = make();
  const Json payload = run(service->gatherDeviceInfoPayload());
  std::vector<std::string> keys;
  // Collected into a vector so that the comparison checks the order of the keys as well as their
  // presence.
  for (const auto& [key, value] : payload.items()) keys.push_back(key);
  EXPECT_EQ(keys,
            (std::vector<std::string>{"hostname", "duid", "hardware", "serialNumber", "ip", "macAddress", "ipWan",
                                      "macAddressWan", "kernelVersion", "firmwareVersion", "version", "publicIp"}));
  EXPECT_EQ(payload["hostname"], "kiosk-12");
  // The pattern is a random (version 4) UUID: the third group starts with 4 and the fourth with 8,
  // 9, a or b.
  EXPECT_TRUE(std::regex_match(payload["duid"].get<std::string>(),
                               std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
  EXPECT_EQ(payload["hardware"], "OptiPlex 3000");
  EXPECT_EQ(payload["serialNumber"], "KS2024000042");
  EXPECT_EQ(payload["ip"], "10.1.2.3");
  EXPECT_EQ(payload["macAddress"], "aa:bb:cc:dd:ee:01");
  EXPECT_TRUE(payload["ipWan"].is_null());
  // The hardware address comes from the wlan0 file under /sys, so it is present even though ipWan
  // is null.
  EXPECT_EQ(payload["macAddressWan"], "aa:bb:cc:dd:ee:02");
  EXPECT_EQ(payload["kernelVersion"], "6.1.0-18-amd64");
  EXPECT_EQ(payload["firmwareVersion"], "Linux kiosk-12 6.1.0-18-amd64 x86_64 GNU/Linux");
  EXPECT_EQ(payload["version"], "2.4.1");
  EXPECT_TRUE(payload["publicIp"].is_null());

  // The invalid marker is the kiosk-mode marker too: it is kept.
  EXPECT_EQ(read("/root/.karvo_serial"), "Default string\n");
  // The identifier was saved and a later start reads it back.
  EXPECT_EQ(read("/home/test/.local/share/tevra/duid"), payload["duid"].get<std::string>() + "\n");
  // A newly built service must give the same identifier, which it can only know from the file.
  EXPECT_EQ(run(make()->getDuid()), payload["duid"].get<std::string>());
  // No tool ran through a shell.
  for (const auto& call : runner_->calls()) {
    EXPECT_NE(call.argv.front(), "sh");
    EXPECT_NE(call.argv.front(), "bash");
  }
}

TEST_F(DeviceInfoServiceTest, SerialSourcesInTurn) {
  struct Case {
    std::string name;
    std::string dmidecode;  // empty: fails
    std::string dmesg;
    std::string sudoCat;
    std::optional<std::string> serial;
  };
  // Each row lets one more source fail. In the second, "Default String" is a placeholder, the
  // first dmesg line names no serial, and the 12-character run on the next line wins over the
  // later one. In the third, "1234" is too short, so sudo is tried. In the last, "N/A" is refused
  // and nothing is left.
  const std::vector<Case> cases = {
      {"dmidecode", "PF3XK21A\n", "", "", "PF3XK21A"},
      {"placeholder dmidecode, dmesg in lower case", "Default String",
       "[0.1] usb 1-1: Product: x\n[0.2] usb 1-1: serial 0a1b2c3d4e5f\n[0.3] serial AAAAAAAAAAAA\n", "",
       "0a1b2c3d4e5f"},
      {"dmesg without a long run, then sudo cat", "", "[0.2] Serial: 1234\n", "SN-998877\n", "SN-998877"},
      {"nothing", "", "", "N/A", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh runner per row keeps earlier answers and recorded calls out of this one; it must be
    // in place before make().
    runner_ = std::make_shared<FakeProcessRunner>();
    const auto answer = [](const std::string& out) {
      return out.empty() ? FakeProcessRunner::failed(1) : FakeProcessRunner::ok(out);
    };
    runner_->respond({"dmidecode", "-s", "system-serial-number"}, answer(c.dmidecode));
    runner_->respond({"dmesg"}, answer(c.dmesg));
    runner_->respondToProgram("sudo", answer(c.sudoCat));
    auto service = make();
    EXPECT_EQ(run(service->getSerialNumber()), c.serial);
  }
  // runner_ is still the last row's, where every source was tried, so its final call is the sudo
  // one. With -n, sudo fails instead of waiting for a password nobody can type.
  EXPECT_EQ(runner_->calls().back().argv,
            (std::vector<std::string>{"sudo", "-n", "cat", resolve("/sys/class/dmi/id/product_serial").string()}));

  // "N/A" is matched with its case, so "n/a" counts as a serial, while the longer placeholders are
  // refused in any case and even with text after them.
  const std::vector<std::pair<std::string, bool>> validity = {
      {"n/a", true}, {"N/A", false}, {"  ", false}, {"to be filled by o.e.m.", false}, {"Default String x", false},
      {"ABC", true}};
  for (const auto& [candidate, valid] : validity)
    EXPECT_EQ(DeviceInfoService::isValidSerial(candidate), valid) << candidate;
}

TEST_F(DeviceInfoServiceTest, EmptyDuidFileIsRewrittenAndUnreadableEntriesFallBack) {
  write("/home/test/.local/share/tevra/duid", "  \n");
  // A directory at this path exists but cannot be read as a file, which gives
  // "error_reading_product_name"; once it is removed below, the answer is "unknown_product_name".
  std::filesystem::create_directories(resolve("/sys/class/dmi/id/product_name"));  // unreadable as a file
  runner_->respond({"hostname"}, FakeProcessRunner::failed(1, "no name"));
  runner_->respond({"uname", "-r"}, FakeProcessRunner::failed(1));
  // With this marker present its text becomes the firmware version; in the first test, which has
  // none, the output of uname -a is used.
  write("/root/.karvo_livecd", "tevra-os 12.3\n");

  auto service = make();
  const Json payload = run(service->gatherDeviceInfoPayload());
  const std::string duid = payload["duid"].get<std::string>();
  // 32 hexadecimal digits and 4 hyphens: the blank file was not taken as an identifier.
  EXPECT_EQ(duid.size(), 36u);
  EXPECT_EQ(read("/home/test/.local/share/tevra/duid"), duid + "\n");
  EXPECT_EQ(payload["hardware"], "error_reading_product_name");
  EXPECT_EQ(payload["hostname"], "unknown_host");
  EXPECT_TRUE(payload["kernelVersion"].is_null());
  EXPECT_EQ(payload["firmwareVersion"], "tevra-os 12.3");
  EXPECT_TRUE(payload["serialNumber"].is_null());
  EXPECT_EQ(payload["macAddress"], "00:00:00:00:00:00");
  EXPECT_EQ(payload["ip"], "10.1.2.3");

  // Without the DMI file, and when `hostname` cannot start at all.
  std::filesystem::remove(resolve("/sys/class/dmi/id/product_name"));
  // This runner has no answer for hostname, which leads to the local host name. A hostname that
  // runs and fails gives "unknown_host" instead, as above.
  runner_ = std::make_shared<FakeProcessRunner>();
  auto other = make();
  EXPECT_EQ(run(other->getProductName()), "unknown_product_name");
  EXPECT_EQ(run(other->getHostname()), "local-name");
}

}  // namespace
// Gathered ahead (a kiosk's splash), the payload is the next taker's, once: a later taker gathers its own.
TEST_F(DeviceInfoServiceTest, PayloadGatheredAheadIsTakenOnce) {
  runner_->respond({"hostname"}, FakeProcessRunner::ok("kiosk-12\n"));
  runner_->respond({"uname", "-r"}, FakeProcessRunner::ok("6.1.0-18-amd64\n"));
  runner_->respond({"uname", "-a"}, FakeProcessRunner::ok("Linux kiosk-12\n"));
  auto service = make();
  service->gatherAhead();
  service->gatherAhead();  // one gathering however often asked
  // Lets the gathering finish before its commands are counted; run() has not been called yet, so
  // nothing else has driven it.
  scheduler_.runUntilIdle();
  const auto unameRuns = [&] {
    return std::count_if(runner_->calls().begin(), runner_->calls().end(), [](const auto& call) {
      return call.argv == std::vector<std::string>{"uname", "-r"};
    });
  };
  EXPECT_EQ(unameRuns(), 1);
  const Json ahead = run(service->takeGatheredPayload());
  EXPECT_EQ(ahead["kernelVersion"], "6.1.0-18-amd64");
  EXPECT_EQ(unameRuns(), 1) << "the facts gathered ahead are used";
  // A different kernel answer shows where the second payload comes from: 6.1.0-19 can only appear
  // if uname ran again, which also raises the count to 2.
  runner_->respond({"uname", "-r"}, FakeProcessRunner::ok("6.1.0-19-amd64\n"));
  EXPECT_EQ(run(service->takeGatheredPayload())["kernelVersion"], "6.1.0-19-amd64");
  EXPECT_EQ(unameRuns(), 2);
}

}  // namespace ulvi
