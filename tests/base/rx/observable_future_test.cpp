// ObservableFuture: pending, then fulfilled or rejected, each change seen by reactions.
#include "base/rx/observable_future.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "base/async/combinators.h"
#include "base/async/completer.h"
#include "base/async/manual_scheduler.h"
#include "base/rx/reaction.h"
#include "tests/support/drive.h"

using namespace base::rx;
using namespace base::async;

namespace {

// Finishes only once the scheduler's clock has moved on by `after`, so a future built on it starts
// out pending.
Task<int> answerLater(Millis after, int value) {
  co_await delay(after);
  co_return value;
}

// The co_await is what makes this a coroutine; without it the throw would leave the call itself,
// before any ObservableFuture existed to record it.
Task<int> failLater(Millis after) {
  co_await delay(after);
  throw std::runtime_error("server said no");
}

Task<void> waitFor(Millis after) { co_await delay(after); }

TEST(ObservableFuture, PendingThenFulfilled) {
  ManualScheduler s;
  ScopedScheduler scoped(s);
  ObservableFuture<int> f(answerLater(Millis(100), 42), "answer");
  std::vector<FutureStatus> statuses;
  // An autorun runs at set-up, which is why Pending is the first entry; a reaction would record
  // only the later change.
  auto d = autorun([&] { statuses.push_back(f.status()); });
  EXPECT_TRUE(f.pending());
  EXPECT_FALSE(f.value().has_value());
  tevra::test::drive(s, waitFor(Millis(100)));
  EXPECT_TRUE(f.fulfilled());
  EXPECT_EQ(f.value(), std::optional<int>(42));
  EXPECT_EQ(f.error(), nullptr);
  EXPECT_EQ(statuses, (std::vector<FutureStatus>{FutureStatus::Pending, FutureStatus::Fulfilled}));
  EXPECT_EQ(f.name(), "answer");
}

TEST(ObservableFuture, PendingThenRejected) {
  ManualScheduler s;
  ScopedScheduler scoped(s);
  ObservableFuture<int> f(failLater(Millis(50)));
  std::vector<std::string> seen;
  // The initial Pending never reaches the effect. The effect reads the error during the status
  // change, so the error must already be stored when Rejected is announced.
  auto d = reaction(
      [&] { return f.status(); },
      [&](FutureStatus st) { seen.push_back(st == FutureStatus::Rejected ? describeError(f.error()) : "other"); });
  tevra::test::drive(s, waitFor(Millis(50)));
  EXPECT_TRUE(f.rejected());
  EXPECT_FALSE(f.value().has_value());
  EXPECT_EQ(seen, (std::vector<std::string>{"server said no"}));
}

TEST(ObservableFuture, CompletedByACompleterAndVoidTasks) {
  Completer<void> done;
  ObservableFuture<void> f(done.future());
  int changes = 0;
  auto d = reaction([&] { return f.status(); }, [&](FutureStatus) { ++changes; });
  EXPECT_TRUE(f.pending());
  // No scheduler is driven here: the status and the reaction must both have changed by the time
  // complete() returns.
  done.complete();
  EXPECT_TRUE(f.fulfilled());
  EXPECT_EQ(changes, 1);
}

TEST(ObservableFuture, AnAlreadyFinishedTaskIsFulfilledAtOnce) {
  auto ready = []() -> Task<std::string> { co_return "now"; };
  ObservableFuture<std::string> f(ready());
  EXPECT_TRUE(f.fulfilled());
  EXPECT_EQ(*f.value(), "now");
}

TEST(ObservableFuture, OutlivingCopiesIsFine) {
  Completer<int> c;
  std::optional<ObservableFuture<int>> f;
  f.emplace(c.future());
  // Copied while pending, and the original is destroyed before completion, so the result must
  // reach the copy without going through the object it was copied from.
  ObservableFuture<int> copy = *f;
  f.reset();
  c.complete(7);
  EXPECT_EQ(copy.value(), std::optional<int>(7));
}

}  // namespace
