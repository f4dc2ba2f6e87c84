// The shell file transfer's own work on an 8 MiB file: an upload's commands built (MD5, Base64, chunking) and a
// download's output decoded, with the transport answering at once. Counters: the peak heap in use during the
// operation beyond what was in use before it, as a multiple of the file size (target: at most 4).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <random>

#include "base/crypto/digest.h"
#include "base/crypto/encoding.h"
#include "ulvi_common/services/shell_file_transfer.h"

namespace {

using base::async::Task;
using ulvi::ShellCapabilities;
using ulvi::ShellCommandResult;
using ulvi::ShellFileTransfer;

constexpr std::size_t kFileBytes = 8 * 1024 * 1024;

// Small blocks and the mmapped large ones (file-sized buffers are mmapped).
std::size_t heapInUse() {
  const auto m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

std::vector<std::uint8_t> randomFile() {
  std::mt19937 gen(1);
  std::vector<std::uint8_t> out(kFileBytes);
  for (auto& b : out) b = static_cast<std::uint8_t>(gen());
  return out;
}

// Answers every upload step and samples the heap at each command.
class NullTransport final : public ulvi::RemoteShellTransport {
 public:
  std::string digest;
  std::size_t baseline = 0;
  std::size_t peak = 0;
  std::size_t commands = 0;
  Task<ShellCommandResult> sendCommand(std::string command, std::int64_t) override {
    peak = std::max(peak, heapInUse() - baseline);
    ++commands;
    const bool finalize = command.rfind("base64 -d", 0) == 0;
    co_return ShellCommandResult{finalize ? digest + "\n::OK::\n" : "::OK::\n", "", 0, {}};
  }
  Task<void> refreshStatus() override { co_return; }
  bool isOnline() const override { return true; }
  std::string displayName() const override { return "null"; }
  ShellCapabilities caps() const override { return ShellCapabilities{true, 8 * 1024 * 1024, 32768}; }
};

void BM_UploadCommands8MiB(benchmark::State& state) {
  const auto file = randomFile();
  auto transport = std::make_shared<NullTransport>();
  transport->digest = base::crypto::md5Hex(file);
  ShellFileTransfer transfer(transport);
  for (auto _ : state) {
    state.PauseTiming();
    auto copy = file;  // the caller's bytes, handed over
    transport->baseline = heapInUse() - copy.size();
    transport->peak = 0;
    state.ResumeTiming();
    auto task = transfer.upload(
        std::move(copy), [](std::int64_t, std::int64_t) {}, "/data/file.bin");
    benchmark::DoNotOptimize(task.get());
  }
  state.counters["commands"] = static_cast<double>(transport->commands) / static_cast<double>(state.iterations());
  state.counters["peak_x_file"] = static_cast<double>(transport->peak) / kFileBytes;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileBytes));
}
BENCHMARK(BM_UploadCommands8MiB)->Unit(benchmark::kMillisecond);

void BM_DownloadDecode8MiB(benchmark::State& state) {
  const auto file = randomFile();
  ShellCommandResult output{base::crypto::base64Encode(file) + "\n\n::EXIT::0\n", "", 0, {}};
  double peak = 0;
  for (auto _ : state) {
    const std::size_t before = heapInUse();
    auto bytes = ShellFileTransfer::decodeDownload(output, kFileBytes);
    // The decoded bytes are what the download keeps; the output text is the transport's.
    peak = std::max(peak, static_cast<double>(heapInUse() - before + output.stdOut.size()) / kFileBytes);
    benchmark::DoNotOptimize(bytes.data());
  }
  state.counters["peak_x_file"] = peak;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileBytes));
}
BENCHMARK(BM_DownloadDecode8MiB)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
