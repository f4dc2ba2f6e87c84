#pragma once

// The debug overlay's Stores tab without GTK: the store state rows, the state colour of a room's front state,
// the data tree's titles and badges, and the translation report's texts.

#include <string>
#include <string_view>
#include <vector>

#include "ulvi_common/core/localization/karvo_localization_service.h"
#include "ulvi_common/core/models/observables/room_state.h"
#include "ulvi_common/services/debug_overlay/store/info_row.h"

namespace ulvi {
class FleetStore;
class ObservableRoom;
class ObservableRoomset;
}  // namespace ulvi

namespace ulvi::debug_overlay {

// The lower-cased name's first match: "inactive" red, "active"/"ready"/"nothing" green, "offline"/"disabled"
// red, "pending"/"waiting"/"setup" orange, "error"/"failed"/"fall" red, the quiet activities blue, else grey.
Tone stateTone(std::string_view stateName);
// The front-state icon's name ("bed_exit", "multiplePeople").
std::string_view frontIconName(FrontIcon icon);

// "Organizations" to "SP Delay" (tracked reads of the store and its current organization).
InfoRows storeStateRows(const FleetStore& store);

// Data tree texts. A roomset by its label, else its oid, else "Unknown"; a room by its label, its room oid, its oid,
// else "Unknown".
std::string roomsetTreeTitle(const ObservableRoomset& roomset);
std::string roomTreeTitle(const ObservableRoom& room);
// The room leaf's lines, each only when its value exists.
std::vector<std::string> roomTreeLines(const ObservableRoom& room);
// "<n> roomsets (refs: <r>, total: <t>)" and "<n> rooms (source: <url>)".
std::string sourceBadge(std::size_t roomsets, std::size_t refs, std::size_t total);
std::string roomsetBadge(std::size_t rooms, std::string_view sourceUrl);

// The translation report: its dialog title, and one entry per missing key with its places.
std::string translationReportTitle(std::size_t missing);
struct MissingKeyLines {
  std::string key;                  // ❌ "key"
  std::vector<std::string> places;  // 📍 place
};
std::vector<MissingKeyLines> translationReportLines(const KarvoLocalizationService::MissingKeysStats& stats);

}  // namespace ulvi::debug_overlay
