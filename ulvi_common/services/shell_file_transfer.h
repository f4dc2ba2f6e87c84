#pragma once

// Copies one whole file to or from a device with nothing but shell commands over a RemoteShellTransport: an
// upload appends base64 chunks to a temporary file, decodes it into place and compares MD5 digests; a download
// prints the file as one base64 line and checks its length against `stat`.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/task.h"
#include "ulvi_common/services/remote_shell_transport.h"

namespace ulvi {

struct ShellUploadResult {
  std::string remotePath;
  std::string remoteMd5;  // as the device printed it
  std::int64_t size = 0;
};

struct ShellDownloadResult {
  std::vector<std::uint8_t> bytes;
  std::int64_t size = 0;
};

// The five failures are separate types; what() is the text the dialogs show.
class ShellTransferException : public std::runtime_error {
 public:
  explicit ShellTransferException(std::string message, std::optional<std::string> stderrText = std::nullopt);
  const std::string& message() const { return message_; }
  const std::optional<std::string>& stderrText() const { return stderr_; }

 private:
  std::string message_;
  std::optional<std::string> stderr_;
};

class ShellFileTooLargeException : public std::runtime_error {
 public:
  ShellFileTooLargeException(std::int64_t size, std::int64_t maxBytes);
  std::int64_t size;
  std::int64_t maxBytes;
};

class ShellFileNotFoundException : public std::runtime_error {
 public:
  explicit ShellFileNotFoundException(std::string path);
  std::string path;
};

class ShellTransferCorruptException : public std::runtime_error {
 public:
  explicit ShellTransferCorruptException(std::string detail);
  std::string detail;
};

class ShellDownloadUnsupportedException : public std::runtime_error {
 public:
  explicit ShellDownloadUnsupportedException(std::string transportName);
  std::string transportName;
};

class ShellFileTransfer {
 public:
  using Progress = std::function<void(std::int64_t done, std::int64_t total)>;

  static constexpr std::int64_t kStepTimeoutMs = 60000;
  static constexpr std::int64_t kCleanupTimeoutMs = 10000;
  static constexpr std::int64_t kProbeTimeoutMs = 15000;

  explicit ShellFileTransfer(std::shared_ptr<RemoteShellTransport> transport);

  base::async::Task<ShellUploadResult> upload(std::vector<std::uint8_t> bytes, Progress progress,
                                              std::string remotePath);
  base::async::Task<ShellDownloadResult> download(std::string remotePath);

  // ---- the command texts, shared with the benchmark ----
  // Base64 characters per chunk: chunkBytes × 4/3 rounded up to a multiple of 4.
  static std::size_t chunkChars(std::int64_t chunkBytes);
  // The text before the last "/": "/" when that is the first character, "." when there is none.
  static std::string remoteDirectory(std::string_view path);
  static std::string chunkCommand(std::string_view chunk, bool first, const std::string& tmpPath,
                                  const std::string& remotePath);
  static std::string finalizeCommand(const std::string& tmpPath, const std::string& remotePath);
  // The line before the first "::OK::" line of the finalize output; empty when none.
  static std::string remoteDigest(std::string_view finalizeOutput);
  static std::string probeCommand(const std::string& remotePath);
  static std::string downloadCommand(const std::string& remotePath);
  // 30 s + 1 s per whole 51,200 bytes, within 30 s to 180 s.
  static std::int64_t downloadTimeoutMs(std::int64_t size);
  // The bytes of a download's output (after its "::EXIT::" marker check); throws the transfer's failures.
  static std::vector<std::uint8_t> decodeDownload(const ShellCommandResult& result, std::int64_t size);

 private:
  std::shared_ptr<RemoteShellTransport> transport_;
};

}  // namespace ulvi
