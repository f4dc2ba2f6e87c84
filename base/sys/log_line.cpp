/*
 * Sends a log line to the systemd journal when standard output is connected to it, and to plain
 * standard output otherwise. The priority travels as a text field only on the journal path; the
 * fallback prints the line alone.
 */
#include "base/sys/log_line.h"

#include <glib.h>
#include <unistd.h>

#include <cstdio>

namespace base::sys {
namespace {

const char* priorityField(LogPriority priority) {
  switch (priority) {
    case LogPriority::kError:
      return "3";
    case LogPriority::kWarning:
      return "4";
    case LogPriority::kNotice:
      return "5";
    case LogPriority::kInfo:
      return "6";
    case LogPriority::kDebug:
      break;
  }
  // Debug and any value outside the enumerators end here.
  return "7";
}

// GLib's level for its writer; never G_LOG_LEVEL_ERROR, which aborts.
GLogLevelFlags levelOf(LogPriority priority) {
  // Errors and warnings share a GLib level; the separate PRIORITY field keeps them apart.
  switch (priority) {
    case LogPriority::kError:
    case LogPriority::kWarning:
      return G_LOG_LEVEL_WARNING;
    case LogPriority::kNotice:
      return G_LOG_LEVEL_MESSAGE;
    case LogPriority::kInfo:
      return G_LOG_LEVEL_INFO;
    case LogPriority::kDebug:
      break;
  }
  return G_LOG_LEVEL_DEBUG;
}

}  // namespace

bool logLinesGoToJournal() {
  // The function-local static keeps the first answer, so redirecting standard output later does
  // not change the route.
  static const bool journal = g_log_writer_is_journald(STDOUT_FILENO);
  return journal;
}

void writeLogLine(LogPriority priority, std::string_view line) {
  if (logLinesGoToJournal()) {
    // The message carries its explicit length because a string_view need not be terminated; -1
    // marks the other values as terminated strings.
    const GLogField fields[] = {
        {"MESSAGE", line.data(), static_cast<gssize>(line.size())},
        {"PRIORITY", priorityField(priority), -1},
        {"SYSLOG_IDENTIFIER", "tevra", -1},
    };
    // Anything but HANDLED falls through to standard output, so a refused line is still printed.
    if (g_log_writer_journald(levelOf(priority), fields, G_N_ELEMENTS(fields), nullptr) == G_LOG_WRITER_HANDLED) {
      return;
    }
  }
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace base::sys
