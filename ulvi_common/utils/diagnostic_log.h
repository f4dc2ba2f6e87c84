#pragma once

#include <functional>
#include <string_view>

namespace ulvi {

// The platform's diagnostic log: GLib structured logging with the record's name as its domain
// (GLIB_DOMAIN) and the numeric level in the field TEVRA_LEVEL. Records go out at debug priority, so
// they stay out of standard output and error unless asked for (G_MESSAGES_DEBUG=ApiTracer).
void diagnosticLog(std::string_view name, int level, std::string_view message);
// Whether a record of `name` would go anywhere: an installed sink takes every record; GLib's default writer
// keeps a debug record only when G_MESSAGES_DEBUG names its domain (or "all"). The program installs no other
// GLib writer.
bool diagnosticLogWanted(std::string_view name);

using DiagnosticLogSink = std::function<void(std::string_view name, int level, std::string_view message)>;
// Installs `sink` in place of GLib (an empty one restores GLib) and returns the previous one.
DiagnosticLogSink setDiagnosticLogSink(DiagnosticLogSink sink);

}  // namespace ulvi
