#pragma once

#include "base/async/scheduler.h"

typedef struct _GMainContext GMainContext;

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

  GMainContext* context() const { return context_; }

 private:
  TimerHandle add(Millis delay, bool repeat, Callback fn);
  GMainContext* context_;
};

}  // namespace base::async
