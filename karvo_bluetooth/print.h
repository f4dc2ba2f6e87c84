#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace karvo_bluetooth {

// The plug-in's status lines are plain lines on standard output; tests install a sink to read them.
using PrintSink = std::function<void(std::string_view line)>;

void printLine(std::string_view line);
// Installs `sink` (empty restores standard output) and returns the previous one.
PrintSink setPrintSink(PrintSink sink);

// Per-event traces are written only under debug printing (ENABLE_SMART_PRINT or /root/.karvo_debug).
bool tracesEnabled();
// Content previews in traces need a developer switch besides (TEVRA_BT_TRACE_CONTENT=true).
bool contentTracesEnabled();

}  // namespace karvo_bluetooth
