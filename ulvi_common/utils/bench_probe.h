#pragma once

// The real program's probe for benches, off unless the environment's TEVRA_BENCH_PROBE names a file. On, it
// writes to that file, each line stamped with the monotonic clock in milliseconds (the clock a bench script's
// own stamps read, Python's time.monotonic):
//   "pid P"               once, at the start
//   "late T L"            the main loop ran a 5 ms timer of high priority L ms after its time, L over 16: a
//                         loop turn that long held the loop (screens, stores and syncers alike)
//   "mark T what"         a moment a screen reports (a list shown, a count reached), for the bench to time
// Loop thread only.

#include <string_view>

namespace ulvi::bench_probe {

// Starts the lateness timer on the default main context; does nothing when the probe is off or started.
void start();
bool on();
// A "mark" line; nothing when the probe is off.
void mark(std::string_view what);

}  // namespace ulvi::bench_probe
