/*
 * Both functions wait on a local Completer that a scheduler callback completes.
 */
#include "base/async/combinators.h"

namespace base::async {

Task<void> delay(Millis d, CancellationToken token, Scheduler& s) {
  token.throwIfCancelled();
  Completer<> c;
  auto timer = s.after(d, [c]() mutable { c.tryComplete(); });
  // Timer and cancellation race for one completer; the try forms make the loser a no-op.
  auto reg = token.onCancel([c]() mutable { c.tryCompleteError(std::make_exception_ptr(CancelledError())); });
  co_await c.future();
}

Task<void> yieldOnce(Scheduler& s) {
  Completer<> c;
  auto h = s.post([c]() mutable { c.tryComplete(); });
  co_await c.future();
}

}  // namespace base::async
