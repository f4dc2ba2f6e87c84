/*
 * Copies a profiler's measurements into observables and renders them as a report. A refresh takes
 * the summary and running steps first and then builds the text from those stored copies, so table
 * and report describe the same snapshot; only the elapsed times of running steps are asked from
 * the profiler again. Durations arrive as formatted text, so they are parsed back into
 * milliseconds wherever they must be compared with a threshold.
 */
#include "ulvi_common/services/debug_overlay/store/profiling_tab_store.h"

#include <charconv>
#include <chrono>
#include <stdexcept>

#include "base/rx/batch.h"
#include "base/sys/clock.h"
#include "ulvi_common/services/debug_overlay/store/debug_text.h"
#include "ulvi_common/utils/auth_performance_profiler.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace ulvi::debug_overlay {

namespace {

using base::json::Json;

// The whole text must be a number: "12a" stops before its end and throws, as does an empty text.
// parseDuration catches the exception.
std::int64_t readInteger(std::string_view digits) {
  std::int64_t v = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty())
    throw std::invalid_argument("not an integer: \"" + std::string(digits) + "\"");
  return v;
}

// An absent or null field gives an empty text. Strings are taken without their JSON quotes, while
// other values are dumped, so a count of 3 reads "3".
std::string text(const Json& record, const char* key) {
  const auto it = record.find(key);
  if (it == record.end() || it->is_null()) return {};
  return it->is_string() ? it->get<std::string>() : it->dump();
}

}  // namespace

std::int64_t parseDuration(std::string_view input) {
  std::int64_t minutes = 0, seconds = 0, millis = 0;
  try {
    std::size_t at = 0;
    // The bound includes the end itself, where substr is still valid: an input ending in a space
    // yields one last empty part, which matches no unit.
    while (at <= input.size()) {
      const auto space = input.find(' ', at);
      const auto part = input.substr(at, space == std::string_view::npos ? std::string_view::npos : space - at);
      // "ms" has to be tested before "s": otherwise "300ms" would be read as seconds with the
      // number "300m", which throws and turns the whole result into 0.
      if (part.ends_with("ms")) {
        millis = readInteger(part.substr(0, part.size() - 2));
      } else if (part.ends_with("m")) {
        minutes = readInteger(part.substr(0, part.size() - 1));
      } else if (part.ends_with("s")) {
        seconds = readInteger(part.substr(0, part.size() - 1));
      }
      if (space == std::string_view::npos) break;
      at = space + 1;
    }
  } catch (const std::exception& e) {
    smartPrint("Erreur de parsing de la durée \"" + std::string(input) + "\": " + e.what());
    return 0;
  }
  // Each unit was assigned, not added up, so a repeated unit keeps its last value: "1s 2s" gives
  // 2000.
  return minutes * 60000 + seconds * 1000 + millis;
}

std::string durationText(std::int64_t ms) {
  return AuthPerformanceProfiler::formatDuration(std::chrono::milliseconds(ms));
}

// Both limits are exclusive: 500 is fine, 501 and 1000 are watched, 1001 is slow. A text that does
// not parse counts as 0 and is therefore fine.
StepLevel stepLevel(std::string_view lastDuration) {
  const auto ms = parseDuration(lastDuration);
  if (ms > 1000) return StepLevel::slow;
  if (ms > 500) return StepLevel::watched;
  return StepLevel::fine;
}

ProfilingTabStore::ProfilingTabStore(AuthPerformanceProfiler& profiler) : profiler_(profiler) {}

void ProfilingTabStore::refresh() {
  isLoading_.set(true);
  {
    // The batch groups both changes, so that observers do not react to a new summary beside old
    // steps.
    base::rx::Batch batch;
    summary_.set(profiler_.getPerformanceSummary());
    activeSteps_.set(profiler_.getActiveSteps());
  }
  // This must follow the two sets above, because the report reads those stored values and not the
  // profiler's.
  resultsText_.set(generateResultsText());
  isLoading_.set(false);
}

void ProfilingTabStore::reset() {
  profiler_.reset();
  // Refreshing afterwards replaces the stored copies, which would otherwise go on showing the
  // cleared figures.
  refresh();
}

std::optional<std::string> ProfilingTabStore::elapsedText(const std::string& step) const {
  const auto elapsed = profiler_.getElapsedTime(step);
  if (!elapsed) return std::nullopt;
  return AuthPerformanceProfiler::formatDuration(*elapsed);
}

std::string ProfilingTabStore::generateResultsText() const {
  const auto& summary = summary_.peek();
  const auto& steps = activeSteps_.peek();
  // A summary that is not an object counts as empty; running steps alone are enough for a report.
  if ((!summary.is_object() || summary.empty()) && steps.empty()) return kNoData;
  std::string out;
  out += "=== PROFILING DES PERFORMANCES ===\n";
  out += "Généré le: " + fullLocalText(base::sys::Clock::current().now()) + "\n";
  out += "\n";
  if (!steps.empty()) {
    out += "ÉTAPES EN COURS:\n";
    // The step list dates from the last refresh but the time is read now, so a step without a
    // timer by then falls back to the fixed text.
    for (const auto& step : steps) out += "  - " + step + ": " + elapsedText(step).value_or("En cours...") + "\n";
    out += "\n";
  }
  if (summary.is_object() && !summary.empty()) {
    out += "RÉSUMÉ DES PERFORMANCES:\n";
    std::vector<std::pair<std::string, std::int64_t>> bottlenecks;
    for (auto it = summary.begin(); it != summary.end(); ++it) {
      const auto& r = it.value();
      out += "🔹 " + it.key() + "\n";
      out += "   Description: " + text(r, "description") + "\n";
      out += "   Dernière exécution: " + text(r, "last") + "\n";
      out += "   Moyenne: " + text(r, "average") + "\n";
      out += "   Min/Max: " + text(r, "min") + " / " + text(r, "max") + "\n";
      out += "   Nombre d'exécutions: " + text(r, "count") + "\n";
      out += "\n";
      // This is the limit of StepLevel::slow. A missing "last" is an empty text, parses as 0 and
      // is not listed.
      if (const auto ms = parseDuration(text(r, "last")); ms > 1000) bottlenecks.emplace_back(it.key(), ms);
    }
    if (!bottlenecks.empty()) {
      out += "⚠️  GOUOTS D'ÉTRANGLEMENT DÉTECTÉS:\n";
      for (const auto& [name, ms] : bottlenecks) out += "   - " + name + ": " + durationText(ms) + "\n";
      out += "\n";
    }
  }
  return out;
}

}  // namespace ulvi::debug_overlay
