#pragma once

// RoomPositionUpdateBlocker: the process-wide switch that keeps room positions received from the open API
// (fleet short polling and event stream) from overwriting a manual reordering for 5 seconds. The care-unit
// editor marks the reordering when it saves new positions; the open API fleet syncer and stream ask before
// they take a room record's `dashboardPosition`. Time is the installed wall clock (base::sys::Clock).
// Loop thread only.

#include <chrono>
#include <optional>

namespace ulvi {

class RoomPositionUpdateBlocker {
 public:
  static constexpr std::chrono::seconds kBlockWindow{5};

  // Now is the last reordering.
  static void markReorderingHappened();
  // A reordering was marked and fewer than 5 whole seconds (truncated) have passed since.
  static bool shouldBlockPositionUpdates();
  // Forgets the last reordering (tests).
  static void resetForTesting();

 private:
  static std::optional<std::chrono::system_clock::time_point> _lastReorderTime;
};

}  // namespace ulvi
