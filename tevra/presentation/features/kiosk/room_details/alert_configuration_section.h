#pragma once

// One detection of the detection settings card: a header with the detection's icon, name, summary and switch,
// and the options (threshold, always on, time ranges) below it. It holds no state: every value comes from
// `state`, every change goes out through a callback; it decides only what is shown and enabled, and which
// refusal explains a control that does nothing.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "tevra/presentation/features/kiosk/room_details/store/alert_section_model.h"

namespace Gtk {
class Widget;
}
namespace ulvi {
class PopupStore;
}

namespace tevra::kiosk {

struct AlertConfigurationSectionOptions {
  AlertSectionState state;
  std::string title;                       // already translated
  ulvi::PopupStore* popupStore = nullptr;  // where refusals of the switch and of a disabled section go
  double width = 0;                        // of the window: the layout and the threshold list's width
  std::function<void()> onToggle{};
  std::function<void()> onToggleOptions{};
  std::function<void()> onSelectAlwaysEnabled{};
  std::function<void()> onSelectCustomSchedule{};
  std::function<void()> onAddTimeRange{};
  std::function<void(std::size_t index, const ulvi::TimescheduleItem&)> onRemoveTimeRange{};
  std::function<void(std::size_t index, const ulvi::TimescheduleItem&)> onScheduleEdited{};
  std::function<void(std::size_t index, const ulvi::TimescheduleItem&)> onTimeEdited{};
  std::function<void(std::int64_t minutes)> onThresholdChanged{};
  // Opens the refusal dialog with the reason's key (a mode or threshold choice while off or saving).
  std::function<void(const std::string& reasonKey)> onRefused{};
};

// Named "alert_section_<type>"; the switch is "alert_section_toggle_<type>", the threshold list
// "alert_section_threshold_<type>" (rows "...Item:<text>"), the always-on tile "alert_section_always_<type>".
std::unique_ptr<Gtk::Widget> makeAlertConfigurationSection(AlertConfigurationSectionOptions options);

// The threshold list's width for a window `width` wide.
int thresholdListWidth(double width);

}  // namespace tevra::kiosk
