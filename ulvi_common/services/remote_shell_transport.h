#pragma once

// One shell command line in, one result out, whichever way the command travels to the sensor (Bluetooth link
// or Pivar relay). The shell blocks and the file transfer only know this interface.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "base/async/task.h"

namespace ulvi {

// `stdOut`/`stdErr`: the C library owns the plain names (they are macros).
struct ShellCommandResult {
  std::string stdOut;
  std::string stdErr;
  std::int64_t exitCode = 0;
  std::optional<std::int64_t> durationMs;

  friend bool operator==(const ShellCommandResult&, const ShellCommandResult&) = default;
};

// The file-transfer limits of a transport.
struct ShellCapabilities {
  bool supportsDownload = false;
  std::int64_t maxFileBytes = 0;  // the largest file accepted
  std::int64_t chunkBytes = 0;    // raw file bytes per upload command

  friend bool operator==(const ShellCapabilities&, const ShellCapabilities&) = default;
};

class RemoteShellTransport {
 public:
  virtual ~RemoteShellTransport() = default;
  virtual base::async::Task<ShellCommandResult> sendCommand(std::string command, std::int64_t timeoutMs) = 0;
  // The same for a command whose text or output is confidential (a keyfile with its Wi-Fi key): a transport
  // that traces commands leaves their content out, whatever its trace settings.
  virtual base::async::Task<ShellCommandResult> sendConfidentialCommand(std::string command, std::int64_t timeoutMs) {
    return sendCommand(std::move(command), timeoutMs);
  }
  // Completes when the online status is as fresh as the transport can make it.
  virtual base::async::Task<void> refreshStatus() = 0;
  // Read at once (tracked where the transport's state is observable).
  virtual bool isOnline() const = 0;
  // Names the path and the device. Only the Bluetooth transport's contains "bluetooth" (any case).
  virtual std::string displayName() const = 0;
  virtual ShellCapabilities caps() const = 0;
};

}  // namespace ulvi
