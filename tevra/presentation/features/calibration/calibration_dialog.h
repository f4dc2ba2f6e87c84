#pragma once

// CalibrationDialog: one room's sensor calibrated on its live preview. The image toolbar (pause, fetch time,
// age, size), the image view, the tools (point types, "no bed", the room's environment, counts, clear) and the
// footer that sends the calibration. It owns its CalibrationStore through a shared pointer that running tasks
// hold, starts the first load when it opens and resets the store when it goes, however it goes: a submission
// that ends after the close lands on the reset store. A tap outside does not close it.

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "base/async/task.h"

namespace ui {
class OverlayHost;
}

namespace tevra::calibration {

class CalibrationStore;

// "1.2 s", "999 ms", "1 min 15 s"; none: "—".
std::string formatCalibrationDuration(std::optional<long long> millis);
// The age pill's text: "—" without a frame, else the frame's age as above and " ago" (translated).
std::string calibrationAgeText(std::optional<std::chrono::steady_clock::time_point> frameAt,
                               std::chrono::steady_clock::time_point now);

struct CalibrationDialog {
  // `roomOid` is the room's core-server identifier (callers open it only when it is not empty).
  static base::async::Task<void> show(ui::OverlayHost& host, std::string roomOid, std::string roomLabel,
                                      std::shared_ptr<CalibrationStore> store = nullptr);
};

}  // namespace tevra::calibration
