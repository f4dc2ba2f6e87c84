/*
 * Times named steps and keeps each finished duration, so that a step run several times can be
 * summarised with its average and extremes. startStep puts a step among the running ones; endStep
 * takes it out and adds the elapsed time to the measurements, which getPerformanceSummary reads. A
 * separate clock measures the time from login to the first display of the rooms. All times come
 * from the current scheduler, so a start and its end must be read under the same one.
 */
#include "ulvi_common/utils/auth_performance_profiler.h"

#include <algorithm>
#include <numeric>

#include "base/json/json.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi {
namespace {
base::async::TimePoint now() { return base::async::Scheduler::current().now(); }
}  // namespace

AuthPerformanceProfiler& AuthPerformanceProfiler::instance() {
  static AuthPerformanceProfiler* process = new AuthPerformanceProfiler();
  return *process;
}

std::string AuthPerformanceProfiler::formatDuration(Duration d) {
  using namespace std::chrono;
  // Each cast cuts off the remainder, so 1999 microseconds print as "1ms". For 61,005 ms, s is 61
  // and m is 1, and the remainders give "1m 1s 5ms".
  const auto ms = duration_cast<milliseconds>(d).count();
  const auto s = duration_cast<seconds>(d).count();
  const auto m = duration_cast<minutes>(d).count();
  if (ms < 1000) return std::to_string(ms) + "ms";
  if (s < 60) return std::to_string(s) + "s " + std::to_string(ms % 1000) + "ms";
  return std::to_string(m) + "m " + std::to_string(s % 60) + "s " + std::to_string(ms % 1000) + "ms";
}

void AuthPerformanceProfiler::startStep(const std::string& stepName, const std::string& description) {
  auto it = std::find_if(running_.begin(), running_.end(), [&](const Running& r) { return r.name == stepName; });
  if (it != running_.end()) {
    // Starting a running step again restarts its time and keeps its place in the order; the
    // earlier start is lost and leaves no measurement.
    it->start = now();
  } else {
    running_.push_back(Running{stepName, now()});
  }
  descriptions_[stepName] = description;
  logger().perf("🔍 PROFILING: Début de \"" + stepName + "\" - " + description);
}

void AuthPerformanceProfiler::endStep(const std::string& stepName) {
  auto it = std::find_if(running_.begin(), running_.end(), [&](const Running& r) { return r.name == stepName; });
  // An end without a start is ignored, so ending a step twice records one duration.
  if (it == running_.end()) return;
  const auto elapsed = std::chrono::duration_cast<Duration>(now() - it->start);
  running_.erase(it);
  auto m =
      std::find_if(measurements_.begin(), measurements_.end(), [&](const Measured& x) { return x.name == stepName; });
  // Inserting may move the vector's storage, so `m` must take the iterator that insert returns.
  if (m == measurements_.end()) m = measurements_.insert(measurements_.end(), Measured{stepName, {}});
  m->durations.push_back(elapsed);
  logger().perf("✅ PROFILING: Fin de \"" + stepName + "\" - " + formatDuration(elapsed));
}

std::optional<AuthPerformanceProfiler::Duration> AuthPerformanceProfiler::getElapsedTime(
    const std::string& stepName) const {
  auto it = std::find_if(running_.begin(), running_.end(), [&](const Running& r) { return r.name == stepName; });
  if (it == running_.end()) return std::nullopt;
  return std::chrono::duration_cast<Duration>(now() - it->start);
}

std::vector<std::string> AuthPerformanceProfiler::getActiveSteps() const {
  std::vector<std::string> names;
  for (const auto& r : running_) names.push_back(r.name);
  return names;
}

base::json::Json AuthPerformanceProfiler::getPerformanceSummary() const {
  using namespace std::chrono;
  base::json::Json summary = base::json::Json::object();
  for (const auto& m : measurements_) {
    // Guards the division by `count` and the dereferences of min_element and max_element below,
    // which need at least one duration.
    if (m.durations.empty()) continue;
    const Duration total = std::accumulate(m.durations.begin(), m.durations.end(), Duration::zero());
    const auto count = static_cast<std::int64_t>(m.durations.size());
    // Integer division on whole milliseconds: two runs of 1.6 ms total 3.2 ms, cut to 3, and 3 / 2
    // gives "1ms".
    const auto averageMs = duration_cast<milliseconds>(total).count() / count;
    auto d = descriptions_.find(m.name);
    base::json::Json s = base::json::Json::object();
    s["description"] = d != descriptions_.end() ? d->second : m.name;
    s["count"] = count;
    s["total"] = formatDuration(total);
    s["average"] = formatDuration(milliseconds(averageMs));
    s["min"] = formatDuration(*std::min_element(m.durations.begin(), m.durations.end()));
    s["max"] = formatDuration(*std::max_element(m.durations.begin(), m.durations.end()));
    s["last"] = formatDuration(m.durations.back());
    summary[m.name] = std::move(s);
  }
  return summary;
}

// Steps still running are forgotten too, so their later endStep records nothing. The rooms-display
// clock is left as it is.
void AuthPerformanceProfiler::reset() {
  running_.clear();
  measurements_.clear();
  descriptions_.clear();
  logger().perf("🔄 PROFILING: Toutes les mesures ont été réinitialisées");
}

void AuthPerformanceProfiler::startRoomsDisplayClock() {
  roomsClockStart_ = now();
  // Arms the mark again, so each new login gets its own measurement.
  roomsDisplayed_ = false;
  logger().perf("🏁 PERF: rooms-display clock started (login begun)");
}

void AuthPerformanceProfiler::markRoomsDisplayed() {
  // Only the first call after a clock start logs; later repaints, or a call before any start, do
  // nothing.
  if (roomsDisplayed_ || !roomsClockStart_) return;
  roomsDisplayed_ = true;
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now() - *roomsClockStart_).count();
  logger().perf("🏠 PERF: time-to-rooms-displayed (login → grid painted) = " + std::to_string(ms) + "ms");
}

}  // namespace ulvi
