#pragma once

// The debug overlay's Logging tab without GTK: the entries the log viewer shows (the logger's history at the
// load, then each entry the log stream delivers), the category status snapshot that decides the "NEW" badges,
// the auto-scroll flag, and the category switches with the notice each action shows.

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "base/async/broadcast.h"
#include "base/rx/observable.h"
#include "ulvi_common/core/theme/named_colors.h"
#include "ulvi_common/utils/log_entry.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::debug_overlay {

// A category's description under its switch and its badge's colour in the viewer (whole name, case-sensitive;
// any name outside the table is "Auto-discovered category" in dark grey).
std::string_view logCategoryDescription(std::string_view category);
theme::NamedColor logCategoryColor(std::string_view category);
// What a row shows of an entry: its category, else "UNKNOWN"; its full message, else "Unknown log".
std::string logCategoryOf(const LogEntry& entry);
std::string logMessageOf(const LogEntry& entry);

class LoggingTabStore {
 public:
  // Beyond this many entries, each arrival removes the oldest one (once: a longer history keeps its length).
  static constexpr std::size_t kTrimAbove = 100;
  static constexpr const char* kNoLogs = "No logs yet. Use smartPrint() or smartDebugPrint() to see live logs here.";
  static constexpr const char* kExportNotice = "Log export functionality not yet implemented";

  // How the entry list changed, for a view that keeps a model of its own in step.
  enum class Change { reset, appended, removedFirst };

  explicit LoggingTabStore(Logger& logger);
  ~LoggingTabStore();
  LoggingTabStore(const LoggingTabStore&) = delete;
  LoggingTabStore& operator=(const LoggingTabStore&) = delete;

  // Starts the configuration load (not awaited) and listens to the log stream until destroyed.
  void start();
  void setOnChange(std::function<void(Change)> onChange) { onChange_ = std::move(onChange); }

  const std::deque<LogEntry>& entries() const { return entries_; }
  // Bumped on every change of the entry list (a tracked read).
  std::size_t entriesRevision() const { return entriesRevision_.get(); }
  bool autoScroll() const { return autoScroll_.get(); }
  void setAutoScroll(bool on) { autoScroll_.set(on); }

  // The categories as the logger reports them now, in its order; tracked on the switches' revision.
  Logger::LogStatus categories() const;
  // The category is not a key of the last snapshot (every one before the load).
  bool isNew(const std::string& category) const;

  // The actions; each returns the notice to show.
  std::string toggleCategory(const std::string& category, bool enabled);
  std::string enableAll();
  std::string disableAll();
  std::string clear();

  // The stream's handler and the loader, public for tests.
  void onNewLog(const LogEntry& entry);
  base::async::Task<void> loadConfiguration();

 private:
  void changed(Change change);
  void takeSnapshot();

  Logger& logger_;
  std::deque<LogEntry> entries_;
  base::rx::Observable<std::size_t> entriesRevision_{0, "_LoggingTabState.entries"};
  base::rx::Observable<bool> autoScroll_{true, "_LoggingTabState.autoScroll"};
  base::rx::Observable<std::map<std::string, bool>> snapshot_{{}, "_LoggingTabState.statusSnapshot"};
  base::rx::Observable<std::size_t> switches_{0, "_LoggingTabState.switches"};
  std::function<void(Change)> onChange_;
  base::async::Subscription subscription_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace ulvi::debug_overlay
