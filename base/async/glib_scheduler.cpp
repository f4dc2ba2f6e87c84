#include "base/async/glib_scheduler.h"

#include <glib.h>

#include "base/async/errors.h"

namespace base::async {
namespace {

struct SourceData {
  Callback fn;
  bool repeat = false;
  std::weak_ptr<TimerHandle::State> state;
};

gboolean dispatch(gpointer data) {
  auto* d = static_cast<SourceData*>(data);
  if (!d->repeat) markFired(d->state);
  try {
    // A repeating callback may cancel itself while running; keep the function alive.
    auto fn = d->repeat ? d->fn : std::move(d->fn);
    fn();
  } catch (...) {
    reportUnhandledError(std::current_exception());
  }
  return d->repeat ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

void destroyData(gpointer data) { delete static_cast<SourceData*>(data); }

}  // namespace

GlibScheduler::GlibScheduler(GMainContext* context)
    : context_(context ? g_main_context_ref(context) : g_main_context_ref(g_main_context_default())) {}

GlibScheduler::~GlibScheduler() { g_main_context_unref(context_); }

TimerHandle GlibScheduler::add(Millis delay, bool repeat, Callback fn) {
  auto state = std::make_shared<TimerHandle::State>();
  auto* data = new SourceData{std::move(fn), repeat, state};
  GSource* source = g_timeout_source_new(static_cast<guint>(delay.count()));
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, dispatch, data, destroyData);
  const guint id = g_source_attach(source, context_);
  g_source_unref(source);
  GMainContext* ctx = context_;
  state->cancel = [ctx, id] {
    if (GSource* s = g_main_context_find_source_by_id(ctx, id)) g_source_destroy(s);
  };
  return TimerHandle(std::move(state));
}

TimerHandle GlibScheduler::post(Callback fn) { return add(Millis(0), false, std::move(fn)); }
TimerHandle GlibScheduler::after(Millis delay, Callback fn) { return add(delay, false, std::move(fn)); }
TimerHandle GlibScheduler::every(Millis period, Callback fn) { return add(period, true, std::move(fn)); }

TimePoint GlibScheduler::now() const { return TimePoint(std::chrono::microseconds(g_get_monotonic_time())); }

void GlibScheduler::postFromAnyThread(Callback fn) {
  // g_main_context_invoke_full would run inline when called on the owner thread; always queue.
  auto* data = new SourceData{std::move(fn), false, {}};
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, dispatch, data, destroyData);
  g_source_attach(source, context_);
  g_source_unref(source);
}

}  // namespace base::async
