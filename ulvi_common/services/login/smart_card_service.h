#pragma once

// Watches the PC/SC card reader by running the smart-card tools as child processes (by absolute path, argv
// only, each with a time-out of the process runner so that a hung tool is killed and never holds the reader),
// reads the UID of every inserted card and publishes SmartCardEvents.
//
// startMonitoring checks once that the tools and a reader are there; without them smart-card support stays
// off for the process (one log line, no retries). Then `pcsc_scan` runs for as long as the process lives
// (restarted 5 s after it ends, 10 s after a failure) and its output is handled one line at a time: a UID read
// finishes before the next line is looked at. A card already in the reader at start-up logs nobody in: the
// first report of the same UID is suppressed once.
//
// A set-up dialog that registers a badge claims the reader while it is open (claimReader); the badge login
// skips insertions while a claim is held. Loop thread only.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/broadcast.h"
#include "base/async/cancellation.h"
#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "ulvi_common/services/login/smart_card_event.h"

namespace base::sys {
class ProcessRunner;
}

namespace ulvi {

struct SmartCardServiceOptions {
  // Default: a GioProcessRunner.
  std::shared_ptr<base::sys::ProcessRunner> runner{};
  // Where pgrep, pcsc_scan, opensc-tool, pkcs15-tool and pkcs11-tool are (tests: a folder of stand-ins).
  std::filesystem::path toolsDirectory = "/usr/bin";
  // The Belgian eID PKCS#11 module's places, in order; tested through MachinePaths.
  std::vector<std::string> beidModulePaths = {"/usr/lib/x86_64-linux-gnu/libbeidpkcs11.so.0",
                                              "/usr/lib/libbeidpkcs11.so.0", "/usr/lib/libbeidpkcs11.so",
                                              "/usr/local/lib/libbeidpkcs11.so"};
  std::chrono::milliseconds readerListTimeout{3'000};
  std::chrono::milliseconds pgrepTimeout{3'000};
  std::chrono::milliseconds apduTimeout{5'000};
  std::chrono::milliseconds pkcs15Timeout{5'000};
  std::chrono::milliseconds pkcs11Timeout{10'000};
  std::chrono::milliseconds restartDelay{5'000};
  std::chrono::milliseconds failureRestartDelay{10'000};
  // Default Scheduler::current() at construction (the restart delays and the event deliveries).
  base::async::Scheduler* scheduler = nullptr;
};

class SmartCardService {
 public:
  using Options = SmartCardServiceOptions;

  // Held by a set-up dialog while it registers a badge; released when destroyed.
  class ReaderClaim {
   public:
    ReaderClaim() = default;
    explicit ReaderClaim(std::shared_ptr<int> count) : count_(std::move(count)) { ++*count_; }
    ReaderClaim(ReaderClaim&& other) noexcept : count_(std::move(other.count_)) {}
    ReaderClaim& operator=(ReaderClaim&& other) noexcept {
      if (this != &other) {
        release();
        count_ = std::move(other.count_);
      }
      return *this;
    }
    ReaderClaim(const ReaderClaim&) = delete;
    ReaderClaim& operator=(const ReaderClaim&) = delete;
    ~ReaderClaim() { release(); }
    void release() {
      if (count_) --*count_;
      count_.reset();
    }

   private:
    std::shared_ptr<int> count_;
  };

  // The process's one instance (created on first use, never destroyed).
  static SmartCardService& instance();

  explicit SmartCardService(Options options = {});
  ~SmartCardService();
  SmartCardService(const SmartCardService&) = delete;
  SmartCardService& operator=(const SmartCardService&) = delete;

  // Enables monitoring once; later calls do nothing. Returns once the monitor is started (or support is off).
  base::async::Task<void> startMonitoring();

  // Every event from the moment of subscription, in subscription order.
  base::async::Subscription listen(std::function<void(const SmartCardEvent&)> onEvent);

  bool hasReader() const { return hasReader_; }
  const std::optional<std::string>& currentUid() const { return currentUid_; }
  bool isMonitoring() const { return isMonitoring_; }
  const std::optional<std::string>& ghostUid() const { return ghostUid_; }
  int readerCount() const { return readerCount_; }
  const std::optional<std::string>& beidModulePath() const { return beidModulePath_; }

  ReaderClaim claimReader() { return ReaderClaim(claims_); }
  bool isReaderClaimed() const { return *claims_ > 0; }

  // ---- output parsing, pure ----
  // A reader is listed: non-empty output without "No reader found" and "SCardEstablishContext".
  static bool listsReader(std::string_view output);
  // The lines that, trimmed, start with digits, ':' and white space.
  static int countReaders(std::string_view output);
  // The ATR's bytes, without white space, colons and hyphens, hold A5 03 01 01 01 or B0 85 04 01.
  static bool isBelgianEidAtr(std::string_view atr);
  // The GET DATA answer's UID: the leading two-digit hex tokens of the first line after "Received"; none
  // unless SW1 is 0x90 or 0x61.
  static std::optional<std::string> parseApduUid(std::string_view output);
  static std::optional<std::string> parsePkcs15Serial(std::string_view output);
  static std::optional<std::string> parsePkcs11Serial(std::string_view output);

 private:
  struct MonitorRun;

  std::string tool(std::string_view name) const;
  base::async::Task<bool> isPcscdAvailable();
  base::async::Task<void> detectReader();
  void findBeidModule();
  base::async::Task<void> monitorLoop();
  base::async::Task<void> runMonitorOnce();
  base::async::Task<void> handleLine(std::string line, bool& cardPresent);
  base::async::Task<std::optional<std::string>> readCardUid(bool belgianEid);
  base::async::Task<std::optional<std::string>> readUidViaApdu(std::optional<int> readerNumber);
  base::async::Task<std::optional<std::string>> readPkcs15Serial(std::optional<int> readerNumber);
  base::async::Task<std::optional<std::string>> readBelgianEidSerial(std::optional<int> readerNumber);
  void emit(SmartCardEvent event);

  Options options_;
  base::async::Scheduler& scheduler_;
  std::shared_ptr<base::sys::ProcessRunner> runner_;
  base::async::Broadcast<SmartCardEvent> events_;
  base::async::CancellationSource stop_;
  std::shared_ptr<int> claims_ = std::make_shared<int>(0);
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  bool hasReader_ = false;
  std::optional<std::string> currentUid_;
  bool pcscScanRunning_ = false;
  bool isMonitoring_ = false;
  std::optional<std::string> ghostUid_;
  int readerCount_ = 0;
  std::optional<std::string> beidModulePath_;
};

}  // namespace ulvi
