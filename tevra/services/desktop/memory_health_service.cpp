/*
 * Measures the process's memory at intervals, logs some of the samples and, on a kiosk, leaves a
 * heartbeat line in a file. start takes the first sample and sets the timer for the rest. Each
 * sample is read on the caller's side, while the file is written by a worker. A process-wide
 * sequence number links the two, so that a late worker cannot put an old line over a newer one.
 */
#include "tevra/services/desktop/memory_health_service.h"

#include <fmt/format.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "base/async/coalesced_timer.h"
#include "base/sys/clock.h"
#include "base/sys/machine_paths.h"
#include "ulvi_common/utils/karvo_app.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::services::desktop {
namespace {

// Number of the newest heartbeat handed to a worker, shared by all instances. It is atomic because
// samples raise it while workers read it.
std::atomic<std::uint64_t> latestHeartbeat{0};

// "VmRSS:    1234 kB" -> bytes.
std::optional<std::uint64_t> kilobytesLine(const std::string& line, std::string_view name) {
  // A line shorter than the name also compares unequal, so the pointer below never passes the end
  // of the text. "VmRSS:    1234 kB" gives 1234 * 1024 = 1263616.
  if (line.compare(0, name.size(), name) != 0) return std::nullopt;
  unsigned long long kb = 0;
  if (std::sscanf(line.c_str() + name.size(), " %llu", &kb) != 1) return std::nullopt;
  return static_cast<std::uint64_t>(kb) * 1024;
}

// Replaces the whole file; a failure leaves no trace (a user without access to /run has no heartbeat). Runs on a
// worker: replacing a file may wait for the disk (where /run is not in memory, the old file's blocks are freed
// and discarded in the rename), which the loop must not.
void writeHeartbeat(const std::filesystem::path& path, const std::string& line, std::uint64_t sequence) {
  // Workers may run side by side and all use the same temporary name, so only one may write at a
  // time.
  static std::mutex writing;
  std::lock_guard lock(writing);
  // Tested under the lock, because a newer sample may arrive during the wait. If job 8 writes
  // first, job 7 then finds 8 here and leaves the file alone.
  if (sequence != latestHeartbeat.load()) return;  // a newer sample's line is on its way
  std::error_code ec;
  // The temporary file lies in the same directory, so the rename stays within one file system and
  // a reader sees either the old line or the new one, never half of one.
  auto temporary = path;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::trunc);
    if (!out) return;
    out << line;
    // Flushing brings out write errors, such as a full disk, before the stream is tested; the old
    // heartbeat then stays in place.
    out.flush();
    if (!out) {
      std::filesystem::remove(temporary, ec);
      return;
    }
  }
  std::filesystem::rename(temporary, path, ec);
  if (ec) std::filesystem::remove(temporary, ec);
}

}  // namespace

MemoryUsage readProcessMemory() {
  std::ifstream in("/proc/self/status");
  if (!in) throw std::runtime_error("cannot read /proc/self/status");
  std::optional<std::uint64_t> rss, peak;
  for (std::string line; std::getline(in, line);) {
    // The first match of each name is kept. Both must be found, or the function throws and sample
    // logs the failure.
    if (!rss) rss = kilobytesLine(line, "VmRSS:");
    if (!peak) peak = kilobytesLine(line, "VmHWM:");
  }
  if (!rss || !peak) throw std::runtime_error("no VmRSS or VmHWM in /proc/self/status");
  return {*rss, *peak};
}

MemoryHealthService::MemoryHealthService() : MemoryHealthService(Options{}) {}

MemoryHealthService::MemoryHealthService(Options options)
    : options_(std::move(options)),
      scheduler_(options_.scheduler ? *options_.scheduler : base::async::Scheduler::current()) {
  // Set once here, so sample can call both functions without testing them.
  if (!options_.read) options_.read = &readProcessMemory;
  if (!options_.isKiosk) options_.isKiosk = [] { return ulvi::KarvoApp::isLinuxKiosk(); };
}

MemoryHealthService& MemoryHealthService::instance() {
  static auto* service = new MemoryHealthService();
  return *service;
}

void MemoryHealthService::start() {
  if (started_) return;
  started_ = true;
  sample();
  timer_ = base::async::everyCoalesced(scheduler_, kInterval, [this] { sample(); });
}

// 1572864 bytes give "1.5MB", or "+1.5MB" with sign; zero with sign gives "+0.0MB".
std::string MemoryHealthService::mebibytes(double bytes, bool sign) {
  double mb = bytes / 1048576.0;
  return sign ? fmt::format("{:+.1f}MB", mb) : fmt::format("{:.1f}MB", mb);
}

void MemoryHealthService::sample() {
  try {
    // Counted before the reading, so a failed sample also uses up its number. If the first fails,
    // the first logged one is number 10.
    ++samples_;
    auto usage = options_.read();
    bool kiosk = options_.isKiosk();
    if (kiosk) {
      const auto seconds =
          std::chrono::duration_cast<std::chrono::seconds>(base::sys::Clock::current().now().time_since_epoch())
              .count();
      auto path = base::sys::MachinePaths::current().resolve(kHeartbeatFile);
      auto line = fmt::format("{} {}\n", seconds, usage.rssBytes);
      // The number is drawn before the job is queued, so numbers follow the order of the samples.
      // The job holds its own path and line and does not use this object.
      const std::uint64_t sequence = ++latestHeartbeat;
      scheduler_.runOnWorker(
          [path = std::move(path), line = std::move(line), sequence] { writeHeartbeat(path, line, sequence); });
    }
    // Logs samples 1, 10, 20 and so on. The delta is measured from the last logged sample, not
    // from the last one taken.
    if (samples_ == 1 || samples_ % kLogEvery == 0) {
      // Converted to double before subtracting, because the unsigned difference would wrap when
      // memory shrinks; a fall from 100 to 90 MB is logged as -10.0MB.
      double delta =
          lastLoggedRss_ == 0 ? 0.0 : static_cast<double>(usage.rssBytes) - static_cast<double>(lastLoggedRss_);
      lastLoggedRss_ = usage.rssBytes;
      ulvi::logger().memory(fmt::format("🧠 memory tick={} rss={} maxRss={} delta={} kiosk={}", samples_,
                                        mebibytes(static_cast<double>(usage.rssBytes)),
                                        mebibytes(static_cast<double>(usage.peakBytes)), mebibytes(delta, true),
                                        kiosk ? "true" : "false"));
    }
  } catch (...) {
    ulvi::logger().memoryError("🧠 memory sample failed", std::current_exception());
  }
}

}  // namespace tevra::services::desktop
