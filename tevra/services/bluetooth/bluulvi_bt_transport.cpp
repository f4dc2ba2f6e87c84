#include "tevra/services/bluetooth/bluulvi_bt_transport.h"

#include <chrono>
#include <utility>

#include "base/crypto/encoding.h"
#include "tevra/services/bluetooth/ulvi_bt_command_client.h"
#include "ulvi_common/domain/entity/network/network_config_customization.h"

namespace tevra::services::bluetooth {

using base::async::Task;
using ulvi::ShellCommandResult;

namespace {

bool hasControlCharacter(std::string_view s) {
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7f) return true;
  return false;
}

}  // namespace

BluulviBtTransport::BluulviBtTransport(std::shared_ptr<UlviBtCommandClient> client) : client_(std::move(client)) {}

std::string BluulviBtTransport::wrapForShell(std::string_view command, std::int64_t timeoutMs) {
  const std::int64_t seconds = timeoutMs <= 0 ? 0 : (timeoutMs + 999) / 1000;
  const std::string head = "timeout " + std::to_string(seconds) + "s bash -c ";
  if (hasControlCharacter(command))
    return head + "\"$(printf '%s' '" + base::crypto::base64Encode(command) + "' | base64 -d)\" 2>&1";
  return head + ulvi::shellSingleQuote(command) + " 2>&1";
}

Task<ShellCommandResult> BluulviBtTransport::sendCommand(std::string command, std::int64_t timeoutMs) {
  return run(std::move(command), timeoutMs, false);
}

Task<ShellCommandResult> BluulviBtTransport::sendConfidentialCommand(std::string command, std::int64_t timeoutMs) {
  return run(std::move(command), timeoutMs, true);
}

Task<ShellCommandResult> BluulviBtTransport::run(std::string command, std::int64_t timeoutMs, bool confidential) {
  auto client = client_;
  std::string line = wrapForShell(command, timeoutMs);
  UlviBtResult r = co_await client->runCommand("bash", Millis(timeoutMs + 5000), std::move(line), confidential);
  ShellCommandResult out;
  if (!r.error && r.output) {
    out.stdOut = std::move(*r.output);
    out.exitCode = 0;
  } else {
    if (r.error && !r.error->empty()) {
      out.stdErr = std::move(*r.error);
    } else if (r.output) {
      out.stdErr = std::move(*r.output);
    }
    out.exitCode = -1;
  }
  out.durationMs = std::chrono::duration_cast<std::chrono::milliseconds>(r.duration).count();
  co_return out;
}

Task<void> BluulviBtTransport::refreshStatus() { co_return; }

bool BluulviBtTransport::isOnline() const { return client_->state().isConnected.get(); }

std::string BluulviBtTransport::displayName() const { return "Bluetooth · " + client_->address(); }

}  // namespace tevra::services::bluetooth
