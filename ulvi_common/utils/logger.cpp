/*
 * Decides whether a line is logged, prints it, keeps it in a bounded history and publishes it on a
 * stream. A category method checks its switch, turns the source location into caller text and
 * calls log or logError, which print and then hand the parts to emit. A switch is looked up in
 * explicit_ first, then in envCache_, then in the environment. Explicit switches are saved through
 * storage_ and put back by loadConfiguration. The smart methods instead pick the category from the
 * caller's path and do not consult the category switches.
 */
#include "ulvi_common/utils/logger.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>

#include "base/async/glib_scheduler.h"
#include "base/json/json.h"
#include "base/sys/clock.h"
#include "base/sys/environment.h"
#include "base/sys/machine_paths.h"
#include "ulvi_common/utils/console.h"

namespace ulvi {
namespace {

using base::json::Json;

constexpr std::string_view kCyan = "\x1b[36m";
constexpr std::string_view kReset = "\x1b[0m";
// Carries its own reset, so the message printed after it is not coloured.
constexpr std::string_view kRedErrorMarker = "\x1b[31m[ERROR]\x1b[0m";
constexpr std::string_view kVariablePrefix = "ENABLE_LOG_";
// Must stay equal to what variableOf("PERF") builds: setCategoryStatus stores the switch under the
// built name, and isPerfLogEnabled looks it up under this one.
constexpr std::string_view kPerfVariable = "ENABLE_LOG_PERF";
// The categories that enableAll and disableAll switch: every fixed one but PERF.
constexpr std::array<std::string_view, 11> kSwitchable{"SP",       "SSE",   "ALERT", "USER",  "API",   "SYNCER",
                                                       "USE_CASE", "CACHE", "UI",    "DEBUG", "MEMORY"};

// The logger that instance() prefers while it is set. It is not owned: nothing here deletes it, so
// whoever installs one must remove it before destroying it.
Logger* installed = nullptr;

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// "SP" becomes "ENABLE_LOG_SP", the name used for the environment and as the key in explicit_ and
// envCache_.
std::string variableOf(std::string_view category) { return std::string(kVariablePrefix) + std::string(category); }

bool isFixed(std::string_view category) {
  return std::find(Logger::kFixedCategories.begin(), Logger::kFixedCategories.end(), category) !=
         Logger::kFixedCategories.end();
}

// Off unless the variable is the word "true" in any case; unset, empty and "1" all count as off.
bool readEnvSwitch(std::string_view variable) {
  auto v = base::sys::Environment::current().get(variable);
  return v && lower(*v) == "true";
}

std::string_view lastComponent(std::string_view path) {
  auto slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The source root, taken from where this very file was compiled from.
std::string_view sourceRoot() {
  // Worked out once. A compiled path "/src/ulvi_common/utils/logger.cpp" gives "/src/", with the
  // closing slash kept so that removing it leaves a relative path. The root is empty when the path
  // was already relative or does not end as expected, so self must follow this file if it is moved
  // or renamed.
  static const std::string root = [] {
    constexpr std::string_view self = "ulvi_common/utils/logger.cpp";
    std::string_view here = SourceLocation::current().file_name();
    if (here.ends_with(self)) return std::string(here.substr(0, here.size() - self.size()));
    return std::string();
  }();
  return root;
}

// Folders are searched for in the source path, names in the bare file name. The views point at
// string literals, so they stay valid for the whole run.
struct CategoryRule {
  std::string_view category;
  std::vector<std::string_view> folders;
  std::vector<std::string_view> names;
};

// Order decides, because categoryFor takes the first rule that matches.
// "tevra/widgets/login_page.cpp" is USER: the name "login" in the second rule is met before the
// "/widgets/" folder of the UI rule. A new rule or token can therefore move files away from every
// rule below it.
const std::vector<CategoryRule>& categoryRules() {
  static const std::vector<CategoryRule> rules{
      {"API", {"/api/"}, {"api_service", "interceptor", "network", "http_client"}},
      {"USER", {"/user/", "/login/", "/auth/"}, {"user_store", "login", "auth", "profile"}},
      {"SYNCER", {"/syncer/", "/sync/"}, {"syncer", "sse", "websocket"}},
      {"USE_CASE", {"/usecase/", "/use_case/", "/business/"}, {"usecase", "use_case", "business_logic"}},
      {"UI", {"/presentation/", "/widgets/", "/screens/", "/components/"}, {"screen", "widget", "dialog", "page"}},
      {"ALERT", {"/alert/", "/notification/"}, {"alert", "notification"}},
      // The preferences file and the box store are the two local stores of base/storage.
      {"CACHE",
       {"/storage/", "/cache/", "/database/"},
       {"storage", "cache", "preferences_file", "database", "box_store"}},
      {"SSE", {"/sse/"}, {"event_stream"}},
      {"SP", {"/sp/"}, {"sp_", "preferences"}},
      {"BLUETOOTH", {"/bluetooth/"}, {"bluetooth", "ble"}},
      {"LOCATION", {"/location/"}, {"location", "gps"}},
      {"CAMERA", {"/camera/"}, {"camera", "capture"}},
      {"FILE", {"/file/"}, {"file", "upload", "download"}},
      {"SECURITY", {"/security/"}, {"security", "encrypt", "pin"}},
      {"ANALYTICS", {"/analytics/"}, {"analytics", "tracking", "event"}},
      {"DEEPLINK", {"/deeplink/"}, {"deeplink", "deep_link", "url_handler", "link_handler"}},
  };
  return rules;
}

}  // namespace

// A null pointer leaves text unset, which writeSmart treats as no error.
LogError::LogError(std::exception_ptr e) {
  if (e) text = base::async::describeError(e);
}

Logger::Logger(base::async::Scheduler& scheduler) : stream_(scheduler) {}

// The process logger and its scheduler are created only when a call finds no installed logger.
Logger& Logger::instance() {
  if (installed) return *installed;
  // Never destroyed: code may still log while other statics are torn down.
  static Logger* process = new Logger(*new base::async::GlibScheduler());
  return *process;
}

// Returns the logger that was installed before, or null, so that the caller can put it back.
// Passing null makes instance() fall back to the process logger.
Logger* Logger::setInstance(Logger* l) {
  auto* previous = installed;
  installed = l;
  return previous;
}

// ---- switches ----

std::string Logger::switchKeyFor(std::string_view category) {
  return isFixed(category) ? variableOf(category) : std::string(category);
}

// An explicit switch wins over the environment. The environment is read once per variable and
// remembered, so a later change to it is not seen until envCache_ is cleared by a reset, a switch
// of all categories or a loaded configuration.
bool Logger::isLogEnabled(std::string_view variable) {
  if (auto it = explicit_.find(variable); it != explicit_.end()) return it->second;
  if (auto it = envCache_.find(variable); it != envCache_.end()) return it->second;
  const bool on = readEnvSwitch(variable);
  envCache_.emplace(std::string(variable), on);
  return on;
}

// The default is the reverse of the other switches: only "false" in any case turns it off, so
// unset and "0" both mean on. The variable is read at each call and not put in envCache_.
bool Logger::isPerfLogEnabled() {
  if (auto it = explicit_.find(kPerfVariable); it != explicit_.end()) return it->second;
  auto v = base::sys::Environment::current().get(kPerfVariable);
  return !v || lower(*v) != "false";
}

Logger::LogStatus Logger::getLogStatus() {
  LogStatus status;
  for (auto category : kSwitchable) status.emplace_back(std::string(category), isLogEnabled(variableOf(category)));
  status.emplace_back("PERF", isPerfLogEnabled());
  // Discovered categories may repeat a fixed one already listed, hence the check. One without an
  // explicit switch is reported as on.
  for (const auto& category : discovered_) {
    if (std::any_of(status.begin(), status.end(), [&](const auto& s) { return s.first == category; })) continue;
    auto it = explicit_.find(category);
    status.emplace_back(category, it == explicit_.end() ? true : it->second);
  }
  return status;
}

void Logger::setCategoryStatus(std::string_view category, bool enabled) {
  // The key depends on the category: a fixed one is stored under its variable name, any other
  // under its plain name.
  explicit_[switchKeyFor(category)] = enabled;
  // Detached, so the caller does not wait for the storage; a failure is printed by
  // saveConfiguration itself.
  saveConfiguration().detach();
}

void Logger::enableAll() { switchAll(true); }

void Logger::disableAll() { switchAll(false); }

void Logger::switchAll(bool enabled) {
  // PERF is not part of kSwitchable, so its explicit switch is set aside before the clear and put
  // back after it. Explicit switches of categories outside the fixed set are dropped.
  std::optional<bool> keptPerf;
  if (auto perf = explicit_.find(kPerfVariable); perf != explicit_.end()) keptPerf = perf->second;
  explicit_.clear();
  envCache_.clear();
  if (keptPerf) explicit_[std::string(kPerfVariable)] = *keptPerf;
  for (auto category : kSwitchable) explicit_[variableOf(category)] = enabled;
  saveConfiguration().detach();
}

void Logger::resetFromKarvoApp() {
  // Decided before the cache is cleared, so that the progress lines are either all printed or all
  // left out.
  const bool traces = debugTracesEnabled();
  const auto progress = [traces](const std::string& line) {
    if (traces) printLine(line, base::sys::LogPriority::kDebug);
  };
  progress("🚀 [DEBUG] logger.resetFromKarvoApp() started");
  envCache_.clear();
  progress("🚀 [DEBUG] _logEnabledCache cleared");
  progress("🚀 [DEBUG] Evaluating log categories...");
  static constexpr std::pair<std::string_view, std::string_view> kEvaluated[] = {
      {"SP", "Sp"},         {"SSE", "Sse"},          {"ALERT", "Alert"}, {"USER", "User"}, {"API", "Api"},
      {"SYNCER", "Syncer"}, {"USE_CASE", "UseCase"}, {"CACHE", "Cache"}, {"UI", "Ui"},     {"DEBUG", "Debug"},
  };
  // Fills the cache again at once for these categories. MEMORY is not among them and is read from
  // the environment when it is next asked for. Explicit switches are untouched and still win over
  // what is cached here.
  for (const auto& [category, label] : kEvaluated) {
    const auto variable = variableOf(category);
    envCache_[variable] = readEnvSwitch(variable);
    progress("🚀 [DEBUG] _envLog" + std::string(label) + " evaluated");
  }
  progress("🚀 [DEBUG] logger.resetFromKarvoApp() completed");
}

// ---- saved configuration ----

base::async::Task<void> Logger::saveConfiguration() {
  // A local copy, so that both writes go to the same storage even if storage_ is changed while the
  // first is awaited.
  auto storage = storage_;
  if (!storage) co_return;
  // Callers here detach this task, so errors end in this block as a printed warning instead of
  // leaving the coroutine.
  try {
    Json config = Json::object();
    for (const auto& [category, value] : getLogStatus()) {
      // Saved under the category name, not the variable name. A category that only follows the
      // environment is left out; saving its present value would turn it into an explicit switch at
      // the next load.
      if (auto it = explicit_.find(switchKeyFor(category)); it != explicit_.end()) config[category] = it->second;
    }
    // Switches of categories nobody has met yet are kept too.
    for (const auto& [key, value] : explicit_) {
      // Keys with the prefix belong to fixed categories, which the loop above has already written
      // under their short names.
      if (key.starts_with(kVariablePrefix) || config.contains(key)) continue;
      config[key] = value;
    }
    co_await storage->write(std::string(kConfigKey), config.dump());
    Json discovered = Json::array();
    for (const auto& c : discovered_) discovered.push_back(c);
    co_await storage->write(std::string(kDiscoveredKey), discovered.dump());
  } catch (const std::exception& e) {
    printLine(std::string("Failed to save logger configuration: ") + e.what(), base::sys::LogPriority::kWarning);
  } catch (...) {
    printLine("Failed to save logger configuration: unknown error", base::sys::LogPriority::kWarning);
  }
}

base::async::Task<void> Logger::loadConfiguration() {
  auto storage = storage_;
  if (!storage) co_return;
  bool restored = false;
  try {
    if (auto text = co_await storage->read(std::string(kDiscoveredKey))) {
      const Json list = base::json::parseJsonLenient(*text);
      if (!list.is_array()) throw std::runtime_error("discovered categories are not a list");
      // Collected in a separate list, so that an element of the wrong type throws before
      // discovered_ is changed.
      std::vector<std::string> names;
      for (const auto& item : list) names.push_back(item.get<std::string>());
      discovered_ = std::move(names);
    }
    if (auto text = co_await storage->read(std::string(kConfigKey))) {
      const Json config = base::json::parseJsonLenient(*text);
      if (!config.is_object()) throw std::runtime_error("logger configuration is not an object");
      // Cleared only after the text has parsed as an object, so unreadable configuration leaves
      // the present switches alone. From here on the saved set replaces the explicit switches
      // rather than being merged into them.
      explicit_.clear();
      envCache_.clear();
      for (const auto& [category, value] : config.items()) {
        if (!value.is_boolean()) throw std::runtime_error("switch of " + category + " is not a boolean");
        explicit_[switchKeyFor(category)] = value.get<bool>();
        restored = true;
      }
    }
  } catch (const std::exception& e) {
    printLine(std::string("Failed to load logger configuration: ") + e.what(), base::sys::LogPriority::kWarning);
  } catch (...) {
    printLine("Failed to load logger configuration: unknown error", base::sys::LogPriority::kWarning);
  }
  // Writes the set back in the form saveConfiguration uses. An absent or empty configuration
  // restores nothing and causes no write.
  if (restored) saveConfiguration().detach();
}

// ---- caller ----

std::string Logger::relativeSourcePath(std::string_view compiledPath) {
  const auto root = sourceRoot();
  if (!root.empty() && compiledPath.starts_with(root)) {
    compiledPath.remove_prefix(root.size());
    return std::string(compiledPath);
  }
  // The compiler cache is shared by every clone on a machine, so an object can hold the path of the clone that
  // compiled it rather than this one's: such a path is cut at its first folder of the tree.
  if (compiledPath.starts_with('/')) {
    static constexpr std::array<std::string_view, 10> kTopFolders{
        "base", "bench", "engine", "fuzz", "karvo_bluetooth", "launcher", "plugins", "tests", "tevra", "ulvi_common"};
    std::size_t best = std::string_view::npos;
    for (auto folder : kTopFolders) {
      // Slashes on both sides make only a whole folder name match, so "/database/" is not taken
      // for "base".
      const std::string marker = "/" + std::string(folder) + "/";
      // Keeps the leftmost match. A folder that is not found gives npos, which is never less than
      // best, so it needs no check of its own.
      if (const auto at = compiledPath.find(marker); at < best) best = at;
    }
    // The extra one drops the leading slash: "/work/clone/tests/a.cpp" becomes "tests/a.cpp".
    // Without a match the path stays absolute.
    if (best != std::string_view::npos) compiledPath.remove_prefix(best + 1);
  }
  return std::string(compiledPath);
}

Logger::CallerInfo Logger::callerInfoOf(const SourceLocation& loc) {
  std::string_view path = loc.file_name();
  // A location without a file or line gives an empty CallerInfo.
  if (path.empty() || loc.line() == 0) return {};
  CallerInfo info;
  info.fileName = std::string(lastComponent(path));
  info.line = std::to_string(loc.line());
  info.text = std::string(kCyan) + "(" + info.fileName + ":" + info.line + ")" + std::string(kReset);
  return info;
}

// The same text from a context prepared earlier; an empty or "unknown" file name counts as no
// caller.
Logger::CallerInfo Logger::callerInfoOf(const CallerContext& ctx) {
  if (ctx.fileName.empty() || ctx.fileName == "unknown") return {};
  CallerInfo info;
  info.fileName = ctx.fileName;
  info.line = ctx.line;
  info.text = std::string(kCyan) + "(" + info.fileName + ":" + info.line + ")" + std::string(kReset);
  return info;
}

// Keeps the path relative to the source tree as well as the bare file name, since categoryFor
// needs both. The line number is appended to the path: "tests/a.cpp:12".
CallerContext Logger::analyzeCallerContext(const SourceLocation& loc) {
  std::string_view path = loc.file_name();
  if (path.empty() || loc.line() == 0) return {};
  CallerContext ctx;
  ctx.line = std::to_string(loc.line());
  ctx.sourcePath = relativeSourcePath(path) + ":" + ctx.line;
  ctx.fileName = std::string(lastComponent(path));
  return ctx;
}

// Plain, case-sensitive substring search. A folder token needs its leading slash, so a folder at
// the very start of a relative path does not match. Within one rule folders are tried before
// names, and "DEBUG" is the answer when no rule fits.
std::string_view Logger::categoryFor(std::string_view sourcePath, std::string_view fileName) {
  for (const auto& rule : categoryRules()) {
    for (auto folder : rule.folders)
      if (sourcePath.find(folder) != std::string_view::npos) return rule.category;
    for (auto token : rule.names)
      if (fileName.find(token) != std::string_view::npos) return rule.category;
  }
  return "DEBUG";
}

// ---- writing ----

void Logger::log(std::string_view category, std::string_view message, const CallerInfo& caller) {
  // Taken once, so the printed line and the entry built by emit carry the same time.
  const auto time = base::sys::formatLocalTimeOfDayMillis(base::sys::Clock::current().now());
  const std::string cat(category);
  // The journal's priority: the DEBUG category is debugging output, every other line information.
  const auto priority = category == "DEBUG" ? base::sys::LogPriority::kDebug : base::sys::LogPriority::kInfo;
  // A known caller gets a line of its own ahead of the message; otherwise the caller text stands
  // inside the message line.
  if (caller.known()) {
    printLine("  at " + caller.fileName + ":" + caller.line, priority);
    printLine("[" + time + "] [" + cat + "] " + std::string(message), priority);
  } else {
    printLine("[" + time + "] " + caller.text + " [" + cat + "] " + std::string(message), priority);
  }
  emit(category, message, time, caller, false, std::nullopt, std::nullopt);
}

void Logger::logError(std::string_view category, std::string_view message, const std::optional<std::string>& error,
                      const std::optional<std::string>& stackTrace, const CallerInfo& caller) {
  const auto time = base::sys::formatLocalTimeOfDayMillis(base::sys::Clock::current().now());
  const std::string cat(category);
  const std::string marker(kRedErrorMarker);
  constexpr auto kError = base::sys::LogPriority::kError;
  if (caller.known()) {
    printLine("  at " + caller.fileName + ":" + caller.line, kError);
    printLine("[" + time + "] [" + cat + "]" + marker + " " + std::string(message), kError);
  } else {
    printLine("[" + time + "] " + caller.text + " [" + cat + "]" + marker + " " + std::string(message), kError);
  }
  // Details and trace are printed as separate lines that repeat time, caller and category, so each
  // can be understood alone.
  const std::string prefix = "[" + time + "] " + caller.text + " [" + cat + "]" + marker;
  if (error) printLine(prefix + " Error details: " + *error, kError);
  if (stackTrace) printLine(prefix + " Stack trace:\n" + *stackTrace, kError);
  emit(category, message, time, caller, true, error, stackTrace);
}

void Logger::emit(std::string_view category, std::string_view message, const std::string& time,
                  const CallerInfo& caller, bool isError, const std::optional<std::string>& error,
                  const std::optional<std::string>& stackTrace) {
  LogEntry entry;
  entry.timestamp = time;
  entry.category = std::string(category);
  entry.message = std::string(message);
  entry.callerInfo = caller.text;
  entry.isError = isError;
  entry.error = error;
  entry.stackTrace = stackTrace;
  const std::string marker = isError ? "[ERROR]" : "";
  if (caller.known()) {
    // Built without colour codes, and with a fixed column of 1 because CallerInfo supplies only
    // file and line: "[09:05:03.042] a.cpp:12:1: [API][ERROR] text".
    entry.fullMessage = "[" + time + "] " + caller.fileName + ":" + caller.line + ":1: [" + entry.category + "]" +
                        marker + " " + entry.message;
  } else {
    entry.fullMessage = "[" + time + "] " + caller.text + " [" + entry.category + "]" + marker + " " + entry.message;
  }
  // The oldest entry leaves before the new one is added, which keeps the history within
  // kHistoryCapacity.
  if (history_.size() >= kHistoryCapacity) history_.pop_front();
  // Copied here first, because the next line moves the entry away. The history thus already holds
  // the entry when the stream receives it.
  history_.push_back(entry);
  stream_.add(std::move(entry));
}

// ---- categories ----

#define ULVI_LOG_MESSAGE(method, category)                                               \
  void Logger::method(std::string_view message, Loc loc) {                               \
    if (isLogEnabled("ENABLE_LOG_" category)) log(category, message, callerInfoOf(loc)); \
  }
// The category must be a string literal, since it is joined to the prefix at compile time. The
// switch is tested before any caller text is built, so a disabled category costs little more than
// the lookup.
#define ULVI_LOG_ERROR_WITH_TRACE(method, category)                                                                   \
  void Logger::method(std::string_view message, LogError error, std::optional<std::string> stackTrace, Loc loc) {     \
    if (isLogEnabled("ENABLE_LOG_" category)) logError(category, message, error.text, stackTrace, callerInfoOf(loc)); \
  }
// For the error methods that take no stack trace.
#define ULVI_LOG_ERROR(method, category)                                        \
  void Logger::method(std::string_view message, LogError error, Loc loc) {      \
    if (isLogEnabled("ENABLE_LOG_" category))                                   \
      logError(category, message, error.text, std::nullopt, callerInfoOf(loc)); \
  }

ULVI_LOG_MESSAGE(sse, "SSE")
ULVI_LOG_ERROR_WITH_TRACE(sseError, "SSE")
ULVI_LOG_MESSAGE(alert, "ALERT")
ULVI_LOG_ERROR(alertError, "ALERT")
ULVI_LOG_MESSAGE(user, "USER")
ULVI_LOG_ERROR_WITH_TRACE(userError, "USER")
ULVI_LOG_MESSAGE(api, "API")
ULVI_LOG_ERROR_WITH_TRACE(apiError, "API")
ULVI_LOG_MESSAGE(syncer, "SYNCER")
ULVI_LOG_ERROR_WITH_TRACE(syncerError, "SYNCER")
ULVI_LOG_MESSAGE(useCase, "USE_CASE")
ULVI_LOG_ERROR(useCaseError, "USE_CASE")
ULVI_LOG_MESSAGE(ui, "UI")
ULVI_LOG_ERROR(uiError, "UI")
ULVI_LOG_MESSAGE(debug, "DEBUG")
ULVI_LOG_ERROR_WITH_TRACE(debugError, "DEBUG")
ULVI_LOG_MESSAGE(memory, "MEMORY")
ULVI_LOG_ERROR(memoryError, "MEMORY")

#undef ULVI_LOG_MESSAGE
#undef ULVI_LOG_ERROR_WITH_TRACE
#undef ULVI_LOG_ERROR

bool Logger::isCategoryEnabled(std::string_view category) {
  // PERF has to go its own way because an unset variable means on for it and off for the others.
  return category == "PERF" ? isPerfLogEnabled() : isLogEnabled(variableOf(category));
}

void Logger::perf(std::string_view message, Loc loc) {
  if (isPerfLogEnabled()) log("PERF", message, callerInfoOf(loc));
}

// ---- smart logging ----

bool Logger::isDebugPrintingEnabled() {
  try {
    // Only "true" decides here; any other value, "false" included, still leaves the marker file to
    // be checked. Nothing is cached, so creating or deleting that file takes effect at the next
    // call.
    if (auto v = base::sys::Environment::current().get("ENABLE_SMART_PRINT"); v && lower(*v) == "true") return true;
    std::error_code ec;
    // The error_code overload reports a failed lookup, such as a denied directory, without
    // throwing; it then counts as no file.
    const bool exists = std::filesystem::exists(base::sys::MachinePaths::current().resolve("/root/.karvo_debug"), ec);
    return exists && !ec;
  } catch (...) {
    return false;
  }
}

void Logger::smartLog(std::string_view message, LogError error, std::optional<std::string> stackTrace, Loc loc) {
  // Tested before the location is analysed, so that a switched-off call builds no strings.
  if (!isDebugPrintingEnabled()) return;
  writeSmart(message, error, stackTrace, analyzeCallerContext(loc));
}

void Logger::smartLog(std::string_view message, LogError error, std::optional<std::string> stackTrace,
                      const CallerContext& caller) {
  if (!isDebugPrintingEnabled()) return;
  writeSmart(message, error, stackTrace, caller);
}

// Logs whatever the debug printing and category switches say, and derives the category from the
// caller as smartLog does.
void Logger::alwaysError(std::string_view message, LogError error, Loc loc) {
  const auto caller = analyzeCallerContext(loc);
  const auto category = categoryFor(caller.sourcePath, caller.fileName);
  discover(category);
  logError(category, message, error.text, std::nullopt, callerInfoOf(caller));
}

void Logger::writeSmart(std::string_view message, const LogError& error, const std::optional<std::string>& stackTrace,
                        const CallerContext& caller) {
  const auto category = categoryFor(caller.sourcePath, caller.fileName);
  discover(category);
  // A trace without an error object is still an error report; printing it plain would drop the trace.
  if (error.text || stackTrace) {
    logError(category, message, error.text, stackTrace, callerInfoOf(caller));
  } else {
    log(category, message, callerInfoOf(caller));
  }
}

void Logger::discover(std::string_view category) {
  if (std::find(discovered_.begin(), discovered_.end(), category) != discovered_.end()) return;
  discovered_.emplace_back(category);
  // Saves at every tenth new category rather than at each one; those in between reach the storage
  // with the next save from any cause.
  if (discovered_.size() % 10 == 0) saveConfiguration().detach();
}

bool debugTracesEnabled() { return Logger::isDebugPrintingEnabled() || logger().isCategoryEnabled("DEBUG"); }

// The sink captures this logger, so it must be replaced before the logger is destroyed. The
// returned sink comes from setUnhandledErrorSink. It calls logError directly with an empty caller,
// as no source location is known at that point.
base::async::UnhandledErrorSink Logger::takeOverUnhandledErrors() {
  // Always printed: such an error is a fault wherever it came from, whatever the switches say.
  return base::async::setUnhandledErrorSink([this](std::exception_ptr e) {
    logError("DEBUG", "Unhandled error in a detached task", base::async::describeError(e), std::nullopt, CallerInfo{});
  });
}

}  // namespace ulvi
