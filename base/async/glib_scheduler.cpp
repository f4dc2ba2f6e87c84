/*
 * Maps the scheduler's timers and posts onto GLib sources attached to one main context. Plain
 * timers use GLib timeout sources, while coalesced ones use a custom source whose ready time lies
 * on a shared grid. Both kinds end in dispatch(), which runs the callback stored in a SourceData
 * and tells GLib whether to keep the source. Loop-side calls return a handle that cancels by
 * source id; postFromAnyThread() returns none.
 */
#include "base/async/glib_scheduler.h"

#include <glib.h>

#include "base/async/errors.h"

namespace base::async {
namespace {

// Owned by its GSource: GLib calls destroyData when it drops the callback.
struct SourceData {
  Callback fn;
  bool repeat = false;
  std::weak_ptr<TimerHandle::State> state;
};

gboolean dispatch(gpointer data) {
  auto* d = static_cast<SourceData*>(data);
  if (!d->repeat) markFired(d->state);
  // A one-shot is moved out instead, so its captures are released as soon as this block ends.
  try {
    // A repeating callback may cancel itself while running; keep the function alive.
    auto fn = d->repeat ? d->fn : std::move(d->fn);
    fn();
  } catch (...) {
    // Exceptions must not unwind through GLib's C frames. A repeating timer that threw still goes
    // on.
    reportUnhandledError(std::current_exception());
  }
  return d->repeat ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

void destroyData(gpointer data) { delete static_cast<SourceData*>(data); }

// A timer on the coalescing grid. Its moment is a ready time, so GLib wakes once for all the sources due at the
// same grid point and dispatches them in one turn.
struct GridSource {
  // Must stay the first member: GLib allocates the whole struct and hands it back as a GSource*,
  // which is cast to GridSource*.
  GSource source;
  gint64 periodUs;
  gint64 dueUs;
};

gboolean dispatchGrid(GSource* source, GSourceFunc callback, gpointer data) {
  auto* grid = reinterpret_cast<GridSource*>(source);
  // Counted from the last grid point, not from now, so the phase never drifts.
  grid->dueUs = GlibScheduler::nextCoalescedDueUs(grid->dueUs, grid->periodUs, g_source_get_time(source));
  // Without a new ready time the old one would remain in the past and the source would fire again
  // on each loop iteration.
  g_source_set_ready_time(source, grid->dueUs);
  return callback ? callback(data) : G_SOURCE_REMOVE;
}

// With no prepare or check function, the ready time alone decides when the source fires.
GSourceFuncs gridFuncs = {nullptr, nullptr, dispatchGrid, nullptr, nullptr, nullptr};

}  // namespace

GlibScheduler::GlibScheduler(GMainContext* context)
    : context_(context ? g_main_context_ref(context) : g_main_context_ref(g_main_context_default())) {}

GlibScheduler::~GlibScheduler() { g_main_context_unref(context_); }

TimerHandle GlibScheduler::add(Millis delay, bool repeat, Callback fn) {
  auto state = std::make_shared<TimerHandle::State>();
  GSource* source = g_timeout_source_new(static_cast<guint>(delay.count()));
  g_source_set_callback(source, dispatch, new SourceData{std::move(fn), repeat, state}, destroyData);
  return attach(source, std::move(state));
}

TimerHandle GlibScheduler::addCoalesced(Millis period, Callback fn) {
  // Periods that have no grid, such as 250 ms or 1500 ms, become ordinary repeating timers.
  if (coalescingStepUs(period) == 0) return add(period, true, std::move(fn));
  auto state = std::make_shared<TimerHandle::State>();
  GSource* source = g_source_new(&gridFuncs, sizeof(GridSource));
  auto* grid = reinterpret_cast<GridSource*>(source);
  grid->periodUs = period.count() * 1000;
  grid->dueUs = coalescedDueUs(g_get_monotonic_time(), period);
  g_source_set_ready_time(source, grid->dueUs);
  g_source_set_callback(source, dispatch, new SourceData{std::move(fn), true, state}, destroyData);
  return attach(source, std::move(state));
}

TimerHandle GlibScheduler::attach(GSource* source, std::shared_ptr<TimerHandle::State> state) {
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  const guint id = g_source_attach(source, context_);
  // The context holds its own reference once attached, so the creation reference is dropped here.
  g_source_unref(source);
  GMainContext* ctx = context_;
  state->cancel = [ctx, id] {
    // Looked up by id rather than kept as a pointer, because a fired one-shot has already been
    // removed and its source may be freed.
    if (GSource* s = g_main_context_find_source_by_id(ctx, id)) g_source_destroy(s);
  };
  return TimerHandle(std::move(state));
}

std::int64_t GlibScheduler::coalescingStepUs(Millis period) {
  const auto ms = period.count();
  if (ms < 1000 || ms % 1000 != 0) return 0;
  return ms % 5000 == 0 ? 5'000'000 : 1'000'000;
}

std::int64_t GlibScheduler::coalescedDueUs(std::int64_t fromUs, Millis period) {
  const std::int64_t target = fromUs + period.count() * 1000;
  const std::int64_t step = coalescingStepUs(period);
  if (step == 0) return target;
  // Rounds up to the grid: from 12.3 s with a 5 s period the target is 17.3 s, so the first firing
  // is at 20 s. A target already on the grid stays put.
  return (target + step - 1) / step * step;
}

std::int64_t GlibScheduler::nextCoalescedDueUs(std::int64_t dueUs, std::int64_t periodUs, std::int64_t nowUs) {
  std::int64_t next = dueUs + periodUs;
  // Skips missed firings in whole periods instead of replaying them: due at 20 s, period 5 s, now
  // 32 s gives 25 s, then two more periods, so 35 s.
  if (next < nowUs) next += (nowUs - next + periodUs - 1) / periodUs * periodUs;
  return next;
}

TimerHandle GlibScheduler::post(Callback fn) { return add(Millis(0), false, std::move(fn)); }
TimerHandle GlibScheduler::after(Millis delay, Callback fn) { return add(delay, false, std::move(fn)); }
TimerHandle GlibScheduler::every(Millis period, Callback fn) { return add(period, true, std::move(fn)); }
TimerHandle GlibScheduler::everyCoalesced(Millis period, Callback fn) { return addCoalesced(period, std::move(fn)); }

TimePoint GlibScheduler::now() const { return TimePoint(std::chrono::microseconds(g_get_monotonic_time())); }

void GlibScheduler::postFromAnyThread(Callback fn) {
  // g_main_context_invoke_full would run inline when called on the owner thread; always queue.
  auto* data = new SourceData{std::move(fn), false, {}};
  GSource* source = g_idle_source_new();
  // Idle sources default to a lower priority; this puts posts level with the timers, so busy
  // timers cannot starve them.
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, dispatch, data, destroyData);
  g_source_attach(source, context_);
  g_source_unref(source);
}

}  // namespace base::async
