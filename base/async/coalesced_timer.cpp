#include "base/async/coalesced_timer.h"

#include "base/async/glib_scheduler.h"

namespace base::async {

TimerHandle everyCoalesced(Scheduler& scheduler, Millis period, Callback fn) {
  // Only the loop's real timers have a grid to share; kept out of the Scheduler interface so the manual scheduler
  // and its users are untouched.
  if (auto* glib = dynamic_cast<GlibScheduler*>(&scheduler)) return glib->everyCoalesced(period, std::move(fn));
  return scheduler.every(period, std::move(fn));
}

}  // namespace base::async
