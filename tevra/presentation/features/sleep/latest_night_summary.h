#pragma once

// LatestNightSummary: how a room's resident slept during the last night the core server analysed, for the
// room details' summary section: a score ring with the sleep efficiency and quality, four stat tiles and the
// night's chronogram with its legend. It loads when made, and again when the room's oid changes.

#include <memory>

#include "tevra/presentation/features/sleep/store/latest_night_store.h"

namespace Gtk {
class Widget;
}
namespace ulvi {
class ObservableRoom;
}

namespace tevra::sleep {

// Keys: "latestNightSummary" (the whole), "sleepLoading", "sleepFailed" with "sleepFailedText",
// "sleepNoData", "sleepNightCard", "sleepNightDate", "sleepScoreCard", "sleepScorePercent",
// "sleepQualityLabel", "sleepStatsRow", "sleepTile" (one per tile, with "sleepTileValue"),
// "sleepChronogram", "sleepLegend".
std::unique_ptr<Gtk::Widget> makeLatestNightSummary(std::shared_ptr<ulvi::ObservableRoom> room,
                                                    LatestNightServices services = {});

}  // namespace tevra::sleep
