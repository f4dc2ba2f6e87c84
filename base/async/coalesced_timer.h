#pragma once

#include "base/async/scheduler.h"

namespace base::async {

// `every`, for polls and checks whose moment within a few seconds does not matter. On the GLib scheduler the timer
// sits on a grid shared by the whole process (5 s for periods of whole 5 s, else 1 s for whole seconds): its first
// firing comes up to one step late, never early, and the next ones a period apart, so such timers started at
// different moments wake the loop together. Elsewhere (virtual time under test) it is `every` itself. There is no
// such `after`: a one-shot re-armed from its own callback would lose up to a step each turn.
TimerHandle everyCoalesced(Scheduler& scheduler, Millis period, Callback fn);

}  // namespace base::async
