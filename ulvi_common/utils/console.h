#pragma once

#include <functional>
#include <string_view>

namespace ulvi {

// Standard output, one line per call. Everything the application prints (log lines, start-up
// progress) goes through here, so that tests can capture it.
using ConsoleSink = std::function<void(std::string_view line)>;

// Writes `line` and a line feed to the installed sink, else to standard output (flushed).
void printLine(std::string_view line);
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
