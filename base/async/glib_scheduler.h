#pragma once

#include <cstdint>

#include "base/async/scheduler.h"

typedef struct _GMainContext GMainContext;
typedef struct _GSource GSource;

namespace base::async {

// The production scheduler: sources on a GLib main context (the default one unless given).
class GlibScheduler final : public Scheduler {
 public:
  explicit GlibScheduler(GMainContext* context = nullptr);
  ~GlibScheduler() override;

  TimerHandle post(Callback fn) override;
  TimerHandle after(Millis delay, Callback fn) override;
  TimerHandle every(Millis period, Callback fn) override;
  TimePoint now() const override;
  void postFromAnyThread(Callback fn) override;
  // See coalesced_timer.h, which callers use.
  TimerHandle everyCoalesced(Millis period, Callback fn);

  GMainContext* context() const { return context_; }

  // The grid a coalesced timer of `period` fires on, in microseconds of the monotonic clock counted from its zero
  // (so shared by every scheduler of the process): 5 s for multiples of 5 s, 1 s for other whole seconds, 0 for
  // what keeps an exact timer (under a second, or not whole seconds).
  static std::int64_t coalescingStepUs(Millis period);
  // When a coalesced timer of `period` started at `fromUs` first fires: the first grid point at or after
  // `fromUs + period`.
  static std::int64_t coalescedDueUs(std::int64_t fromUs, Millis period);
  // The firing after the one due at `dueUs`, handled at `nowUs`: a period on, or the first grid point of the
  // timer's phase at or after `nowUs` when the loop was busy past it (missed firings are skipped, not caught up).
  static std::int64_t nextCoalescedDueUs(std::int64_t dueUs, std::int64_t periodUs, std::int64_t nowUs);

 private:
  TimerHandle add(Millis delay, bool repeat, Callback fn);
  TimerHandle addCoalesced(Millis period, Callback fn);
  TimerHandle attach(GSource* source, std::shared_ptr<TimerHandle::State> state);
  GMainContext* context_;
};

}  // namespace base::async
