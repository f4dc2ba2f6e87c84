#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "base/async/combinators.h"
#include "base/async/completer.h"
#include "base/async/manual_scheduler.h"
#include "tests/support/drive.h"

using namespace base::async;
using tevra::test::drive;

namespace {

struct AsyncTest : ::testing::Test {
  ManualScheduler sched;
  ScopedScheduler scoped{sched};
};

Task<int> answerAfter(Millis d, int v) {
  co_await delay(d);
  co_return v;
}

Task<int> failAfter(Millis d) {
  co_await delay(d);
  throw std::runtime_error("boom");
}

}  // namespace

TEST_F(AsyncTest, TaskRunsEagerlyToItsFirstSuspension) {
  std::vector<std::string> trace;
  // A capturing coroutine lambda must outlive its task: name it, never call a temporary.
  auto body = [&]() -> Task<void> {
    trace.push_back("start");
    co_await delay(Millis(10));
    trace.push_back("resumed");
  };
  auto t = body();
  EXPECT_EQ(trace, (std::vector<std::string>{"start"}));
  drive(sched, t);
  EXPECT_EQ(trace, (std::vector<std::string>{"start", "resumed"}));
  EXPECT_EQ(sched.elapsedMs(), 10);
}

TEST_F(AsyncTest, AwaitPassesValuesAndExceptionsThroughNestedTasks) {
  auto outer = []() -> Task<std::string> {
    const int a = co_await answerAfter(Millis(5), 20);
    int caught = 0;
    try {
      co_await failAfter(Millis(5));
    } catch (const std::runtime_error& e) {
      caught = std::string(e.what()) == "boom" ? 1 : 0;
    }
    // A task that finished before it is awaited gives its value at once.
    auto ready = []() -> Task<int> { co_return 2; }();
    EXPECT_TRUE(ready.isReady());
    co_return std::to_string(a + caught + co_await ready);
  }();
  EXPECT_EQ(drive(sched, outer), "23");
  EXPECT_THROW(drive(sched, failAfter(Millis(1))), std::runtime_error);
}

TEST_F(AsyncTest, DroppedTaskKeepsRunningAndItsErrorReachesTheSink) {
  std::vector<std::string> errors;
  ScopedUnhandledErrorSink sink([&](std::exception_ptr e) { errors.push_back(describeError(e)); });
  bool finished = false;
  auto body = [&]() -> Task<void> {
    co_await delay(Millis(50));
    finished = true;
  };
  { auto t = body(); }  // dropped while suspended
  failAfter(Millis(20)).detach();
  // A finished task whose error nobody looked at is reported when it is dropped.
  {
    auto t = []() -> Task<void> {
      throw std::logic_error("sync failure");
      co_return;
    }();
  }
  EXPECT_EQ(errors, (std::vector<std::string>{"sync failure"}));
  sched.advance(Millis(100));
  EXPECT_TRUE(finished);
  EXPECT_EQ(errors, (std::vector<std::string>{"sync failure", "boom"}));
}

TEST_F(AsyncTest, CompleterWakesEveryWaiterOnceAndRefusesASecondCompletion) {
  Completer<int> c;
  auto a = c.future();
  auto b = c.future();
  EXPECT_FALSE(a.isReady());
  c.complete(7);
  EXPECT_TRUE(a.isReady() && b.isReady());
  EXPECT_EQ(a.get() + b.get(), 14);
  EXPECT_THROW(c.complete(8), std::logic_error);
  EXPECT_FALSE(c.tryCompleteError(std::make_exception_ptr(std::runtime_error("late"))));
  // A future taken after completion is ready at once.
  EXPECT_EQ(c.future().get(), 7);

  Completer<> failing;
  auto f = failing.future();
  failing.completeError(std::make_exception_ptr(std::runtime_error("no")));
  EXPECT_THROW(f.get(), std::runtime_error);
}

TEST_F(AsyncTest, DelayHonoursCancellation) {
  CancellationSource source;
  auto t = delay(Millis(1000), source.token());
  sched.advance(Millis(100));
  source.cancel();
  ASSERT_TRUE(t.isReady());
  EXPECT_THROW(t.get(), CancelledError);
  EXPECT_EQ(sched.pendingCount(), 0u) << "the timer of a cancelled delay is dropped";
  // An already-cancelled token fails at once.
  EXPECT_THROW(delay(Millis(5), source.token()).get(), CancelledError);
}

TEST_F(AsyncTest, SettleKeepsTheValueOrTheErrorWithoutThrowing) {
  auto ok = drive(sched, settle(answerAfter(Millis(10), 7)));
  EXPECT_EQ(ok.value(), 7);
  auto failed = drive(sched, settle(failAfter(Millis(10))));
  ASSERT_FALSE(failed.hasValue());
  EXPECT_THROW(std::rethrow_exception(failed.error()), std::runtime_error);
  auto body = []() -> Task<void> {
    throw std::logic_error("before the first suspension");
    co_return;
  };
  auto early = drive(sched, settle(body()));
  EXPECT_FALSE(early.hasValue()) << "an error thrown synchronously is kept too";
}

TEST_F(AsyncTest, WhenAllKeepsEveryOutcomeInOrder) {
  std::vector<Task<int>> tasks;
  tasks.push_back(answerAfter(Millis(30), 1));
  tasks.push_back(failAfter(Millis(10)));
  tasks.push_back(answerAfter(Millis(20), 3));
  auto all = drive(sched, whenAll(std::move(tasks)));
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].value(), 1);
  EXPECT_FALSE(all[1].hasValue());
  EXPECT_THROW(all[1].value(), std::runtime_error);
  EXPECT_EQ(all[2].value(), 3);
  EXPECT_EQ(sched.elapsedMs(), 30) << "the tasks ran side by side";
}

TEST_F(AsyncTest, WithTimeoutGivesTheResultOrTimeoutError) {
  struct Case {
    int taskMs;
    int limitMs;
    bool timesOut;
  };
  for (const Case c : {Case{10, 50, false}, Case{50, 10, true}}) {
    const auto start = sched.elapsedMs();
    auto t = withTimeout(answerAfter(Millis(c.taskMs), 9), Millis(c.limitMs));
    if (c.timesOut) {
      EXPECT_THROW(drive(sched, t), TimeoutError);
      EXPECT_EQ(sched.elapsedMs() - start, c.limitMs);
    } else {
      EXPECT_EQ(drive(sched, t), 9);
    }
    sched.advance(Millis(100));  // the abandoned task ends quietly
  }
  // A late failure after the time-out has nobody to go to and is not reported.
  auto late = withTimeout(failAfter(Millis(50)), Millis(10));
  EXPECT_THROW(drive(sched, late), TimeoutError);
  sched.advance(Millis(100));
}

namespace {
// Waits `d` unless `token` is cancelled first; counts how it ended.
struct Inner {
  int finished = 0, cancelled = 0;
  Task<int> run(Millis d, CancellationToken token) {
    try {
      co_await delay(d, token);
    } catch (const CancelledError&) {
      ++cancelled;
      throw;
    }
    ++finished;
    co_return 7;
  }
};
}  // namespace

TEST_F(AsyncTest, WithTimeoutCancelsTheInnerTaskWhenItGivesUp) {
  struct Case {
    int taskMs;
    bool timesOut;
  };
  for (const Case c : {Case{10, false}, Case{50, true}}) {
    Inner inner;
    CancellationToken seen;
    auto start = [&](CancellationToken token) {
      seen = token;
      return inner.run(Millis(c.taskMs), token);
    };
    auto t = withTimeout(start, Millis(20));
    if (c.timesOut) {
      EXPECT_THROW(drive(sched, t), TimeoutError);
      // Cancelled at the moment of giving up: the inner frame ended then, not 30 ms later.
      EXPECT_TRUE(seen.isCancelled());
      EXPECT_EQ(inner.cancelled, 1);
    } else {
      EXPECT_EQ(drive(sched, t), 7);
      EXPECT_FALSE(seen.isCancelled());
    }
    sched.advance(Millis(100));
    EXPECT_EQ(inner.finished + inner.cancelled, 1);
    EXPECT_EQ(inner.finished, c.timesOut ? 0 : 1);
  }

  // A factory without a parameter runs inside the token's scope: what it starts reads it from there.
  Inner inner;
  EXPECT_FALSE(CancellationScope::current().canBeCancelled());
  auto ambient = [&] { return inner.run(Millis(50), CancellationScope::current()); };
  EXPECT_THROW(drive(sched, withTimeout(ambient, Millis(20))), TimeoutError);
  EXPECT_EQ(inner.cancelled, 1);
  EXPECT_FALSE(CancellationScope::current().canBeCancelled()) << "the scope ended with the start";
}

TEST_F(AsyncTest, AnyOfIsCancelledByEitherParentAndOutlivesNeither) {
  for (int which = 0; which < 2; ++which) {
    CancellationSource a, b;
    CancellationToken both = anyOf(a.token(), b.token());
    int heard = 0;
    auto reg = both.onCancel([&] { ++heard; });
    EXPECT_FALSE(both.isCancelled());
    (which == 0 ? a : b).cancel();
    EXPECT_TRUE(both.isCancelled());
    (which == 0 ? b : a).cancel();
    EXPECT_EQ(heard, 1);
  }
  CancellationSource only;
  EXPECT_TRUE(anyOf(CancellationToken(), only.token()).canBeCancelled());
  EXPECT_FALSE(anyOf(CancellationToken(), CancellationToken()).canBeCancelled());
  // A linked token nobody holds any more leaves nothing behind on its parents.
  CancellationSource parent;
  { (void)anyOf(parent.token(), only.token()); }
  parent.cancel();
  // Linked again (a request's token inside two time-outs), the middle token held by nobody but the last one: the
  // first parent's cancellation still reaches the end of the chain.
  CancellationSource request, outer, inner;
  CancellationToken last = anyOf(anyOf(request.token(), outer.token()), inner.token());
  request.cancel();
  EXPECT_TRUE(last.isCancelled());
}

TEST_F(AsyncTest, YieldOnceWaitsForOneTurn) {
  bool after = false;
  auto body = [&]() -> Task<void> {
    co_await yieldOnce();
    after = true;
  };
  auto t = body();
  EXPECT_FALSE(after);
  sched.runUntilIdle();
  EXPECT_TRUE(after);
  EXPECT_EQ(sched.elapsedMs(), 0);
}
