#pragma once

#include <string_view>

namespace base::sys {

// A line's journal priority (syslog's numbers): what `journalctl -p` filters on.
enum class LogPriority { kError = 3, kWarning = 4, kNotice = 5, kInfo = 6, kDebug = 7 };

// Writes one line as the program's log: to the journal through GLib's structured logging (SYSLOG_IDENTIFIER
// "tevra" and the priority) when standard output is the journal's stream, as a systemd unit or a desktop
// session's scope gives it; otherwise, or when the journal refuses it, the same text and a line feed on
// standard output, flushed at once (kiosk logs are read live).
void writeLogLine(LogPriority priority, std::string_view line);

// Whether lines go to the journal (standard output's stream is the journal's), tested once per process.
bool logLinesGoToJournal();

}  // namespace base::sys
