#pragma once

// The entries of the events screen's lists: a period section's header (AlertSection), an alert row (AlertRow,
// 600 px wide or more) or card (FallEventCard), a folded run of hidden alerts (HiddenAlertsGroup), and the
// notification-event list's title, header and rows (NotificationEventsSection). Each a widget of its own,
// not managed, for the windowed list.

#include <functional>
#include <memory>
#include <string>

#include "ulvi_common/core/models/observables/observable_alert.h"

namespace Gtk {
class Widget;
}
namespace ulvi {
struct NotificationEventModel;
}

namespace tevra::insights {

struct PeriodSection;
struct NotificationEventRowModel;

// Heights of the list's entries by kind and width class.
inline constexpr int kSectionHeaderHeight = 52;
inline constexpr int kAlertRowHeight = 64;
inline constexpr int kAlertCardHeight = 176;
inline constexpr int kHiddenRunHeight = 40;
inline constexpr int kNotificationHeaderHeight = 88;
inline constexpr int kNotificationRowHeight = 92;
inline constexpr double kCardWidthBelow = 600;

std::unique_ptr<Gtk::Widget> makeAlertSectionHeader(const std::string& title, int purgeTaps,
                                                    std::function<void()> onTap);

struct AlertRowOptions {
  std::shared_ptr<ulvi::ObservableAlert> alert;
  std::size_t index = 0;
  bool hidden = false;  // inside an unfolded hidden run
  bool card = false;    // FallEventCard
  bool editMode = false;
  bool selected = false;
  bool roomExists = false;
  bool unwatched = false;
  std::function<void()> onToggle;
  std::function<void()> onRoom;
  std::function<void()> onVideo;
};
std::unique_ptr<Gtk::Widget> makeAlertEntry(const AlertRowOptions& options);
// `entry` (made by makeAlertEntry) showing `options`' alert in place of its own, when it is a row with the same
// parts (edit mode, hidden, room link, end area); false otherwise (build another).
bool rebindAlertEntry(Gtk::Widget& entry, const AlertRowOptions& options);

std::unique_ptr<Gtk::Widget> makeHiddenAlertsGroup(std::size_t count, bool open, std::function<void()> onFold);

// The title and the column header row.
std::unique_ptr<Gtk::Widget> makeNotificationEventsHeader(const std::string& title);
struct NotificationRowCallbacks {
  std::function<void()> onChannel;
  std::function<void()> onRoom;
  std::function<void()> onAlert;
};
std::unique_ptr<Gtk::Widget> makeNotificationEventRow(const NotificationEventRowModel& row,
                                                      NotificationRowCallbacks callbacks);

}  // namespace tevra::insights
