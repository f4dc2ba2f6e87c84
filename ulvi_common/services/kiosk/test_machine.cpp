/*
 * Redirects the network services to a folder that plays the part of the machine, when the
 * test-server switch is on and the environment names such a folder. The wiring is done in one
 * pass: one runner that prefers the folder's tools and one set of machine paths are shared by both
 * services, which are built first and installed last as the process-wide instances. Interface data
 * is read from the folder on each call, so editing its state file while the program runs changes
 * what the services see.
 */
#include "ulvi_common/services/kiosk/test_machine.h"

#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "base/json/json.h"
#include "base/sys/environment.h"
#include "base/sys/machine_paths.h"
#include "base/sys/process_runner.h"
#include "ulvi_common/constants/build_config.h"
#include "ulvi_common/constants/test_server.h"
#include "ulvi_common/services/kiosk/network_config_service.h"
#include "ulvi_common/services/network_info_service.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace ulvi {
namespace {

namespace fs = std::filesystem;

// Wraps another runner and changes nothing but the program name. Single runs and sequences both
// pass through the same lookup, so a tool is found in the folder whichever way it is started.
class ToolFolderRunner final : public base::sys::ProcessRunner {
 public:
  ToolFolderRunner(fs::path tools, std::shared_ptr<base::sys::ProcessRunner> inner)
      : tools_(std::move(tools)), inner_(std::move(inner)) {}

  base::async::Task<base::sys::ProcessResult> run(std::vector<std::string> argv,
                                                  base::sys::ProcessOptions options) override {
    // A bare program name only: a path given by the caller is run as it is.
    if (!argv.empty() && argv[0].find('/') == std::string::npos) {
      std::error_code ec;
      // With tools in "/demo/bin", "nmcli" becomes "/demo/bin/nmcli" if that file exists;
      // otherwise the bare name goes on to the inner runner. The error_code overload makes a
      // missing folder count as "no such tool" instead of throwing.
      const auto tool = tools_ / argv[0];
      if (fs::is_regular_file(tool, ec)) argv[0] = tool.string();
    }
    co_return co_await inner_->run(std::move(argv), std::move(options));
  }

  // The inner runner's sequence (off the loop for the real one), its tools looked for in the folder too.
  base::async::Task<void> runSequence(Sequence sequence) override {
    // Named before the co_await: g++ 12 mishandles a capturing lambda built inside the awaited expression.
    Sequence inTools = [tools = tools_, sequence = std::move(sequence)](base::sys::ProcessRunner& runner) {
      return inFolder(tools, runner, sequence);
    };
    co_await inner_->runSequence(std::move(inTools));
  }

 private:
  static base::async::Task<void> inFolder(fs::path tools, base::sys::ProcessRunner& runner, Sequence sequence) {
    // The empty owner makes this a non-owning pointer: the runner belongs to the inner sequence
    // and must not be deleted here. It has to stay alive until the sequence ends.
    ToolFolderRunner local(std::move(tools), std::shared_ptr<base::sys::ProcessRunner>(
                                                 std::shared_ptr<base::sys::ProcessRunner>(), &runner));
    // Awaited here, not returned as a task, because `local` lives in this coroutine's frame and
    // the sequence uses it by reference until it finishes.
    co_await sequence(local);
  }

  fs::path tools_;
  std::shared_ptr<base::sys::ProcessRunner> inner_;
};

// The interfaces and their IPv4 addresses as the demonstration machine's state holds them.
std::vector<OsNetworkInterface> stateInterfaces(const fs::path& state) {
  std::ifstream in(state);
  std::stringstream text;
  text << in.rdbuf();
  // Content that does not give an object with an "interfaces" array yields an empty list, and
  // entries without a text name are skipped.
  const auto json = base::json::parseJsonLenient(text.str());
  std::vector<OsNetworkInterface> out;
  if (!json.is_object() || !json.contains("interfaces") || !json["interfaces"].is_array()) return out;
  for (const auto& i : json["interfaces"]) {
    if (!i.is_object() || !i.contains("name") || !i["name"].is_string()) continue;
    OsNetworkInterface os{i["name"].get<std::string>(), {}};
    // An interface with a missing or empty address is still listed, with no addresses, so it
    // exists but is not connected.
    if (i.contains("ipv4") && i["ipv4"].is_string() && !i["ipv4"].get<std::string>().empty())
      os.ipv4Addresses.push_back(i["ipv4"].get<std::string>());
    out.push_back(std::move(os));
  }
  return out;
}

std::string aliveOf(const std::string& url) {
  const auto scheme = url.find("://");
  const auto hostStart = scheme == std::string::npos ? 0 : scheme + 3;
  return url.substr(0, url.find_first_of("/?#", hostStart)) + "/alive";
}

}  // namespace

std::shared_ptr<base::sys::ProcessRunner> toolFolderRunner(fs::path tools,
                                                           std::shared_ptr<base::sys::ProcessRunner> inner) {
  return std::make_shared<ToolFolderRunner>(std::move(tools), std::move(inner));
}

void installTestMachine() {
  if (!testServerEnabled()) return;
  const auto dir = base::sys::Environment::current().get("TEVRA_TEST_MACHINE");
  if (!dir || dir->empty()) return;
  // Made absolute now, so a later change of the working directory does not move the folder.
  const fs::path root = fs::absolute(*dir);
  // Built once and kept for the process, like the process-wide services they stand in for.
  static auto* paths = new base::sys::MachinePaths(root / "root", base::sys::MachinePaths::current().home());
  auto runner = toolFolderRunner(root / "bin", std::make_shared<base::sys::GioProcessRunner>());
  static auto* info = new NetworkInfoService(
      NetworkInfoService::Options{.runner = runner,
                                  .listInterfaces = [state = root / "state.json"] { return stateInterfaces(state); },
                                  .paths = paths});
  std::vector<std::string> probes;
  for (const char* key : {"TEVRA_TEST_OPENAPI_URL", "API_ulvicoreBrokerEu_url", "API_ulvicoreLogistic_url"})
    if (auto url = testServerUrl(key)) probes.push_back(aliveOf(*url));
  // The empty kiosk check and UUID source leave those two at the service's defaults. A server
  // without a configured URL adds no probe.
  static auto* network = new NetworkConfigService(NetworkConfigService::Options{
      .runner = runner, .isLinuxKiosk = {}, .probeUrls = probes, .newUuid = {}, .paths = paths});
  NetworkInfoService::setInstance(info);
  NetworkConfigService::setInstance(network);
  smartPrint("[TestMachine] Machine de démonstration: " + root.string());
}

}  // namespace ulvi
