#pragma once

// The alert-sync progress chip without GTK: what it shows for the alert store's counts, the per-server lines
// of the administrators' tooltip, and the hidden gesture (three quick taps) that opens the call log.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/async/scheduler.h"

namespace ulvi::api {
struct WhoamiBackend;
}

namespace tevra::insights {

struct LoadingProgressInput {
  std::int64_t expected = -1;  // -1: no total announced yet
  std::int64_t received = 0;
  double globalProgress = 0;  // taken when no total is known
  std::size_t listed = 0;     // alerts in the filtered list
};

struct LoadingProgressModel {
  double progress = 0;  // 0..1
  int percent = 0;
  bool done = false;  // the done chip: "n events"
  std::string text;   // translated

  static LoadingProgressModel of(const LoadingProgressInput& in);
  bool operator==(const LoadingProgressModel&) const = default;
};

// One server's line of the tooltip: label, received, expected and percent.
struct SourceProgress {
  std::string label;
  std::int64_t received = 0;
  std::int64_t expected = 0;
  int percent = 0;
  std::string text() const;  // "OpenAPI: 120/300 (40%)"
};

// The lines of the administrators' tooltip, in the order of the expected map.
std::vector<SourceProgress> sourceProgress(const std::vector<std::pair<std::string, std::int64_t>>& expected,
                                           const std::vector<std::pair<std::string, std::int64_t>>& received,
                                           const std::vector<ulvi::api::WhoamiBackend>& backends);

// The server's name for a base URL: the label of the backend with that URL, else the URL itself.
std::string backendName(const std::string& baseUrl, const std::vector<ulvi::api::WhoamiBackend>& backends);

// Counts taps: each one restarts a 450 ms timer; when it fires after three taps or more, `trigger` runs once.
// Destroying the zone cancels the timer.
class TapZone {
 public:
  static constexpr base::async::Millis kWindow{450};
  static constexpr int kTaps = 3;

  TapZone(std::function<void()> trigger, base::async::Scheduler& scheduler = base::async::Scheduler::current());
  void tap();
  int count() const { return count_; }

 private:
  std::function<void()> trigger_;
  base::async::Scheduler& scheduler_;
  int count_ = 0;
  base::async::TimerHandle timer_;
};

}  // namespace tevra::insights
