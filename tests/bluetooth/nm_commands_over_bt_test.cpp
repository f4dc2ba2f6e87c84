// The NetworkManager block's command lines run by a real shell on the fake sensor, with a fake `nmcli` first on
// the PATH that records its arguments: hostile names arrive as one argument each and run nothing else, and the
// keyfile script reads a file name holding a space and an escaped colon whole.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/bluetooth/bluetooth_fixture.h"
#include "tests/support/bluetooth/fake_sensor.h"
#include "tests/support/drive.h"
#include "tevra/services/bluetooth/bluulvi_bt_transport.h"
#include "tevra/services/bluetooth/ulvi_bt_command_client.h"
#include "ulvi_common/domain/entity/network/nmcli_parser.h"

namespace tevra::services::bluetooth {
namespace {

namespace fs = std::filesystem;
using tevra::test::FakeSensor;
using ulvi::NmcliParser;

const std::string kNmAddress = "AA:BB:CC:DD:EE:07";
const std::string kNmSecret = "5e71e1feedc0ffee5e71e1feedc0ffee5e71e1feedc0ffee5e71e1feedc0ffee";

struct NmWorld : tevra::test::BluetoothFixture {
  NmWorld() {
    UlviBtClientConfig config;
    config.secret = kNmSecret;
    client = std::make_shared<UlviBtCommandClient>(kNmAddress, config);
    transport = std::make_shared<BluulviBtTransport>(client);
    fs::create_directories(folder / "bin");
    // Records each call's arguments (NUL after each, a lone "@" line after the call); lists a file for u-1.
    std::ofstream(folder / "bin" / "nmcli")
        << "#!/bin/bash\n"
           "log=\"$(dirname \"$0\")/../argv.log\"\n"
           "for a in \"$@\"; do printf '%s\\0' \"$a\" >> \"$log\"; done; printf '@\\0' >> \"$log\"\n"
           "if [ \"$*\" = '-t -f UUID,FILENAME connection show' ]; then\n"
           "  echo 'u-10:/nowhere'\n"
           "  echo \"u-1:$(dirname \"$0\")/../My\\\\: file.nmconnection\"\n"
           "fi\n";
    fs::permissions(folder / "bin" / "nmcli", fs::perms::owner_all);
    std::ofstream(folder / "My: file.nmconnection") << "[connection]\nid=My\n";
    const char* path = std::getenv("PATH");
    oldPath = path ? path : "";
    ::setenv("PATH", ((folder / "bin").string() + ":" + oldPath).c_str(), 1);
    sensor.enableBash(folder);
  }
  ~NmWorld() {
    ::setenv("PATH", oldPath.c_str(), 1);
    fs::remove_all(folder);
  }
  ulvi::ShellCommandResult run(std::string command) {
    return tevra::test::drive(scheduler, transport->sendCommand(std::move(command), 5000));
  }
  // The recorded calls, each its list of arguments.
  std::vector<std::vector<std::string>> calls() {
    std::ifstream in(folder / "argv.log", std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    std::vector<std::vector<std::string>> out(1);
    std::string item;
    for (char c : all.str()) {
      if (c != '\0') {
        item += c;
        continue;
      }
      if (item == "@")
        out.emplace_back();
      else
        out.back().push_back(item);
      item.clear();
    }
    out.pop_back();
    return out;
  }

  fs::path folder = fs::temp_directory_path() / ("tevra-nm-bt-" + std::to_string(::getpid()));
  std::string oldPath;
  FakeSensor sensor{plugin, kNmAddress, kNmSecret};
  std::shared_ptr<UlviBtCommandClient> client;
  std::shared_ptr<BluulviBtTransport> transport;
};

TEST(NmCommandsOverBluetooth, HostileNamesArriveWholeAndRunNothing) {
  NmWorld w;
  const std::vector<std::string> hostile = {"l'ami", "two  words", "$(touch pwned1)", "a\nb; touch pwned2",
                                            "`touch pwned3`"};
  std::vector<std::vector<std::string>> expected;
  for (const auto& name : hostile) {
    w.run(NmcliParser::buildModifyCommand(name, {{"connection.id", name}}));
    expected.push_back({"connection", "modify", name, "connection.id", name});
    w.run(NmcliParser::createCommand("wifi", name, name));
    expected.push_back({"connection", "add", "type", "wifi", "con-name", name, "ssid", name});
    w.run(NmcliParser::upDownCommand(name, false));
    expected.push_back({"connection", "down", name});
  }
  EXPECT_EQ(w.calls(), expected);
  for (const auto& entry : fs::directory_iterator(w.folder))
    EXPECT_EQ(entry.path().filename().string().rfind("pwned", 0), std::string::npos) << entry.path();
}

TEST(NmCommandsOverBluetooth, KeyfileScriptReadsAFileNameWithASpaceAndAColon) {
  NmWorld w;
  EXPECT_EQ(w.run(NmcliParser::keyfileScript("u-1")).stdOut, "[connection]\nid=My\n");
  // Neither listed nor found in the keyfile folders: the marker.
  EXPECT_EQ(w.run(NmcliParser::keyfileScript("u-2")).stdOut, "__NOKEYFILE__\n");
}

}  // namespace
}  // namespace tevra::services::bluetooth
