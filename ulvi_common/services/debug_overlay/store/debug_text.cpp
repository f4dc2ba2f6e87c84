/*
 * Turns instants into local date-time text, with one ISO formatter behind all the forms, so that
 * they differ just in separator and length.
 */
#include "ulvi_common/services/debug_overlay/store/debug_text.h"

#include "ulvi_common/core/models/observables/model_time.h"
#include "ulvi_common/utils/local_iso_time.h"

namespace ulvi::debug_overlay {

std::string isoLocalText(std::chrono::system_clock::time_point t) { return formatLocalIso8601(t); }

std::string fullLocalText(std::chrono::system_clock::time_point t) {
  auto text = formatLocalIso8601(t);
  if (const auto at = text.find('T'); at != std::string::npos) text[at] = ' ';
  return text;
}

std::string fullLocalText(const wire::DateTime& value) { return fullLocalText(instantOf(value)); }

std::string shortLocalText(const std::optional<wire::DateTime>& value) {
  if (!value) return "N/A";
  // 19 characters reach the end of the seconds: 10 for the date, 1 space and 8 for the time.
  return fullLocalText(*value).substr(0, 19);
}

}  // namespace ulvi::debug_overlay
