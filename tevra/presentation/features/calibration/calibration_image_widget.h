#pragma once

// CalibrationImageWidget: the latest preview frame of the store with its points drawn over it
// (CalibrationPainter: the fitted picture, each point's ring, disc and label, the hover cross while placing).
// A press places a point of the selected type, a right click within 15 px removes one, a drag from one moves it;
// everything goes through the store's actions. A new frame object is decoded in turn, the previous picture kept
// until it is ready; a frame that does not decode, or is over the pixel limit, changes nothing.

#include <memory>

namespace Gtk {
class Widget;
}

namespace tevra::calibration {

class CalibrationStore;

std::unique_ptr<Gtk::Widget> makeCalibrationImageWidget(std::shared_ptr<CalibrationStore> store);

}  // namespace tevra::calibration
