#pragma once

#include <optional>

namespace ulvi {

struct WindowSize {
  double width = 0;
  double height = 0;
  bool operator==(const WindowSize&) const = default;
};

// The size of a modal window on a screen of `screen`: a centred window fills a narrow screen and takes
// 60 % x 80 % from 1000 wide; a side window is full height, full width below 600 and 60 % from there.
// A given `width` wins over the computed one.
WindowSize modalWindowSize(bool centred, WindowSize screen, std::optional<double> width = std::nullopt);

// The corner radius of a dialog: a side dialog is square; a centred one is square below 600 wide and 16
// from there; the default of a general dialog is square below 1000 and 16 from there.
enum class DialogPlacement { general, side, centred };
double dialogCornerRadius(DialogPlacement placement, double screenWidth);

}  // namespace ulvi
