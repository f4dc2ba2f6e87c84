#pragma once

// The small pieces of the kiosk page: the counter pill above a message card's title, the red counter in a
// sensor card's corner, and one card of the row of new events above the grid.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace Gtk {
class Widget;
}

namespace tevra::kiosk {

// Managed widgets, to pack at once.
Gtk::Widget* makeEventChip(const std::string& label);
Gtk::Widget* makeNotificationChip(std::int64_t count);

// A card is this wide and as tall as its texts wrapped at that width, each to so many lines at most.
constexpr int kNewEventsCardWidth = 280;
constexpr int kNewEventsTitleLines = 2;
constexpr int kNewEventsDescriptionLines = 3;

struct NewEventsCardOptions {
  std::string title{};
  std::string iconAsset{};
  std::string description{};
  std::string actionLabel{};
  Gtk::Widget* trailing = nullptr;  // managed; shown above the title
  std::function<void()> onTap{};
  std::optional<std::string> roomLabel{};
  std::function<void()> onDismiss{};  // none: no dismiss link
  std::uint32_t accentColor = 0xFF4CB3B3;
};
Gtk::Widget* makeNewEventsCard(NewEventsCardOptions options);

}  // namespace tevra::kiosk
