#pragma once

#include <functional>
#include <string_view>

#include "base/sys/log_line.h"

namespace ulvi {

// Standard output, one line per call. Everything the application prints (log lines, start-up
// progress) goes through here, so that tests can capture it.
using ConsoleSink = std::function<void(std::string_view line)>;

// Writes `line` to the installed sink, else as a log line of `priority` (base::sys::writeLogLine: standard
// output, or the journal when standard output is the journal's stream).
void printLine(std::string_view line, base::sys::LogPriority priority = base::sys::LogPriority::kInfo);
// Installs `sink` (an empty one restores standard output) and returns the previous one.
ConsoleSink setConsoleSink(ConsoleSink sink);

class ScopedConsoleSink {
 public:
  explicit ScopedConsoleSink(ConsoleSink sink) : previous_(setConsoleSink(std::move(sink))) {}
  ~ScopedConsoleSink() { setConsoleSink(std::move(previous_)); }
  ScopedConsoleSink(const ScopedConsoleSink&) = delete;
  ScopedConsoleSink& operator=(const ScopedConsoleSink&) = delete;

 private:
  ConsoleSink previous_;
};

}  // namespace ulvi
