// The keyfile installation command, run for real by `bash -e` with fake nmcli and base64 first on PATH.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>

#include "base/sys/process_runner.h"
#include "base/sys/random.h"
#include "tests/support/drive.h"
#include "ulvi_common/domain/entity/network/network_config_customization.h"

using namespace ulvi;
using NC = NetworkConfigCustomization;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes comparable one for one. A file that does not exist gives an empty
// string, so a log that was never written reads as no calls.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeScript(const fs::path& p, const std::string& body) {
  // The temporary stream is flushed and closed at the end of this statement, before the
  // permissions change. The execute bit is needed because the shell starts these scripts through
  // PATH.
  std::ofstream(p) << "#!/bin/sh\n" << body;
  fs::permissions(p, fs::perms::owner_all);
}

// Looks at one level only. The set removes any dependence on directory order, which is
// unspecified.
std::set<std::string> entries(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// A sensor stand-in: `work` is the shell's working directory (a command that escaped its quotes would
// leave files here), `work/connections` the connection directory given to the command, and `tools` holds
// the fake programs and what they logged.
class Sensor {
 public:
  // Creates work and tools but not the connections directory: making that one is left to the
  // command under test.
  Sensor() {
    fs::create_directories(work_);
    fs::create_directories(tools_);
    // Logs each call as <arg><arg>...; NMCLI_FAIL names a subcommand ("reload") that fails.
    writeScript(tools_ / "nmcli",
                "for a in \"$@\"; do printf '<%s>' \"$a\"; done >> \"$NMCLI_LOG\"\n"
                "printf '\\n' >> \"$NMCLI_LOG\"\n"
                "[ \"$2\" != \"${NMCLI_FAIL:-}\" ]\n");
    // Records the mode and size of every file in the target directory when the key is about to be
    // decoded, then decodes with the real tool.
    writeScript(tools_ / "base64",
                "for f in \"$TARGET_DIR\"/*; do stat -c '%a %s' \"$f\"; done >> \"$MODES_LOG\"\n"
                "exec /usr/bin/base64 \"$@\"\n");
  }
  // Takes the logs and installed files with it, so they must be read while the Sensor is alive.
  ~Sensor() { fs::remove_all(root_); }

  // Runs the command and returns its exit code and output. With -e the shell ends at the first
  // command that fails, and the text goes in as one argument, so only this bash interprets it.
  base::sys::ProcessResult run(const std::string& command, const std::string& failingSubcommand = "") {
    base::sys::ProcessOptions options;
    options.workingDirectory = work_;
    const char* path = std::getenv("PATH");
    // The fakes must come first to be found before the real programs. The old PATH follows because
    // the base64 wrapper itself needs stat; it calls the real decoder by full path, as a lookup
    // would find the wrapper again.
    options.extraEnv["PATH"] = tools_.string() + ":" + (path ? path : "/usr/bin:/bin");
    options.extraEnv["NMCLI_LOG"] = (tools_ / "nmcli.log").string();
    options.extraEnv["MODES_LOG"] = (tools_ / "modes.log").string();
    options.extraEnv["TARGET_DIR"] = connections().string();
    // The fake nmcli exits with the result of comparing its second argument with this value. Given
    // "reload", the reload call fails and the up call would succeed; empty, both succeed.
    options.extraEnv["NMCLI_FAIL"] = failingSubcommand;
    // Shorter than the 30000 ms given to driveGlib, so a hanging command meets its own limit
    // first.
    options.timeout = std::chrono::seconds(20);
    base::sys::GioProcessRunner runner;
    return tevra::test::driveGlib(runner.run({"bash", "-e", "-c", command}, options), base::async::Millis(30000));
  }

  fs::path connections() const { return work_ / "connections"; }
  std::string directory() const { return connections().string() + "/"; }
  std::string nmcliCalls() const { return readFile(tools_ / "nmcli.log"); }
  std::string modesSeenByDecoder() const { return readFile(tools_ / "modes.log"); }
  std::set<std::string> workEntries() const { return entries(work_); }

 private:
  // Must stay the first of the three, since members are initialised in order of declaration and
  // the other two paths are built from it. The random part keeps parallel runs apart.
  fs::path root_ = fs::temp_directory_path() / ("tevra-keyfile-" + base::sys::randomHex(6));
  fs::path work_ = root_ / "work";
  fs::path tools_ = root_ / "tools";
};

// Returns the permission bits with setuid, setgid and sticky, but without the file type. A path
// that cannot be examined gives 0, which differs from the mode expected below.
unsigned modeOf(const fs::path& p) {
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

// The ethernet type makes the interface placeholder become eth0, and the address placeholder is
// filled only when an address is passed.
const std::string kStaticKeyfile =
    "[connection]\nid=Ward A\ntype=802-3-ethernet\ninterface-name=%%INTERFACENAME%%\n\n"
    "[ipv4]\nmethod=manual\naddresses=%%STATICIP%%\n";

}  // namespace

TEST(ApplyKeyfileCommand, InstallsTheFileRestrictedFirstAndBringsTheConnectionUp) {
  Sensor sensor;
  const auto command =
      NC::buildApplyKeyfileCommand(kStaticKeyfile, "Ward A", "192.168.10.20/24,192.168.10.1", sensor.directory());
  const auto result = sensor.run(command);
  ASSERT_EQ(result.exitCode, 0) << result.err;

  const fs::path file = sensor.connections() / "Ward A.nmconnection";
  EXPECT_EQ(readFile(file),
            "[connection]\nid=Ward A\ntype=802-3-ethernet\ninterface-name=eth0\n\n"
            "[ipv4]\nmethod=manual\naddresses=192.168.10.20/24,192.168.10.1\n");
  EXPECT_EQ(modeOf(file), 0600u);
  // The log gets one line per file for each decoder call, so this also shows that the key was
  // decoded once, with no other file in the directory.
  EXPECT_EQ(sensor.modesSeenByDecoder(), "600 0\n");  // restricted and still empty when the key comes in
  // The reload has to come first, since NetworkManager must read the new file before it can bring
  // the connection up. The id stays one argument despite its blank.
  EXPECT_EQ(sensor.nmcliCalls(), "<connection><reload>\n<connection><up><id><Ward A>\n");
  EXPECT_EQ(sensor.workEntries(), std::set<std::string>{"connections"});
  // No temporary file may remain beside the finished one.
  EXPECT_EQ(entries(sensor.connections()), std::set<std::string>{"Ward A.nmconnection"});
}

TEST(ApplyKeyfileCommand, WithoutStaticAddressThePlaceholderStaysAndWifiGetsWlan0) {
  Sensor sensor;
  const auto wifi = NC::buildNmConnection("Guest", NC::createOpenWifiConfig("Guest"));
  // An empty address is treated like none at all, so the placeholder is not replaced by nothing.
  ASSERT_EQ(sensor.run(NC::buildApplyKeyfileCommand(kStaticKeyfile, "Ward A", "", sensor.directory())).exitCode, 0);
  EXPECT_NE(readFile(sensor.connections() / "Ward A.nmconnection").find("addresses=%%STATICIP%%"), std::string::npos);
  ASSERT_EQ(sensor.run(NC::buildApplyKeyfileCommand(wifi, "Guest", std::nullopt, sensor.directory())).exitCode, 0);
  EXPECT_NE(readFile(sensor.connections() / "Guest.nmconnection").find("interface-name=wlan0\n"), std::string::npos);
}

TEST(ApplyKeyfileCommand, HostileNamesRunNothing) {
  struct Case {
    std::string name;
    std::string fileName;
  };
  // "it's" merely unbalances the quotes; the others would create a file or leave the directory if
  // the shell acted on them. In the file name only the slashes change: "../../pwned/x" becomes
  // ".._.._pwned_x.nmconnection", while quotes, dollar signs and line breaks stay.
  const std::vector<Case> cases = {
      {"it's", "it's.nmconnection"},
      {"'; touch pwned; echo '", "'; touch pwned; echo '.nmconnection"},
      {"$(touch pwned)", "$(touch pwned).nmconnection"},
      {"`touch pwned`", "`touch pwned`.nmconnection"},
      {"../../pwned/x", ".._.._pwned_x.nmconnection"},
      {"line\ntouch pwned", "line\ntouch pwned.nmconnection"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new directory for each case, so files and log lines left by one name cannot affect the
    // next.
    Sensor sensor;
    // Without an id in the keyfile the connection is brought up by its name.
    const std::string keyfile = "[connection]\ntype=wifi\ninterface-name=%%INTERFACENAME%%\n";
    const auto result = sensor.run(NC::buildApplyKeyfileCommand(keyfile, c.name, "10.0.0.2/8", sensor.directory()));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(entries(sensor.connections()), std::set<std::string>{c.fileName});
    EXPECT_EQ(sensor.workEntries(), std::set<std::string>{"connections"});
    // nmcli gets the name unaltered, slashes and line break included, even where the file name was
    // changed.
    EXPECT_EQ(sensor.nmcliCalls(), "<connection><reload>\n<connection><up><id><" + c.name + ">\n");
  }
}

TEST(ApplyKeyfileCommand, HostileIdInTheKeyfileIsOneArgument) {
  Sensor sensor;
  // The id found in the keyfile is used to bring the connection up, ahead of the name "Ward". It
  // comes from file content, so it needs the same quoting as a name.
  const std::string keyfile = "[connection]\nid=x' $(touch pwned) '\ntype=wifi\n";
  ASSERT_EQ(sensor.run(NC::buildApplyKeyfileCommand(keyfile, "Ward", std::nullopt, sensor.directory())).exitCode, 0);
  EXPECT_EQ(sensor.nmcliCalls(), "<connection><reload>\n<connection><up><id><x' $(touch pwned) '>\n");
  EXPECT_EQ(sensor.workEntries(), std::set<std::string>{"connections"});
  // Without placeholders the text is installed byte for byte, and the file is named after the
  // argument, not the id.
  EXPECT_EQ(readFile(sensor.connections() / "Ward.nmconnection"), keyfile);
}

TEST(ApplyKeyfileCommand, StopsAtTheFirstFailingStep) {
  Sensor sensor;
  const auto result =
      sensor.run(NC::buildApplyKeyfileCommand(kStaticKeyfile, "Ward A", std::nullopt, sensor.directory()), "reload");
  // The failure has to reach the caller, since success would report a connection that was never
  // loaded.
  EXPECT_NE(result.exitCode, 0);
  EXPECT_EQ(sensor.nmcliCalls(), "<connection><reload>\n");  // never brought up
}

TEST(ApplyKeyfileCommand, RefusesAStaticAddressThatIsNoAddressList) {
  // The list is refused while the command is being built, before any shell sees it. The line break
  // after fd00::1 checks that the match covers the string to its very end.
  for (const std::string bad :
       {"10.0.0.2/24; reboot", "10.0.0.2 /24", "$(reboot)", "10.0.0.2|g", "fd00::1\n", "10.0.0.2&", "a\\1", "'"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW((void)NC::buildApplyKeyfileCommand(kStaticKeyfile, "Ward", bad), std::invalid_argument);
  }
  // Hex digits in either case, colons, dots, slashes and the separating comma are accepted, so
  // both address families can share one list.
  EXPECT_NO_THROW((void)NC::buildApplyKeyfileCommand(kStaticKeyfile, "Ward", "fd00::AB:1/64,10.0.0.2/24"));
  // The explicit length keeps the zero byte; from the literal alone the string would end after
  // "a". A program argument cannot carry a zero byte, so such a name cannot be passed on.
  EXPECT_THROW((void)NC::buildApplyKeyfileCommand("[wifi]\n", std::string("a\0b", 3), std::nullopt),
               std::invalid_argument);
}
