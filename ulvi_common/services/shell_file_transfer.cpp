#include "ulvi_common/services/shell_file_transfer.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <utility>

#include "base/crypto/digest.h"
#include "base/crypto/encoding.h"
#include "base/crypto/errors.h"
#include "base/sys/clock.h"
#include "ulvi_common/domain/entity/network/network_config_customization.h"

namespace ulvi {

using base::async::Task;

namespace {

constexpr std::string_view kOk = "::OK::";
constexpr std::string_view kExit = "::EXIT::";

std::string_view trim(std::string_view s) {
  const auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
  while (!s.empty() && ws(s.front())) s.remove_prefix(1);
  while (!s.empty() && ws(s.back())) s.remove_suffix(1);
  return s;
}

std::optional<std::int64_t> parseInteger(std::string_view s) {
  std::int64_t v = 0;
  if (s.empty()) return std::nullopt;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

std::string lowered(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::optional<std::string> presentText(const std::string& s) {
  if (s.empty()) return std::nullopt;
  return s;
}

std::string transferText(const std::string& message, const std::optional<std::string>& stderrText) {
  std::string out = "Shell transfer error: " + message;
  if (stderrText) {
    auto t = trim(*stderrText);
    if (!t.empty()) out += "\nstderr: " + std::string(t);
  }
  return out;
}

// Any failure, thrown or returned, is ignored: the upload already failed for its own reason.
Task<void> cleanupTmp(std::shared_ptr<RemoteShellTransport> transport, std::string path) {
  try {
    (void)co_await transport->sendCommand("rm -f " + path, ShellFileTransfer::kCleanupTimeoutMs);
  } catch (...) {
  }
}

}  // namespace

ShellTransferException::ShellTransferException(std::string message, std::optional<std::string> stderrText)
    : std::runtime_error(transferText(message, stderrText)),
      message_(std::move(message)),
      stderr_(std::move(stderrText)) {}

ShellFileTooLargeException::ShellFileTooLargeException(std::int64_t s, std::int64_t m)
    : std::runtime_error("File too large: " + std::to_string(s) + " bytes (max " + std::to_string(m) + " bytes)"),
      size(s),
      maxBytes(m) {}

ShellFileNotFoundException::ShellFileNotFoundException(std::string p)
    : std::runtime_error("Remote file not found: " + p), path(std::move(p)) {}

ShellTransferCorruptException::ShellTransferCorruptException(std::string d)
    : std::runtime_error("Transfer corruption detected: " + d), detail(std::move(d)) {}

ShellDownloadUnsupportedException::ShellDownloadUnsupportedException(std::string name)
    : std::runtime_error("Download is not supported on this transport (" + name + ")"),
      transportName(std::move(name)) {}

ShellFileTransfer::ShellFileTransfer(std::shared_ptr<RemoteShellTransport> transport)
    : transport_(std::move(transport)) {}

std::size_t ShellFileTransfer::chunkChars(std::int64_t chunkBytes) {
  const auto bytes = static_cast<std::size_t>(std::max<std::int64_t>(chunkBytes, 1));
  const std::size_t chars = (bytes * 4 + 2) / 3;
  return (chars + 3) / 4 * 4;
}

std::string ShellFileTransfer::remoteDirectory(std::string_view path) {
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

std::string ShellFileTransfer::chunkCommand(std::string_view chunk, bool first, const std::string& tmpPath,
                                            const std::string& remotePath) {
  std::string cmd;
  cmd.reserve(chunk.size() + tmpPath.size() + remotePath.size() + 64);
  if (first) cmd += "mkdir -p " + shellSingleQuote(remoteDirectory(remotePath)) + " && ";
  cmd += "printf '%s' '";
  cmd += chunk;  // base64: never a single quote
  cmd += first ? "' > " : "' >> ";
  cmd += tmpPath;
  cmd += " && echo '::OK::'";
  return cmd;
}

std::string ShellFileTransfer::finalizeCommand(const std::string& tmpPath, const std::string& remotePath) {
  const std::string target = shellSingleQuote(remotePath);
  // md5sum reads standard input: given a name with a line break or a backslash it would print the digest
  // behind a "\\" escape.
  return "base64 -d " + tmpPath + " > " + target + " && rm -f " + tmpPath + " && md5sum < " + target +
         " | cut -d' ' -f1 && echo '::OK::'";
}

std::string ShellFileTransfer::remoteDigest(std::string_view output) {
  std::vector<std::string_view> lines;
  std::size_t pos = 0;
  while (pos <= output.size()) {
    auto end = output.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = output.size();
    auto line = trim(output.substr(pos, end - pos));
    if (!line.empty()) lines.push_back(line);
    pos = end + 1;
  }
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == kOk) return i == 0 ? std::string() : std::string(lines[i - 1]);
  return {};
}

std::string ShellFileTransfer::probeCommand(const std::string& remotePath) {
  const std::string p = shellSingleQuote(remotePath);
  return "if [ -f " + p + " ]; then stat -c '%s' " + p + "; else echo MISSING; fi";
}

std::string ShellFileTransfer::downloadCommand(const std::string& remotePath) {
  return "base64 -w0 " + shellSingleQuote(remotePath) + " 2>/dev/null; rc=$?; echo; echo \"::EXIT::$rc\"";
}

std::int64_t ShellFileTransfer::downloadTimeoutMs(std::int64_t size) {
  return std::clamp<std::int64_t>(30000 + 1000 * (size / 51200), 30000, 180000);
}

std::vector<std::uint8_t> ShellFileTransfer::decodeDownload(const ShellCommandResult& result, std::int64_t size) {
  const std::string_view out = result.stdOut;
  const auto marker = out.rfind(kExit);
  if (marker == std::string_view::npos)
    throw ShellTransferException("No exit marker in download response (response truncated?)",
                                 presentText(result.stdErr));
  const int status = static_cast<int>(parseInteger(trim(out.substr(marker + kExit.size()))).value_or(-1));
  if (status != 0)
    throw ShellTransferException("base64 returned exit " + std::to_string(status), presentText(result.stdErr));
  std::vector<std::uint8_t> bytes;
  try {
    bytes = base::crypto::base64Decode(trim(out.substr(0, marker)));
  } catch (const base::crypto::CryptoError& e) {
    throw ShellTransferException(std::string("base64 decode failed: ") + e.what());
  }
  if (static_cast<std::int64_t>(bytes.size()) != size)
    throw ShellTransferCorruptException("Size mismatch: expected " + std::to_string(size) + " bytes, got " +
                                        std::to_string(bytes.size()));
  return bytes;
}

Task<ShellUploadResult> ShellFileTransfer::upload(std::vector<std::uint8_t> bytes, Progress progress,
                                                  std::string remotePath) {
  auto transport = transport_;
  if (!progress) throw std::invalid_argument("upload needs a progress callback");
  if (bytes.empty()) throw ShellTransferException("Refusing to upload empty file");
  const ShellCapabilities caps = transport->caps();
  const auto size = static_cast<std::int64_t>(bytes.size());
  if (size > caps.maxFileBytes) throw ShellFileTooLargeException(size, caps.maxFileBytes);

  const std::string localMd5 = base::crypto::md5Hex(bytes);
  const std::string text = base::crypto::base64Encode(bytes);
  bytes = {};  // the base64 text is all the upload needs from here
  const std::size_t chunk = chunkChars(caps.chunkBytes);
  const auto n = static_cast<std::int64_t>((text.size() + chunk - 1) / chunk);
  const auto micros =
      std::chrono::duration_cast<std::chrono::microseconds>(base::sys::Clock::current().now().time_since_epoch())
          .count();
  const std::string tmp = "/tmp/tevra-upload-" + std::to_string(micros) + ".b64";

  // A step succeeded only when its output holds the marker; otherwise the temporary file is removed (not
  // awaited) and the step's failure raised.
  auto failStep = [&](const ShellCommandResult& r, const std::string& label) {
    cleanupTmp(transport, tmp).detach();
    return ShellTransferException("Upload failed at " + label, r.stdErr.empty() ? r.stdOut : r.stdErr);
  };

  progress(0, n + 1);
  const std::string_view all = text;
  for (std::int64_t i = 1; i <= n; ++i) {
    const std::string_view piece = all.substr(static_cast<std::size_t>(i - 1) * chunk, chunk);
    std::string cmd = chunkCommand(piece, i == 1, tmp, remotePath);
    ShellCommandResult r = co_await transport->sendCommand(std::move(cmd), kStepTimeoutMs);
    if (r.stdOut.find(kOk) == std::string::npos)
      throw failStep(r, "chunk " + std::to_string(i) + "/" + std::to_string(n));
    progress(i, n + 1);
  }
  ShellCommandResult fin = co_await transport->sendCommand(finalizeCommand(tmp, remotePath), kStepTimeoutMs);
  if (fin.stdOut.find(kOk) == std::string::npos) throw failStep(fin, "finalize");
  progress(n + 1, n + 1);

  std::string remoteMd5 = remoteDigest(fin.stdOut);
  if (lowered(remoteMd5) != localMd5)
    throw ShellTransferCorruptException("md5 mismatch: local=" + localMd5 + " remote=" + remoteMd5);
  co_return ShellUploadResult{std::move(remotePath), std::move(remoteMd5), size};
}

Task<ShellDownloadResult> ShellFileTransfer::download(std::string remotePath) {
  auto transport = transport_;
  const ShellCapabilities caps = transport->caps();
  if (!caps.supportsDownload) throw ShellDownloadUnsupportedException(transport->displayName());
  ShellCommandResult probe = co_await transport->sendCommand(probeCommand(remotePath), kProbeTimeoutMs);
  const std::string sizeText(trim(probe.stdOut));
  if (sizeText.empty() || sizeText == "MISSING") throw ShellFileNotFoundException(remotePath);
  const auto size = parseInteger(sizeText);
  if (!size) throw ShellTransferException("Unexpected stat output: " + sizeText, presentText(probe.stdErr));
  if (*size > caps.maxFileBytes) throw ShellFileTooLargeException(*size, caps.maxFileBytes);
  ShellCommandResult r = co_await transport->sendCommand(downloadCommand(remotePath), downloadTimeoutMs(*size));
  std::vector<std::uint8_t> bytes = decodeDownload(r, *size);
  co_return ShellDownloadResult{std::move(bytes), *size};
}

}  // namespace ulvi
