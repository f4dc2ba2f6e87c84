#pragma once

// The statistics screen's two charts. Each reads StatisticsStore and AlertFilterStore from the service locator
// and rebuilds itself when a value it read changes, or when the window's width changes.

#include <memory>

namespace Gtk {
class Widget;
}

namespace tevra::insights {

// Grouped bars: one group per date of the period, one bar per shown alert type.
std::unique_ptr<Gtk::Widget> makeRealEventHistoryChart();
// Smooth curves: 24 local hours per shown alert type, summed over the period.
std::unique_ptr<Gtk::Widget> makeRealHoursDistributionChart();

}  // namespace tevra::insights
