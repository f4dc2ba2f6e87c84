#pragma once

// The parts inside a sensor card: the status area's content, the room information with its buttons, and
// the call-burst indicator. Each is built from the card's model; the card owns the actions.

#include <cstdint>
#include <functional>

#include "tevra/presentation/features/kiosk/kiosk/model/sensor_card_model.h"

namespace Gtk {
class Box;
class Widget;
}  // namespace Gtk

namespace tevra::kiosk {

// `onShowTooltip` gets the root-window point of the tap on the question mark.
Gtk::Widget* makeSensorStatusSection(const SensorCardModel& model, bool small,
                                     std::function<void(double x, double y)> onShowTooltip);
// Shows `model` in a section made by makeSensorStatusSection, changing only the widgets whose content differs;
// false (and nothing changed) for any other widget.
bool updateSensorStatusSection(Gtk::Widget& section, const SensorCardModel& model, bool small);

struct RoomInfoActions {
  std::function<void()> onFollowUp{};     // none: no eye button
  std::function<void()> onAcknowledge{};  // none: no take-in-charge pill
  std::function<void()> onToggleSnooze{};
  std::function<std::int64_t()> nowMicros{};
};
Gtk::Widget* makeRoomInfoSection(const SensorCardModel& model, bool small, RoomInfoActions actions);
// The room information under the status area of `content`, a vertical box spaced as the section (4 px) whose
// other child expands: on a calm large tile its rows go straight into it (the section's own box would be one
// widget more in most cards, placed the same), else the section.
void packRoomInfo(Gtk::Box& content, const SensorCardModel& model, bool small, RoomInfoActions actions);

// A control of its own inside a card (a button, the help mark, the small tile's status area while an alert
// is open): a press that starts on it is not the card's tap.
void markCardControl(Gtk::Widget& widget);
bool isCardControl(Gtk::Widget& widget);

// The burst indicator ticks every second while it is on screen.
Gtk::Widget* makeBurstIndicator(std::optional<std::int64_t> nextCallAtMicros, bool snoozed,
                                std::function<void()> onToggle, bool compact, std::function<std::int64_t()> nowMicros);

}  // namespace tevra::kiosk
