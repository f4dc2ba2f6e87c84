#include "ulvi_common/services/transports/pivar_http_transport.h"

#include <utility>

#include "ulvi_common/services/pivar_service.h"

namespace ulvi {

using base::async::Task;

PivarHttpTransport::PivarHttpTransport(std::string serial, std::shared_ptr<PivarService> service)
    : serial_(std::move(serial)), service_(std::move(service)) {}

Task<ShellCommandResult> PivarHttpTransport::sendCommand(std::string command, std::int64_t timeoutMs) {
  auto service = service_;
  PivarCommandResult r = co_await service->sendCommand(std::move(command), serial_, timeoutMs);
  co_return ShellCommandResult{std::move(r.stdOut), std::move(r.stdErr), r.exitCode, r.duration};
}

Task<ShellCommandResult> PivarHttpTransport::sendConfidentialCommand(std::string command, std::int64_t timeoutMs) {
  auto service = service_;
  PivarCommandResult r = co_await service->sendCommand(std::move(command), serial_, timeoutMs, true);
  co_return ShellCommandResult{std::move(r.stdOut), std::move(r.stdErr), r.exitCode, r.duration};
}

Task<void> PivarHttpTransport::refreshStatus() { return service_->ensureFresh(); }

bool PivarHttpTransport::isOnline() const { return service_->isDeviceOnline(serial_); }

std::string PivarHttpTransport::displayName() const {
  if (auto hub = service_->activeHub(serial_)) return "Pivar " + std::string(pivarHubName(*hub)) + " · " + serial_;
  return "Pivar · " + serial_;
}

}  // namespace ulvi
