/*
 * Sends each printed line to the installed sink, or to the system log line writer when there is
 * none.
 */
#include "ulvi_common/utils/console.h"

namespace ulvi {
namespace {
ConsoleSink& slot() {
  static ConsoleSink sink;
  return sink;
}
}  // namespace

void printLine(std::string_view line, base::sys::LogPriority priority) {
  if (auto& sink = slot()) {
    sink(line);
    return;
  }
  base::sys::writeLogLine(priority, line);
}

ConsoleSink setConsoleSink(ConsoleSink sink) {
  auto previous = std::move(slot());
  // Assigned afresh because a moved-from std::function has an unspecified state.
  slot() = std::move(sink);
  return previous;
}

}  // namespace ulvi
