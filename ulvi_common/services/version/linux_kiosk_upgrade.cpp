#include "ulvi_common/services/version/linux_kiosk_upgrade.h"

#include <exception>

#include "base/sys/process_runner.h"
#include "ulvi_common/services/commands.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace ulvi {

LinuxKioskUpgrade::LinuxKioskUpgrade() : LinuxKioskUpgrade(Options{}) {}

LinuxKioskUpgrade::LinuxKioskUpgrade(Options options) : options_(std::move(options)) {
  if (!options_.runner) options_.runner = std::make_shared<base::sys::GioProcessRunner>();
}

std::string LinuxKioskUpgrade::tevractlPath() const { return tevractlProgram(options_.tevractlPath); }

base::async::Task<bool> LinuxKioskUpgrade::execute() {
  smartPrint("🐧 Executing tevractl upgrade...");
  base::sys::ProcessResult result;
  std::string failure;
  try {
    std::vector<std::string> argv{tevractlPath(), std::string("upgrade")};
    result = co_await options_.runner->run(std::move(argv));
    if (result.startFailed) failure = result.startError;
  } catch (const std::exception& e) {
    failure = e.what();
  } catch (...) {
    failure = std::string("unknown error");
  }
  if (!failure.empty()) {
    smartPrint("❌ tevractl upgrade could not run: " + failure);
    co_return false;
  }
  if (result.exitCode != 0) {
    smartPrint("❌ tevractl upgrade failed with exit code: " + std::to_string(result.exitCode) + " " + result.err);
    co_return false;
  }
  smartPrint("✅ tevractl upgrade succeeded: " + result.out);
  co_return true;
}

}  // namespace ulvi
