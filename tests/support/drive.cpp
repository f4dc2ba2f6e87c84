#include "tests/support/drive.h"

#include <glib.h>

#include <chrono>

namespace tevra::test {

bool pumpManual(base::async::ManualScheduler& s, FunctionRef<bool()> done, Millis bound) {
  const auto start = s.now();
  s.runUntilIdle();
  while (!done()) {
    if (s.now() - start > bound) return false;
    if (s.pendingCount() == 0) {
      // Only a background worker can still move things on.
      if (!s.waitForExternal(Millis(5000))) return false;
      s.runUntilIdle();
      continue;
    }
    s.advanceToNext();
  }
  return true;
}

bool pumpGlib(FunctionRef<bool()> done, Millis bound) {
  GMainContext* ctx = g_main_context_default();
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    // A short wake-up source so the wait never outlives the deadline by much.
    guint tick = g_timeout_add(
        20, [](gpointer) -> gboolean { return G_SOURCE_REMOVE; }, nullptr);
    g_main_context_iteration(ctx, TRUE);
    if (GSource* src = g_main_context_find_source_by_id(ctx, tick)) g_source_destroy(src);
  }
  return true;
}

}  // namespace tevra::test
