/*
 * Sends a record to the installed sink, or to GLib when there is none. The sink sits in one
 * function-local slot that writing, asking and installing share, so it is built on first use,
 * whatever the order of static initialisation.
 */
#include "ulvi_common/utils/diagnostic_log.h"

#include <glib.h>

#include <string>

namespace ulvi {
namespace {
DiagnosticLogSink& diagnosticSlot() {
  static DiagnosticLogSink sink;
  return sink;
}
}  // namespace

void diagnosticLog(std::string_view name, int level, std::string_view message) {
  if (auto& sink = diagnosticSlot()) {
    sink(name, level, message);
    return;
  }
  // A length of -1 tells GLib the field is zero-terminated, which a string_view need not be, hence
  // the copy.
  const std::string domain(name);
  const std::string levelText = std::to_string(level);
  const GLogField fields[] = {
      {"GLIB_DOMAIN", domain.c_str(), -1},
      {"MESSAGE", message.data(), static_cast<gssize>(message.size())},
      {"TEVRA_LEVEL", levelText.c_str(), -1},
  };
  g_log_structured_array(G_LOG_LEVEL_DEBUG, fields, G_N_ELEMENTS(fields));
}

bool diagnosticLogWanted(std::string_view name) {
  if (diagnosticSlot()) return true;
  const std::string domain(name);
  return !g_log_writer_default_would_drop(G_LOG_LEVEL_DEBUG, domain.c_str());
}

DiagnosticLogSink setDiagnosticLogSink(DiagnosticLogSink sink) {
  auto previous = std::move(diagnosticSlot());
  diagnosticSlot() = std::move(sink);
  return previous;
}

}  // namespace ulvi
