#pragma once

// The shell transport through the Pivar relay, for one sensor serial over the process-wide PivarService.
#include <memory>
#include <string>

#include "ulvi_common/services/remote_shell_transport.h"

namespace ulvi {

class PivarService;

class PivarHttpTransport final : public RemoteShellTransport {
 public:
  static constexpr ShellCapabilities kCaps{true, 8 * 1024 * 1024, 32768};

  PivarHttpTransport(std::string serial, std::shared_ptr<PivarService> service);

  // Fails with the relay's failure when no hub accepted the command.
  base::async::Task<ShellCommandResult> sendCommand(std::string command, std::int64_t timeoutMs) override;
  base::async::Task<ShellCommandResult> sendConfidentialCommand(std::string command, std::int64_t timeoutMs) override;
  base::async::Task<void> refreshStatus() override;
  bool isOnline() const override;
  // "Pivar openapi · SERIAL" with an online hub, else "Pivar · SERIAL".
  std::string displayName() const override;
  ShellCapabilities caps() const override { return kCaps; }

  const std::string& serial() const { return serial_; }

 private:
  std::string serial_;
  std::shared_ptr<PivarService> service_;
};

}  // namespace ulvi
