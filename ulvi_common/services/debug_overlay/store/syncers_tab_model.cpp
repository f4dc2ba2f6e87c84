/*
 * Produces the texts of a syncer card from plain values: durations, flags and type names. Both
 * time functions cut the elapsed time to whole seconds and then choose a unit at the same limits
 * of 60, 3600 and 86400 seconds.
 */
#include "ulvi_common/services/debug_overlay/store/syncers_tab_model.h"

namespace ulvi::debug_overlay {

namespace {

std::string afterLastDot(std::string_view s) {
  const auto at = s.rfind('.');
  // Without a dot the whole text is returned; "a.b.C" gives "C".
  return std::string(at == std::string_view::npos ? s : s.substr(at + 1));
}

}  // namespace

std::string formatTimeAgo(std::chrono::system_clock::duration elapsed) {
  using namespace std::chrono;
  const auto s = duration_cast<seconds>(elapsed).count();
  if (s < 60) return std::to_string(s) + "s";
  if (s < 3600) return std::to_string(s / 60) + "m";
  // Days are tested before the hours fall through: 7200 s gives "2h", 172800 s gives "2j".
  if (s >= 86400) return std::to_string(s / 86400) + "j";
  return std::to_string(s / 3600) + "h";
}

std::string calculateNextSync(std::chrono::system_clock::duration elapsed) {
  using namespace std::chrono;
  const auto s = duration_cast<seconds>(elapsed).count();
  if (s < 60) return "Dans " + std::to_string(60 - s) + "s";
  if (s < 3600) return "Dans " + std::to_string(60 - s / 60) + "m";
  if (s >= 86400) return "En retard (" + formatTimeAgo(elapsed) + ")";
  // For example, 5400 s is one whole hour, so the text is "Dans 23h".
  return "Dans " + std::to_string(24 - s / 3600) + "h";
}

SyncerStatus syncerStatus(bool active, bool initialized) {
  // Active wins when both flags are set.
  if (active) return {"Active", Tone::success};
  if (initialized) return {"Initialized", Tone::info};
  return {"Unknown", Tone::muted};
}

std::string syncerTitle(std::string_view typeName, std::string_view baseUrl) {
  return afterLastDot(typeName) + " (" + std::string(baseUrl) + ")";
}

std::string apiTypeText(syncer::ULVIAPIType type) { return afterLastDot(syncer::toString(type)); }

}  // namespace ulvi::debug_overlay
