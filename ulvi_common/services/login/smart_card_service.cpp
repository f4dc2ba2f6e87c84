#include "ulvi_common/services/login/smart_card_service.h"

#include <glib.h>
#include <unistd.h>

#include <cctype>
#include <deque>
#include <exception>
#include <regex>
#include <stdexcept>
#include <system_error>
#include <type_traits>
#include <utility>

#include "base/async/combinators.h"
#include "base/async/completer.h"
#include "base/async/errors.h"
#include "base/sys/machine_paths.h"
#include "base/sys/process_runner.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi {
namespace {

using base::async::Task;
using base::sys::ProcessOptions;
using base::sys::ProcessResult;

std::string_view trim(std::string_view s) {
  const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    const auto end = text.find('\n', start);
    if (end == std::string_view::npos) {
      if (start < text.size()) lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

bool isHexPair(std::string_view token) {
  return token.size() == 2 && std::isxdigit(static_cast<unsigned char>(token[0])) &&
         std::isxdigit(static_cast<unsigned char>(token[1]));
}

// Why a tool gave nothing, for the log line.
std::string failureText(const ProcessResult& r) {
  if (r.startFailed) return r.startError;
  if (r.timedOut) return "timed out";
  return "exit code " + std::to_string(r.exitCode);
}

}  // namespace

std::string maskedUid(const std::string& uid) { return "..." + (uid.size() <= 4 ? uid : uid.substr(uid.size() - 4)); }

std::string toString(const SmartCardEvent& event) {
  return std::visit(
      [](const auto& e) -> std::string {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, ReaderConnected>) {
          return "ReaderConnected";
        } else if constexpr (std::is_same_v<E, ReaderDisconnected>) {
          return "ReaderDisconnected";
        } else if constexpr (std::is_same_v<E, CardRemoved>) {
          return "CardRemoved";
        } else {
          const std::string tail = e.uid.size() <= 4 ? e.uid : e.uid.substr(e.uid.size() - 4);
          return "CardInserted(uid: ..." + tail + ", belgianEid: " + (e.belgianEid ? "true" : "false") + ")";
        }
      },
      event);
}

// ---- parsing ----

bool SmartCardService::listsReader(std::string_view output) {
  return !trim(output).empty() && !contains(output, "No reader found") && !contains(output, "SCardEstablishContext");
}

int SmartCardService::countReaders(std::string_view output) {
  // A reader's line is its index, a colon, white space and its name: "0:" followed by blanks names none.
  static const std::regex readerLine(R"(^\d+:\s+\S)");
  int count = 0;
  for (auto line : splitLines(output)) {
    if (std::regex_search(std::string(trim(line)), readerLine)) ++count;
  }
  return count;
}

bool SmartCardService::isBelgianEidAtr(std::string_view atr) {
  std::string bytes;
  for (char c : atr) {
    if (std::isspace(static_cast<unsigned char>(c)) || c == ':' || c == '-') continue;
    bytes += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return contains(bytes, "A503010101") || contains(bytes, "B0850401");
}

std::optional<std::string> SmartCardService::parseApduUid(std::string_view output) {
  if (!contains(output, "SW1=0x90") && !contains(output, "SW1=0x61")) return std::nullopt;
  const auto lines = splitLines(output);
  bool afterReceived = false;
  for (auto line : lines) {
    if (!afterReceived) {
      afterReceived = contains(line, "Received");
      continue;
    }
    if (trim(line).empty() || contains(line, "Received")) continue;
    std::string uid;
    std::size_t at = 0;
    const std::string_view text = trim(line);
    while (at < text.size()) {
      while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
      std::size_t end = at;
      while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
      const auto token = text.substr(at, end - at);
      if (token.empty() || !isHexPair(token)) break;
      uid += static_cast<char>(std::toupper(static_cast<unsigned char>(token[0])));
      uid += static_cast<char>(std::toupper(static_cast<unsigned char>(token[1])));
      at = end;
    }
    if (uid.empty()) return std::nullopt;
    return uid;
  }
  return std::nullopt;
}

std::optional<std::string> SmartCardService::parsePkcs15Serial(std::string_view output) {
  static const std::regex serial(R"(Serial number\s*:\s*([0-9A-Fa-f]+))");
  std::match_results<std::string_view::const_iterator> m;
  if (!std::regex_search(output.begin(), output.end(), m, serial)) return std::nullopt;
  return std::string(trim(std::string_view(&*m[1].first, static_cast<std::size_t>(m[1].length()))));
}

std::optional<std::string> SmartCardService::parsePkcs11Serial(std::string_view output) {
  static const std::regex serial(R"(serial\s+num\s*:\s*(\S+))");
  std::match_results<std::string_view::const_iterator> m;
  if (!std::regex_search(output.begin(), output.end(), m, serial)) return std::nullopt;
  return std::string(trim(std::string_view(&*m[1].first, static_cast<std::size_t>(m[1].length()))));
}

// ---- the service ----

SmartCardService& SmartCardService::instance() {
  static auto* service = new SmartCardService();
  return *service;
}

SmartCardService::SmartCardService(Options options)
    : options_(std::move(options)),
      scheduler_(options_.scheduler ? *options_.scheduler : base::async::Scheduler::current()),
      runner_(options_.runner ? options_.runner : std::make_shared<base::sys::GioProcessRunner>()),
      events_(scheduler_) {}

SmartCardService::~SmartCardService() {
  *alive_ = false;
  // Ends the running pcsc_scan (its process group is killed) and the waits between runs.
  stop_.cancel();
}

std::string SmartCardService::tool(std::string_view name) const { return (options_.toolsDirectory / name).string(); }

base::async::Subscription SmartCardService::listen(std::function<void(const SmartCardEvent&)> onEvent) {
  return events_.listen(std::move(onEvent));
}

void SmartCardService::emit(SmartCardEvent event) { events_.add(std::move(event)); }

Task<void> SmartCardService::startMonitoring() {
  if (isMonitoring_) co_return;
  if (!co_await isPcscdAvailable()) {
    hasReader_ = false;
    co_return;
  }
  findBeidModule();
  isMonitoring_ = true;
  logger().user("SmartCardService: Starting smartcard monitoring");
  co_await detectReader();
  std::optional<std::string> ghost;
  try {
    ghost = co_await readUidViaApdu(std::nullopt);
  } catch (...) {
    ghost.reset();
  }
  ghostUid_ = ghost;
  if (ghostUid_) {
    logger().user("SmartCardService: Ghost card detected at startup (UID: " + maskedUid(*ghostUid_) +
                  "), will suppress if pcsc_scan reports the same");
  }
  monitorLoop().detach();
}

Task<bool> SmartCardService::isPcscdAvailable() {
  try {
    const std::string scan = tool("pcsc_scan");
    if (::access(scan.c_str(), X_OK) != 0) {
      // Without the tool there is nothing to retry: support stays off for the process.
      logger().user("SmartCardService: pcsc_scan not found at " + scan + ", disabling smartcard support");
      co_return false;
    }
    ProcessOptions pgrep;
    pgrep.timeout = options_.pgrepTimeout;
    pgrep.cancel = stop_.token();
    // Named: g++ 12 mishandles braced temporaries across a suspension.
    std::vector<std::string> pgrepArgv{tool("pgrep"), "-x", "pcscd"};
    const ProcessResult running = co_await runner_->run(std::move(pgrepArgv), pgrep);
    if (running.exitCode != 0) logger().user("SmartCardService: pcscd not running, attempting to check reader anyway");
    ProcessOptions list;
    list.timeout = options_.readerListTimeout;
    list.cancel = stop_.token();
    std::vector<std::string> listArgv{scan, "-r"};
    const ProcessResult readers = co_await runner_->run(std::move(listArgv), list);
    // A time-out counts as empty output.
    if (!readers.timedOut && listsReader(readers.out)) co_return true;
    logger().user("SmartCardService: No physical reader detected");
  } catch (...) {
    logger().user("SmartCardService: Error checking pcscd availability: " +
                  LogError(std::current_exception()).text.value_or("unknown error"));
  }
  logger().user("SmartCardService: pcscd not running or pcsc_scan not found, disabling smartcard support");
  co_return false;
}

void SmartCardService::findBeidModule() {
  beidModulePath_.reset();
  for (const auto& path : options_.beidModulePaths) {
    std::error_code ec;
    const auto resolved = base::sys::MachinePaths::current().resolve(path);
    if (std::filesystem::exists(resolved, ec)) {
      beidModulePath_ = resolved.string();
      break;
    }
  }
  if (beidModulePath_) {
    logger().user("SmartCardService: Belgian eID module found at " + *beidModulePath_);
  } else {
    logger().user("SmartCardService: Belgian eID module not found, will use opensc-tool for serial");
  }
}

Task<void> SmartCardService::detectReader() {
  try {
    ProcessOptions list;
    list.timeout = options_.readerListTimeout;
    list.cancel = stop_.token();
    std::vector<std::string> listArgv{tool("pcsc_scan"), "-r"};
    const ProcessResult r = co_await runner_->run(std::move(listArgv), list);
    const bool present = !r.timedOut && listsReader(r.out);
    if (present) {
      readerCount_ = countReaders(r.out);
      logger().user("SmartCardService: Detected " + std::to_string(readerCount_) + " reader(s)");
    } else {
      readerCount_ = 0;
    }
    if (present != hasReader_) {
      hasReader_ = present;
      if (present) {
        logger().user("SmartCardService: Reader detected");
        emit(ReaderConnected{});
      } else {
        logger().user("SmartCardService: No reader detected");
        emit(ReaderDisconnected{});
      }
    }
  } catch (...) {
    logger().user("SmartCardService: Error detecting reader: " +
                  LogError(std::current_exception()).text.value_or("unknown error"));
    hasReader_ = false;
  }
}

// The lines of one pcsc_scan run, handed from the output callback to the handling loop.
struct SmartCardService::MonitorRun {
  std::string partial;
  std::deque<std::string> lines;
  bool ended = false;
  std::optional<ProcessResult> result;
  std::exception_ptr failure;
  std::optional<base::async::Completer<void>> wake;

  void signal() {
    if (!wake) return;
    auto w = std::move(*wake);
    wake.reset();
    w.complete();
  }
  void take(std::string_view piece) {
    partial.append(piece);
    for (auto at = partial.find('\n'); at != std::string::npos; at = partial.find('\n')) {
      lines.push_back(partial.substr(0, at));
      partial.erase(0, at + 1);
    }
    signal();
  }
};

Task<void> SmartCardService::monitorLoop() {
  std::weak_ptr<bool> alive = alive_;
  while (!alive.expired() && isMonitoring_ && !stop_.isCancelled()) {
    bool failed = false;
    try {
      co_await runMonitorOnce();
    } catch (const base::async::CancelledError&) {
      co_return;
    } catch (...) {
      if (alive.expired()) co_return;
      logger().user("SmartCardService: Error in pcsc_scan monitor: " +
                    LogError(std::current_exception()).text.value_or("unknown error"));
      hasReader_ = false;
      failed = true;
    }
    if (alive.expired() || !isMonitoring_ || stop_.isCancelled()) co_return;
    if (!failed) logger().user("SmartCardService: pcsc_scan process ended, restarting in 5s...");
    try {
      co_await base::async::delay(failed ? options_.failureRestartDelay : options_.restartDelay, stop_.token(),
                                  scheduler_);
    } catch (...) {
      co_return;
    }
  }
}

Task<void> SmartCardService::runMonitorOnce() {
  if (!isMonitoring_) co_return;
  auto run = std::make_shared<MonitorRun>();
  ProcessOptions options;
  options.cancel = stop_.token();
  // A long-running reader of events: it has no time-out of its own, it is restarted when it ends.
  options.onStdout = [weak = std::weak_ptr<MonitorRun>(run)](std::string_view piece) {
    if (auto r = weak.lock()) r->take(piece);
  };
  std::vector<std::string> argv{tool("pcsc_scan")};
  auto process = runner_->run(std::move(argv), std::move(options));
  auto finish = [](Task<ProcessResult> task, std::shared_ptr<MonitorRun> r) -> Task<void> {
    try {
      r->result = co_await std::move(task);
    } catch (...) {
      r->failure = std::current_exception();
    }
    if (!r->partial.empty()) r->lines.push_back(std::exchange(r->partial, {}));
    r->ended = true;
    r->signal();
  }(std::move(process), run);
  pcscScanRunning_ = true;
  logger().user("SmartCardService: pcsc_scan process started");

  bool cardPresent = false;
  std::weak_ptr<bool> alive = alive_;
  while (true) {
    if (!run->lines.empty()) {
      std::string line = std::move(run->lines.front());
      run->lines.pop_front();
      if (!isMonitoring_) break;
      co_await handleLine(std::move(line), cardPresent);
      if (alive.expired()) co_return;
      continue;
    }
    if (run->ended) break;
    run->wake.emplace();
    auto waiter = *run->wake;
    co_await waiter.future();
    if (alive.expired()) co_return;
  }
  co_await std::move(finish);
  pcscScanRunning_ = false;
  if (run->failure) std::rethrow_exception(run->failure);
  if (run->result && run->result->startFailed) throw std::runtime_error(run->result->startError);
}

Task<void> SmartCardService::handleLine(std::string raw, bool& cardPresent) {
  if (!g_utf8_validate(raw.data(), static_cast<gssize>(raw.size()), nullptr)) {
    logger().user("SmartCardService: Ignoring a pcsc_scan line that is not UTF-8 text");
    co_return;
  }
  const std::string line(trim(raw));
  if ((contains(line, "Scanning present readers...") || contains(line, "Reader")) && !hasReader_) {
    hasReader_ = true;
    emit(ReaderConnected{});
    logger().user("SmartCardService: Reader connected (from pcsc_scan)");
  }
  if (const auto at = line.find("ATR:"); at != std::string::npos && !cardPresent) {
    const std::string atr(trim(std::string_view(line).substr(at + 4)));
    const bool belgianEid = isBelgianEidAtr(atr);
    logger().user("SmartCardService: Card insertion detected (ATR: " + (atr.empty() ? std::string("unknown") : atr) +
                  ", Belgian eID: " + (belgianEid ? "true" : "false") + ")");
    std::weak_ptr<bool> alive = alive_;
    const auto uid = co_await readCardUid(belgianEid);
    if (alive.expired()) co_return;
    if (!uid) {
      logger().user("SmartCardService: Card detected but could not read UID");
    } else if (ghostUid_ && *uid == *ghostUid_) {
      ghostUid_.reset();
      logger().user("SmartCardService: Suppressed ghost card from reader cache (UID: " + maskedUid(*uid) + ")");
    } else {
      ghostUid_.reset();
      currentUid_ = uid;
      emit(CardInserted{*uid, belgianEid});
      logger().user("SmartCardService: Card UID read successfully (" + maskedUid(*uid) + ")");
    }
    cardPresent = true;
  }
  if (contains(line, "Card removed") || contains(line, "card removed")) {
    ghostUid_.reset();
    if (cardPresent) {
      currentUid_.reset();
      emit(CardRemoved{});
      logger().user("SmartCardService: Card removed");
    }
    cardPresent = false;
  }
  if ((contains(line, "No reader found") || contains(line, "SCardEstablishContext")) && hasReader_) {
    hasReader_ = false;
    currentUid_.reset();
    emit(ReaderDisconnected{});
    logger().user("SmartCardService: Reader disconnected (from pcsc_scan)");
    cardPresent = false;
  }
}

Task<std::optional<std::string>> SmartCardService::readCardUid(bool belgianEid) {
  try {
    std::vector<std::optional<int>> indexes;
    if (readerCount_ > 1) {
      for (int i = 0; i < readerCount_; ++i) indexes.emplace_back(i);
    } else {
      indexes.emplace_back(std::nullopt);
    }
    for (const auto& index : indexes) {
      if (auto uid = co_await readUidViaApdu(index)) co_return uid;
    }
    for (const auto& index : indexes) {
      if (auto uid = co_await readPkcs15Serial(index)) co_return uid;
    }
    if (belgianEid && beidModulePath_) {
      for (const auto& index : indexes) {
        if (auto uid = co_await readBelgianEidSerial(index)) co_return uid;
      }
    }
    logger().user("SmartCardService: Could not read card UID (tried " + std::to_string(indexes.size()) + " reader(s))");
  } catch (const base::async::CancelledError&) {
    throw;
  } catch (...) {
    logger().user("SmartCardService: Error reading card UID: " +
                  LogError(std::current_exception()).text.value_or("unknown error"));
  }
  co_return std::nullopt;
}

Task<std::optional<std::string>> SmartCardService::readUidViaApdu(std::optional<int> readerNumber) {
  std::vector<std::string> argv{tool("opensc-tool")};
  if (readerNumber) {
    argv.emplace_back("--reader");
    argv.push_back(std::to_string(*readerNumber));
  }
  argv.emplace_back("-s");
  argv.emplace_back("FF:CA:00:00:00");
  ProcessOptions options;
  options.timeout = options_.apduTimeout;
  options.cancel = stop_.token();
  const ProcessResult r = co_await runner_->run(std::move(argv), std::move(options));
  if (r.startFailed || r.timedOut) {
    logger().user("SmartCardService: Error reading UID via APDU: " + failureText(r));
    co_return std::nullopt;
  }
  auto uid = parseApduUid(r.out);
  if (!uid) {
    // An answer without the success status words, or one whose bytes do not parse: no UID, no event.
    logger().user("SmartCardService: No UID in the GET DATA answer");
    co_return std::nullopt;
  }
  logger().user("SmartCardService: Card UID via APDU: " + maskedUid(*uid));
  co_return uid;
}

Task<std::optional<std::string>> SmartCardService::readPkcs15Serial(std::optional<int> readerNumber) {
  std::vector<std::string> argv{tool("pkcs15-tool")};
  if (readerNumber) {
    argv.emplace_back("--reader");
    argv.push_back(std::to_string(*readerNumber));
  }
  argv.emplace_back("-D");
  ProcessOptions options;
  options.timeout = options_.pkcs15Timeout;
  options.cancel = stop_.token();
  const ProcessResult r = co_await runner_->run(std::move(argv), std::move(options));
  if (r.startFailed || r.timedOut) {
    logger().user("SmartCardService: Error running pkcs15-tool: " + failureText(r));
    co_return std::nullopt;
  }
  std::optional<std::string> uid;
  if (r.exitCode == 0) uid = parsePkcs15Serial(r.out);
  if (!uid) {
    logger().user("SmartCardService: pkcs15-tool -D did not return serial");
    co_return std::nullopt;
  }
  logger().user("SmartCardService: Card serial via pkcs15-tool: " + maskedUid(*uid));
  co_return uid;
}

Task<std::optional<std::string>> SmartCardService::readBelgianEidSerial(std::optional<int> readerNumber) {
  std::vector<std::string> argv{tool("pkcs11-tool"), "--module", *beidModulePath_};
  if (readerNumber) {
    argv.emplace_back("--slot-index");
    argv.push_back(std::to_string(*readerNumber));
  }
  argv.emplace_back("--list-token-slots");
  ProcessOptions options;
  options.timeout = options_.pkcs11Timeout;
  options.cancel = stop_.token();
  const ProcessResult r = co_await runner_->run(std::move(argv), std::move(options));
  if (r.startFailed || r.timedOut) {
    logger().user("SmartCardService: Error reading Belgian eID serial via pkcs11-tool: " + failureText(r));
    co_return std::nullopt;
  }
  std::optional<std::string> uid;
  if (r.exitCode == 0) uid = parsePkcs11Serial(r.out);
  if (!uid) {
    logger().user("SmartCardService: pkcs11-tool did not return Belgian eID serial, falling back");
    co_return std::nullopt;
  }
  logger().user("SmartCardService: Belgian eID serial via pkcs11-tool: " + maskedUid(*uid));
  co_return uid;
}

}  // namespace ulvi
