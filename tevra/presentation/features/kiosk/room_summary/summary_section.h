#pragma once

// SummarySection: what happened in one room over a period, for the room details dialog: the period chooser,
// the events count tiles, the room's events with a video button each, "See All" (the alert list of the
// events screen on this room and period), and the last night's sleep. It keeps only the chosen period and
// the number of rows shown; everything else is read from the live stores.

#include <functional>
#include <memory>

#include "tevra/presentation/features/kiosk/room_summary/store/summary_section_store.h"

namespace Gtk {
class Widget;
}

namespace tevra::kiosk::summary {

struct SummarySectionOptions {
  // None given (no alert store): the service locator's.
  SummarySectionServices services{};
  // Opens the event video dialog of an event; none: a placeholder side window until the dialog exists.
  std::function<void(Gtk::Widget& context, const AlertPtr& alert, const AlertItemModel& item)> openVideo{};
  // The room's last-night sleep summary; none: an empty placeholder ("latestNightSummary").
  std::function<std::unique_ptr<Gtk::Widget>(const std::shared_ptr<ulvi::ObservableRoom>& room)> latestNightSummary{};
  // The width that picks the layout; none: the window's.
  std::function<double()> width{};
};

// Keys: "summarySection", "summaryPeriodChooser", "summarySeeAll", "eventsCountTiles", "summaryColumnHeadings",
// "summaryLoading", "summaryEmpty", "summaryEventList", "summaryEventRow" (one per row), "summaryShowMore",
// "latestNightSummary".
std::unique_ptr<Gtk::Widget> makeSummarySection(std::shared_ptr<ulvi::ObservableRoom> room,
                                                SummarySectionOptions options = {});

}  // namespace tevra::kiosk::summary
