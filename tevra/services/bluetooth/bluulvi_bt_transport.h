#pragma once

// The shell transport over a sensor's Bluetooth command link: each command line runs as the "bash" verb,
// bounded on the sensor by `timeout` and with its error output merged into its output.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "ulvi_common/services/remote_shell_transport.h"

namespace tevra::services::bluetooth {

class UlviBtCommandClient;

class BluulviBtTransport final : public ulvi::RemoteShellTransport {
 public:
  static constexpr ulvi::ShellCapabilities kCaps{false, 1024 * 1024, 32768};

  explicit BluulviBtTransport(std::shared_ptr<UlviBtCommandClient> client);

  // Never fails: link, authentication and time-out failures come back with exit code -1 and their text.
  base::async::Task<ulvi::ShellCommandResult> sendCommand(std::string command, std::int64_t timeoutMs) override;
  // Its reply is never previewed in the client's traces.
  base::async::Task<ulvi::ShellCommandResult> sendConfidentialCommand(std::string command,
                                                                      std::int64_t timeoutMs) override;
  base::async::Task<void> refreshStatus() override;
  bool isOnline() const override;
  // "Bluetooth · ADDRESS".
  std::string displayName() const override;
  ulvi::ShellCapabilities caps() const override { return kCaps; }

  // The request's argument line: "timeout Ss bash -c '<C quoted>' 2>&1". A command with a line break or another
  // control character (which a request line cannot carry) travels as base64 and is decoded by the sensor's
  // shell: "timeout Ss bash -c \"$(printf '%s' '<base64>' | base64 -d)\" 2>&1".
  static std::string wrapForShell(std::string_view command, std::int64_t timeoutMs);

 private:
  base::async::Task<ulvi::ShellCommandResult> run(std::string command, std::int64_t timeoutMs, bool confidential);

  std::shared_ptr<UlviBtCommandClient> client_;
};

}  // namespace tevra::services::bluetooth
