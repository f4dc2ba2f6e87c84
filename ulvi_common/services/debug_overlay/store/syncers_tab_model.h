#pragma once

// The debug overlay's Syncers tab without GTK: the texts of a syncer card (status, title, server kind) and the
// two time texts, counted from an elapsed time so that they are tested without a clock.

#include <chrono>
#include <string>
#include <string_view>

#include "ulvi_common/api/syncer/ulvi_api.h"
#include "ulvi_common/services/debug_overlay/store/info_row.h"

namespace ulvi::syncer {
class KarvoDataSyncer;
}

namespace ulvi::debug_overlay {

// The short-polling maximum a card's "SP Position" is read against.
inline constexpr int kSpPositionMaximum = 12;

// Whole units cut toward zero: "59s", "1m", "2h", "2j" (a day or more).
std::string formatTimeAgo(std::chrono::system_clock::duration elapsed);
// Counts down within the unit of the elapsed time: "Dans 50s", "Dans 59m", "Dans 23h", or "En retard (1j)" from a
// day on.
std::string calculateNextSync(std::chrono::system_clock::duration elapsed);

struct SyncerStatus {
  std::string text;
  Tone tone;
  bool operator==(const SyncerStatus&) const = default;
};
// "Active" green, else "Initialized" blue, else "Unknown" grey.
SyncerStatus syncerStatus(bool active, bool initialized);

// The class name (after the type name's last "."), " (", the server's base URL and ")".
std::string syncerTitle(std::string_view typeName, std::string_view baseUrl);
// The server kind's text after its last "." ("OpenAPI").
std::string apiTypeText(syncer::ULVIAPIType type);
// "true" or "false".
inline std::string boolText(bool v) { return v ? "true" : "false"; }

}  // namespace ulvi::debug_overlay
