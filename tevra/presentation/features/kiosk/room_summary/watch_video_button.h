#pragma once

// WatchVideoButton: the small outlined button of an event row (also used by the events screen's lists): a
// camera, a text and, from two videos on, their number; a red dot when the event is unwatched.

#include <functional>
#include <string>

namespace Gtk {
class Widget;
}

namespace tevra::kiosk::summary {

struct WatchVideoButtonOptions {
  int videoCount = 1;
  // Shown from 1000 wide on.
  std::string label{};
  std::function<void()> onTap{};
  bool isUnwatched = false;
  // Below 1000 wide the text is "Video" when true and "Details" when false.
  bool hasVideo = true;
  double width = 0;
};

// A managed widget named "watchVideoButton" (its parts: "watchVideoLabel", "watchVideoCount",
// "watchVideoUnwatchedDot").
Gtk::Widget* makeWatchVideoButton(WatchVideoButtonOptions options);

}  // namespace tevra::kiosk::summary
