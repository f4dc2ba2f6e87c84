/*
 * Keeps the process-wide choice of scheduler and cancels handles; the installed pointer is not
 * owned, so its scheduler must outlive the installation.
 */
#include "base/async/scheduler.h"

#include "base/async/background.h"
#include "base/async/glib_scheduler.h"

namespace base::async {
namespace {
Scheduler* installed = nullptr;
}  // namespace

void TimerHandle::cancel() {
  if (!state_) return;
  // Emptying the handle first makes a repeated or re-entrant cancel do nothing.
  auto state = std::move(state_);
  if (state->active) {
    state->active = false;
    if (auto c = std::move(state->cancel)) c();
  }
}

void Scheduler::runOnWorker(Callback job) { detail::submitToWorker(std::move(job)); }

Scheduler& Scheduler::current() {
  if (installed) return *installed;
  static GlibScheduler defaultScheduler;
  return defaultScheduler;
}

Scheduler* Scheduler::setCurrent(Scheduler* s) {
  auto* previous = installed;
  installed = s;
  return previous;
}

}  // namespace base::async
