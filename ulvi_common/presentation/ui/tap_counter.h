#pragma once

// Counts quick repeated taps for the hidden gestures (seven taps open the maker's debug overlay). Plain
// C++ so the rule is tested without a display.
#include <chrono>
#include <optional>

namespace ui {

class RepeatedTapCounter {
 public:
  static constexpr int kTapsToTrigger = 7;
  // A tap more than this many whole seconds after the previous one starts the count again.
  static constexpr int kMaxGapSeconds = 3;

  // Records a tap at `now`; true when it completes the series (the count then starts again at 0).
  bool tap(std::chrono::system_clock::time_point now);
  int count() const { return count_; }

 private:
  int count_ = 0;
  std::optional<std::chrono::system_clock::time_point> lastTap_;
};

}  // namespace ui
