#pragma once

#include <array>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/async/broadcast.h"
#include "base/async/errors.h"
#include "base/async/task.h"
#include "ulvi_common/utils/key_value_secret_store.h"
#include "ulvi_common/utils/log_entry.h"
#include "ulvi_common/utils/source_location.h"

namespace ulvi {

// The text form of an error handed to an error method: from an exception, an exception_ptr or a text.
struct LogError {
  LogError() = default;
  LogError(std::nullopt_t) {}
  LogError(const std::exception& e) : text(e.what()) {}
  LogError(std::exception_ptr e);
  LogError(std::string t) : text(std::move(t)) {}
  LogError(const char* t) : text(t) {}
  LogError(std::string_view t) : text(std::string(t)) {}

  std::optional<std::string> text;
};

// Where a smart-logged message comes from: the source path relative to the source root with the line
// ("ulvi_common/presentation/login/login_screen.cpp:42"), the file name and the line.
struct CallerContext {
  std::string sourcePath = "unknown";
  std::string fileName = "unknown";
  std::string line = "?";
};

// The one process-wide logger: categorised, timestamped lines on standard output (through printLine),
// the last 1000 entries in memory, and every entry republished on a broadcast stream.
//
// Each fixed category is switched by ENABLE_LOG_<CATEGORY> ("true" in any case turns it on; PERF is on
// unless "false"). A category switched explicitly here (setCategoryStatus, enableAll, disableAll) wins
// over the environment until it is switched again, and only such switches are saved, so the environment
// still governs every category nobody touched.
class Logger {
 public:
  using LogStatus = std::vector<std::pair<std::string, bool>>;

  // The twelve fixed categories, in the order of getLogStatus.
  static constexpr std::array<std::string_view, 12> kFixedCategories{
      "SP", "SSE", "ALERT", "USER", "API", "SYNCER", "USE_CASE", "CACHE", "UI", "DEBUG", "MEMORY", "PERF"};
  static constexpr std::string_view kConfigKey = "logger_config";
  static constexpr std::string_view kDiscoveredKey = "discovered_categories";
  static constexpr std::size_t kHistoryCapacity = 1000;

  // A logger of its own (tests); the process one is instance(). The stream posts on `scheduler`.
  explicit Logger(base::async::Scheduler& scheduler = base::async::Scheduler::current());
  Logger(const Logger&) = delete;
  Logger& operator=(const Logger&) = delete;

  // The installed logger, else the process-wide one (created on first use, never destroyed).
  static Logger& instance();
  // Installs `l` (nullptr restores the process one) and returns the previous one.
  static Logger* setInstance(Logger* l);

  // Where the configuration is saved and loaded; without one, save and load do nothing.
  void setStorage(std::shared_ptr<KeyValueSecretStore> storage) { storage_ = std::move(storage); }

  using Loc = SourceLocation;
  void sse(std::string_view message, Loc loc = Loc::current());
  void sseError(std::string_view message, LogError error = {}, std::optional<std::string> stackTrace = {},
                Loc loc = Loc::current());
  void alert(std::string_view message, Loc loc = Loc::current());
  void alertError(std::string_view message, LogError error = {}, Loc loc = Loc::current());
  void user(std::string_view message, Loc loc = Loc::current());
  void userError(std::string_view message, LogError error = {}, std::optional<std::string> stackTrace = {},
                 Loc loc = Loc::current());
  void api(std::string_view message, Loc loc = Loc::current());
  void apiError(std::string_view message, LogError error = {}, std::optional<std::string> stackTrace = {},
                Loc loc = Loc::current());
  void syncer(std::string_view message, Loc loc = Loc::current());
  void syncerError(std::string_view message, LogError error = {}, std::optional<std::string> stackTrace = {},
                   Loc loc = Loc::current());
  void useCase(std::string_view message, Loc loc = Loc::current());
  void useCaseError(std::string_view message, LogError error = {}, Loc loc = Loc::current());
  void ui(std::string_view message, Loc loc = Loc::current());
  void uiError(std::string_view message, LogError error = {}, Loc loc = Loc::current());
  void debug(std::string_view message, Loc loc = Loc::current());
  void debugError(std::string_view message, LogError error = {}, std::optional<std::string> stackTrace = {},
                  Loc loc = Loc::current());
  void memory(std::string_view message, Loc loc = Loc::current());
  void memoryError(std::string_view message, LogError error = {}, Loc loc = Loc::current());
  void perf(std::string_view message, Loc loc = Loc::current());

  // Whether a fixed category's lines are written now ("SSE", "SYNCER", ...): a caller checks it before making
  // a costly line.
  bool isCategoryEnabled(std::string_view category);

  // Smart logging (see smartPrint): silent unless debug printing is on; the category comes from the
  // caller's source file, not from a switch.
  void smartLog(std::string_view message, LogError error = {}, std::optional<std::string> stackTrace = {},
                Loc loc = Loc::current());
  void smartLog(std::string_view message, LogError error, std::optional<std::string> stackTrace,
                const CallerContext& caller);
  // Like smartLog with an error, but written whatever the switches say: for faults someone must see
  // (a secret store running unencrypted, say), in the console, the history and the stream.
  void alwaysError(std::string_view message, LogError error = {}, Loc loc = Loc::current());
  // ENABLE_SMART_PRINT is "true" (any case), or else /root/.karvo_debug exists. Tested on every call.
  static bool isDebugPrintingEnabled();
  static CallerContext analyzeCallerContext(const SourceLocation& loc);
  // The category of a source file: the first row whose folder or file-name test matches, else DEBUG.
  static std::string_view categoryFor(std::string_view sourcePath, std::string_view fileName);
  // A compile-time path relative to the source root ("ulvi_common/utils/logger.cpp").
  static std::string relativeSourcePath(std::string_view compiledPath);

  // The fixed categories in table order, then the discovered ones not among them.
  LogStatus getLogStatus();
  void setCategoryStatus(std::string_view category, bool enabled);
  // Switches SP to MEMORY (not PERF) and forgets the switches of discovered categories.
  void enableAll();
  void disableAll();
  // Never raise; failures print one line.
  base::async::Task<void> saveConfiguration();
  base::async::Task<void> loadConfiguration();
  // Forgets what was read from the environment and reads SP to DEBUG again (printing progress).
  void resetFromKarvoApp();

  std::vector<LogEntry> logHistory() const { return {history_.begin(), history_.end()}; }
  base::async::Broadcast<LogEntry>& logStream() { return stream_; }
  void clearLogHistory() { history_.clear(); }
  const std::vector<std::string>& discoveredCategories() const { return discovered_; }

  // Routes the exceptions of detached tasks to this logger (always printed, as DEBUG errors) and
  // returns the sink it replaced.
  base::async::UnhandledErrorSink takeOverUnhandledErrors();

 private:
  struct CallerInfo {
    std::string fileName;
    std::string line;
    std::string text;  // coloured "(file:line)", empty when unknown
    bool known() const { return !text.empty(); }
  };
  static CallerInfo callerInfoOf(const SourceLocation& loc);
  static CallerInfo callerInfoOf(const CallerContext& ctx);

  void switchAll(bool enabled);
  bool isLogEnabled(std::string_view variable);
  bool isPerfLogEnabled();
  static std::string switchKeyFor(std::string_view category);

  void log(std::string_view category, std::string_view message, const CallerInfo& caller);
  void logError(std::string_view category, std::string_view message, const std::optional<std::string>& error,
                const std::optional<std::string>& stackTrace, const CallerInfo& caller);
  void emit(std::string_view category, std::string_view message, const std::string& time, const CallerInfo& caller,
            bool isError, const std::optional<std::string>& error, const std::optional<std::string>& stackTrace);
  void discover(std::string_view category);
  void writeSmart(std::string_view message, const LogError& error, const std::optional<std::string>& stackTrace,
                  const CallerContext& caller);

  std::map<std::string, bool, std::less<>> envCache_;  // what the environment said, per variable
  std::map<std::string, bool, std::less<>> explicit_;  // switched here; variable for fixed, else name
  std::shared_ptr<KeyValueSecretStore> storage_;
  std::vector<std::string> discovered_;
  base::async::Broadcast<LogEntry> stream_;
  std::deque<LogEntry> history_;
};

inline Logger& logger() { return Logger::instance(); }

// Developer traces (start-up progress, the schedules' parse with the server's content): written only with debug
// printing on or the DEBUG category switched on, so that a start with every switch off keeps no server answer.
bool debugTracesEnabled();

// Installs a logger for a scope (tests).
class ScopedLogger {
 public:
  explicit ScopedLogger(Logger& l) : previous_(Logger::setInstance(&l)) {}
  ~ScopedLogger() { Logger::setInstance(previous_); }
  ScopedLogger(const ScopedLogger&) = delete;
  ScopedLogger& operator=(const ScopedLogger&) = delete;

 private:
  Logger* previous_;
};

}  // namespace ulvi
