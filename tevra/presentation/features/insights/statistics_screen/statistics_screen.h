#pragma once

// StatisticsScreen: the alert statistics of the current organization for the filter's period and care units,
// over the locator's StatisticsStore, AlertFilterStore and FleetStore. The filter bar; the period chip
// ("statisticsRangeSummary"); the status row ("statisticsLastUpdated", "statisticsRefreshButton"); the
// store's error line with its retry ("statisticsError", "statisticsRetryButton"); the detections and
// notifications cards ("statisticsDetections", "statisticsNotifications"); the two chart cards
// ("statisticsEventHistoryCard", "statisticsHoursCard"); the room table. A tap on free space of the page
// ("statisticsTapArea") removes the statistics tooltip.

#include <memory>

namespace Gtk {
class Widget;
}

namespace tevra::insights {

// The page, in the scaffold titled "tevra.page.title.statistics". Named "statisticsScreen".
std::unique_ptr<Gtk::Widget> makeStatisticsScreen();
// The same without the scaffold.
std::unique_ptr<Gtk::Widget> makeStatisticsScreenBody();

}  // namespace tevra::insights
