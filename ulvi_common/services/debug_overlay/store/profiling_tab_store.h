#pragma once

// The debug overlay's Profiling tab: what the step profiler measured (running steps, per-step statistics with a
// level) and a French plain-text report to copy. It reads the profiler at its start, on Refresh and after Reset.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/json.h"
#include "base/rx/observable.h"

namespace ulvi {
class AuthPerformanceProfiler;
}

namespace ulvi::debug_overlay {

// "1m 5s 300ms" -> 65300 (milliseconds). Unknown parts are ignored; a part whose number does not read makes the
// whole reading 0 (and a debug line).
std::int64_t parseDuration(std::string_view text);
// The profiler's duration text of `ms` milliseconds ("250ms", "1s 500ms", "1m 1s 5ms").
std::string durationText(std::int64_t ms);

// Above 1000 ms slow, above 500 ms watched, else fine (from the last duration's text).
enum class StepLevel { fine, watched, slow };
StepLevel stepLevel(std::string_view lastDuration);

class ProfilingTabStore {
 public:
  static constexpr const char* kNoData = "Aucune donnée de profilage disponible";

  explicit ProfilingTabStore(AuthPerformanceProfiler& profiler);

  // The summary and the running steps now, and the report into the results text.
  void refresh();
  // Clears the profiler, then refreshes.
  void reset();

  bool isLoading() const { return isLoading_.get(); }
  // Step name -> {"description", "count", "total", "average", "min", "max", "last"}, in first-measured order.
  const base::json::Json& summary() const { return summary_.get(); }
  const std::vector<std::string>& activeSteps() const { return activeSteps_.get(); }
  const std::string& resultsText() const { return resultsText_.get(); }
  // A running step's elapsed time as a duration text, or none when the profiler has no timer for it.
  std::optional<std::string> elapsedText(const std::string& step) const;

  // The report from the last refresh's summary and steps, at the present time.
  std::string generateResultsText() const;

 private:
  AuthPerformanceProfiler& profiler_;
  base::rx::Observable<bool> isLoading_{false, "_ProfilingTabState.isLoading"};
  base::rx::Observable<base::json::Json> summary_{base::json::Json::object(), "_ProfilingTabState.summary"};
  base::rx::Observable<std::vector<std::string>> activeSteps_{{}, "_ProfilingTabState.activeSteps"};
  base::rx::Observable<std::string> resultsText_{std::string(), "_ProfilingTabState.resultsText"};
};

}  // namespace ulvi::debug_overlay
