#pragma once

// The room statistics table (RealAlertRateSection) in its titled card: one row per room of the selected care
// units, rebuilt from the locator's stores on every change, sortable by any column; the desktop layout from
// 600 px of window width, the compact one below. Names of listed rooms open the room's details.
//
// Keys: "roomStatisticsTable"; headers "roomStatisticsHeader:<column>" (SortColumn's name), desktop
// description icons "roomStatisticsHeaderInfo:<column>"; rows "roomStatisticsRow", names "roomStatisticsLink"
// (a room of the fleet) or "roomStatisticsName", the merge mark "roomStatisticsMergeMark";
// "roomStatisticsLoading", "roomStatisticsEmpty".

#include <memory>

namespace Gtk {
class Widget;
}

namespace tevra::insights {

std::unique_ptr<Gtk::Widget> makeRealAlertRateSection(double windowWidth);

}  // namespace tevra::insights
