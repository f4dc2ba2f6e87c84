/*
 * Writes timing lines to a file for benches: a repeating GLib timer reports when the main loop ran
 * it late, and mark() adds named moments. Each line is flushed at once, so it survives an abrupt
 * end of the program.
 */
#include "ulvi_common/utils/bench_probe.h"

#include <glib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "base/sys/environment.h"

namespace ulvi::bench_probe {
namespace {

constexpr gint64 kPeriodUs = 5'000;
constexpr gint64 kReportedUs = 16'000;

struct Probe {
  std::FILE* file = nullptr;
  bool started = false;
  gint64 due = 0;
};

Probe& probe() {
  // The environment is read once, at first use, and "w" empties an existing file. If the file
  // cannot be opened, the probe stays off.
  static Probe p = [] {
    Probe made;
    if (auto path = base::sys::Environment::current().get("TEVRA_BENCH_PROBE"); path && !path->empty())
      made.file = std::fopen(path->c_str(), "w");
    return made;
  }();
  return p;
}

double ms(gint64 us) { return static_cast<double>(us) / 1000.0; }

gboolean tick(gpointer) {
  auto& p = probe();
  const gint64 now = g_get_monotonic_time();
  const gint64 late = now - p.due;
  if (late > kReportedUs) {
    std::fprintf(p.file, "late %.1f %.1f\n", ms(now), ms(late));
    std::fflush(p.file);
  }
  // Counted from now, not from the old due time, so one long turn is not reported again by the
  // next ticks.
  p.due = now + kPeriodUs;
  return G_SOURCE_CONTINUE;
}

}  // namespace

bool on() { return probe().file != nullptr; }

void start() {
  auto& p = probe();
  if (!p.file || p.started) return;
  p.started = true;
  std::fprintf(p.file, "pid %d\n", static_cast<int>(getpid()));
  std::fflush(p.file);
  p.due = g_get_monotonic_time() + kPeriodUs;
  g_timeout_add_full(G_PRIORITY_HIGH, static_cast<guint>(kPeriodUs / 1000), tick, nullptr, nullptr);
}

void mark(std::string_view what) {
  auto& p = probe();
  if (!p.file) return;
  // The view may lack a terminating zero, so its length is passed along.
  std::fprintf(p.file, "mark %.1f %.*s\n", ms(g_get_monotonic_time()), static_cast<int>(what.size()), what.data());
  std::fflush(p.file);
}

}  // namespace ulvi::bench_probe
