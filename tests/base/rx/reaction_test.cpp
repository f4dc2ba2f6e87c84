// Reactions, autorun and when: when effects run, delays, equality, errors, disposal, untracked.
#include "base/rx/reaction.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/async/errors.h"
#include "base/async/manual_scheduler.h"
#include "base/rx/batch.h"
#include "base/rx/computed.h"
#include "base/rx/observable.h"

using namespace base::rx;
using base::async::ManualScheduler;
using base::async::Millis;
using base::async::ScopedScheduler;

namespace {

TEST(Reaction, DoesNotFireAtSetUpButTracksTheExpression) {
  Observable<int> a(1);
  int exprRuns = 0;
  std::vector<int> seen;
  // The expression has to run once at set-up, both to link `a` and to give a value that later
  // results are compared with; the effect waits for a difference.
  auto d = reaction(
      [&] {
        ++exprRuns;
        return a.get();
      },
      [&](int v) { seen.push_back(v); });
  EXPECT_EQ(exprRuns, 1);
  EXPECT_TRUE(seen.empty());
  a.set(2);
  EXPECT_EQ(seen, (std::vector<int>{2}));
}

TEST(Reaction, FireImmediatelyRunsTheEffectAtSetUp) {
  Observable<int> a(1);
  std::vector<int> seen;
  auto d = reaction([&] { return a.get(); }, [&](int v) { seen.push_back(v); }, {.fireImmediately = true});
  EXPECT_EQ(seen, (std::vector<int>{1}));
  a.set(2);
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));
}

TEST(Reaction, EffectSeesThePreviousValue) {
  Observable<std::string> a(std::string("x"));
  std::vector<std::string> seen;
  auto d = reaction([&] { return a.get(); },
                    [&](const std::string& v, const std::optional<std::string>& previous) {
                      // `previous` is empty on the first firing because there is no earlier value,
                      // hence "none>x"; the next firing gets the value of the one before.
                      seen.push_back(previous.value_or("none") + ">" + v);
                    },
                    {.fireImmediately = true});
  a.set("y");
  EXPECT_EQ(seen, (std::vector<std::string>{"none>x", "x>y"}));
}

TEST(Reaction, AnEqualValueOfTheExpressionDoesNotFire) {
  Observable<int> a(1);
  int fired = 0;
  // The comparison is on the result of the expression, not on the cell: 1, 2 and 3 all give true,
  // and only -1 turns it to false.
  auto d = reaction([&] { return a.get() > 0; }, [&](bool) { ++fired; });
  a.set(2);
  a.set(3);
  EXPECT_EQ(fired, 0);
  a.set(-1);
  EXPECT_EQ(fired, 1);
}

TEST(Reaction, NeverEqualFiresOnEveryChangeOfADependency) {
  // Both settings are needed. Notify::Always lets the second, equal set(2) reach the reaction, and
  // neverEqual makes the unchanged result `true` fire the effect each time.
  Observable<int> a(1, "a", Notify::Always);
  int fired = 0;
  auto d = reaction([&] { return a.get() > 0; }, [&](bool) { ++fired; }, {.equals = neverEqual});
  a.set(2);
  a.set(2);
  EXPECT_EQ(fired, 2);
}

TEST(Reaction, CustomEquals) {
  Observable<double> a(1.0);
  std::vector<double> seen;
  // Values less than 1 apart count as equal. 1.5 is 0.5 from the starting 1.0 and is dropped; 3.0
  // is at least 1 away from both 1.0 and 1.5, so it fires whichever of them it is compared with.
  auto d = reaction(
      [&] { return a.get(); }, [&](double v) { seen.push_back(v); },
      ReactionOptions<double>{.equals = [](const double& x, const double& y) { return x - y < 1 && y - x < 1; }});
  a.set(1.5);
  a.set(3.0);
  EXPECT_EQ(seen, (std::vector<double>{3.0}));
}

TEST(ReactionDelay, ChangesWithinTheWindowCoalesceAndTheEffectSeesTheLatest) {
  ManualScheduler s;
  ScopedScheduler scoped(s);
  Observable<int> a(0);
  std::vector<int> seen;
  // The window opens at the first change and later ones do not extend it. Writes come at 0, 100
  // and 200 ms, nothing has fired at 299, and at 300 the effect runs once with 3. A window
  // restarted by each write would not end until 500.
  auto d = reaction([&] { return a.get(); }, [&](int v) { seen.push_back(v); }, {.delay = Millis(300)});
  a.set(1);
  s.advance(Millis(100));
  a.set(2);
  s.advance(Millis(100));
  a.set(3);
  EXPECT_TRUE(seen.empty());
  s.advance(Millis(99));
  EXPECT_TRUE(seen.empty());
  s.advance(Millis(1));  // 300 ms after the first change
  EXPECT_EQ(seen, (std::vector<int>{3}));
  // Once a window has closed, the next change opens a new one of full length.
  a.set(4);
  s.advance(Millis(300));
  EXPECT_EQ(seen, (std::vector<int>{3, 4}));
}

TEST(ReactionDelay, ABackAndForthWithinTheWindowDoesNotFire) {
  ManualScheduler s;
  Observable<int> a(0);
  int fired = 0;
  // The scheduler is passed in the options here, so no ScopedScheduler is needed. When the window
  // ends the expression gives 0 again, equal to the value from set-up, and the effect is skipped.
  auto d = reaction([&] { return a.get(); }, [&](int) { ++fired; }, {.delay = Millis(50), .scheduler = &s});
  a.set(1);
  a.set(0);
  s.advance(Millis(100));
  EXPECT_EQ(fired, 0);
}

TEST(ReactionDelay, DisposingCancelsThePendingRun) {
  ManualScheduler s;
  ScopedScheduler scoped(s);
  Observable<int> a(0);
  int fired = 0;
  auto d = reaction([&] { return a.get(); }, [&](int) { ++fired; }, {.delay = Millis(50)});
  a.set(1);
  // The single pending entry is the delayed run. Disposal must take it out of the scheduler, not
  // just leave it to wake up and do nothing.
  EXPECT_EQ(s.pendingCount(), 1u);
  d.dispose();
  EXPECT_EQ(s.pendingCount(), 0u);
  s.advance(Millis(100));
  EXPECT_EQ(fired, 0);
}

TEST(ReactionDelay, LaterReadsTheChangesOfATurnOnceOnTheNext) {
  ManualScheduler s;
  Observable<int> a(0);
  int reads = 0;
  std::vector<int> seen;
  auto d = reaction(
      [&] {
        ++reads;
        return a.get();
      },
      [&](int v) { seen.push_back(v); }, {.fireImmediately = true, .scheduler = &s, .later = true});
  EXPECT_EQ(seen, (std::vector<int>{0}));  // the first run at once
  a.set(1);
  a.set(2);
  EXPECT_EQ(reads, 1);  // nothing read in the changing turn
  s.runUntilIdle();
  EXPECT_EQ(reads, 2);
  EXPECT_EQ(seen, (std::vector<int>{0, 2}));
}

TEST(Autorun, RunsAtOnceAndOnEveryChange) {
  Observable<int> a(1);
  std::vector<int> seen;
  auto d = autorun([&] { seen.push_back(a.get()); }, {.name = "log"});
  EXPECT_EQ(d.name(), "log");
  a.set(2);
  // An equal write does not notify by default, so 2 is logged once.
  a.set(2);
  a.set(3);
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

TEST(When, RunsOnceWhenThePredicateBecomesTrueThenDisposesItself) {
  Observable<int> a(0);
  int fired = 0;
  // At 0 and 1 the predicate is false and the reaction stays linked. At 2 it fires, disposes
  // itself and lets go of `a`, so falling to 0 and rising to 5 cannot fire it again.
  auto d = when([&] { return a.get() >= 2; }, [&] { ++fired; }, "reaches two");
  a.set(1);
  EXPECT_EQ(fired, 0);
  EXPECT_TRUE(d.active());
  a.set(2);
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(d.active());
  EXPECT_FALSE(a.observed());
  a.set(3);
  a.set(0);
  a.set(5);
  EXPECT_EQ(fired, 1);
}

TEST(When, RunsAtOnceWhenAlreadyTrue) {
  Observable<bool> ready(true);
  int fired = 0;
  // The effect runs inside when() itself, so the Disposer it returns is already inactive.
  auto d = when([&] { return ready.get(); }, [&] { ++fired; });
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(d.active());
}

TEST(When, ReleasedItStillRunsAndThenGoesAway) {
  Observable<bool> ready(false);
  int fired = 0;
  // Without release() the temporary Disposer would be destroyed at the end of this statement and
  // take the reaction with it. Released, the reaction stays linked until it has fired, then
  // unlinks itself.
  when([&] { return ready.get(); }, [&] { ++fired; }).release();
  EXPECT_TRUE(ready.observed());
  ready.set(true);
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(ready.observed());
}

TEST(ReactionErrors, AThrowingEffectIsReportedAndTheOthersGoOn) {
  std::vector<std::string> errors;
  // Collects the errors for the length of the test, as text, so that their order can be compared.
  base::async::ScopedUnhandledErrorSink sink(
      [&](std::exception_ptr e) { errors.push_back(base::async::describeError(e)); });
  Observable<int> a(0);
  std::vector<std::string> ran;
  auto first = reaction([&] { return a.get(); }, [&](int) { ran.push_back("first"); });
  auto broken = reaction([&] { return a.get(); },
                         [&](int) {
                           ran.push_back("broken");
                           throw std::runtime_error("effect failed");
                         });
  // Does not throw at set-up, when `a` is 0. At 1 it throws after the read, so the dependency is
  // already recorded when the run fails.
  auto throwingExpr = autorun([&] {
    if (a.get() == 1) throw std::runtime_error("expression failed");
  });
  auto last = reaction([&] { return a.get(); }, [&](int) { ran.push_back("last"); });
  a.set(1);
  // The reactions run in the order they were created, and the throw in "broken" does not keep
  // "last" from its turn.
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "broken", "last"}));
  EXPECT_EQ(errors, (std::vector<std::string>{"effect failed", "expression failed"}));
  // Both stay alive and keep their dependencies.
  a.set(2);
  // The second write runs all three effects again, making 6 entries. Only "broken" throws this
  // time, as the expression fails just at 1, so the errors go from 2 to 3.
  EXPECT_EQ(ran.size(), 6u);
  EXPECT_EQ(errors.size(), 3u);
}

TEST(ReactionErrors, ACycleOfReactionsIsStoppedAndReported) {
  std::vector<std::string> errors;
  base::async::ScopedUnhandledErrorSink sink(
      [&](std::exception_ptr e) { errors.push_back(base::async::describeError(e)); });
  Observable<int> a(0);
  // Each run writes the cell it has read. Once linked, a run makes itself due again without end,
  // so set(100) must end in one reported error instead of a hang.
  auto d = autorun([&] { a.set(a.get() + 1); });
  EXPECT_TRUE(errors.empty());  // the first run writes before it depends on `a`
  a.set(100);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("did not settle"), std::string::npos);
}

TEST(Disposer, StopsTheReaction) {
  Observable<int> a(0);
  int runs = 0;
  auto d = autorun([&] {
    a.get();
    ++runs;
  });
  EXPECT_TRUE(d.active());
  d.dispose();
  EXPECT_FALSE(d.active());
  EXPECT_FALSE(a.observed());
  a.set(1);
  EXPECT_EQ(runs, 1);
  d.dispose();  // idempotent
}

TEST(Disposer, DestructionAndMoveAssignmentDispose) {
  Observable<int> a(0);
  int runs = 0;
  {
    auto d = autorun([&] {
      a.get();
      ++runs;
    });
  }
  a.set(1);
  EXPECT_EQ(runs, 1);

  Disposer held = autorun([&] {
    a.get();
    ++runs;
  });
  EXPECT_EQ(runs, 2);
  // Assigning an empty Disposer must dispose what `held` had, or the old reaction would go on with
  // nothing left to stop it.
  held = Disposer();  // the old one is disposed
  a.set(2);
  EXPECT_EQ(runs, 2);
}

TEST(Disposer, AReactionCanDisposeItselfInItsEffect) {
  Observable<int> a(0);
  // Declared before the reaction so that the effect can refer to it. The effect disposes the
  // reaction while that same effect is still running, and the reaction must survive until it
  // returns.
  Disposer d;
  int fired = 0;
  d = reaction([&] { return a.get(); },
               [&](int) {
                 ++fired;
                 d.dispose();
               });
  a.set(1);
  a.set(2);
  EXPECT_EQ(fired, 1);
}

TEST(Disposer, AnEffectCanDisposeAReactionThatIsStillQueued) {
  Observable<int> a(0);
  int secondRuns = 0;
  Disposer second;
  // One write queues both reactions, and the first, created earlier, runs first. Its effect
  // disposes the second while that is waiting its turn, so the second must be skipped even though
  // it was already due.
  auto first = reaction([&] { return a.get(); }, [&](int) { second = Disposer(); });
  second = reaction([&] { return a.get(); }, [&](int) { ++secondRuns; });
  a.set(1);
  EXPECT_EQ(secondRuns, 0);
}

TEST(Disposer, ReleaseKeepsAReactionRunning) {
  // Shared and captured by value because a released reaction has no Disposer to end it and may
  // outlive the locals of this test.
  auto a = std::make_shared<Observable<int>>(0);
  auto runs = std::make_shared<int>(0);
  autorun([a, runs] {
    a->get();
    ++*runs;
  }).release();
  a->set(1);
  EXPECT_EQ(*runs, 2);
}

TEST(Untracked, ReadsInsideCreateNoDependency) {
  Observable<int> tracked(1);
  Observable<int> ignored(10);
  std::vector<int> seen;
  // An untracked read still returns the current value: 1 + 10 gives 11, the write of 20 causes no
  // run, and the next tracked change gives 2 + 20 = 22.
  auto d = autorun([&] { seen.push_back(tracked.get() + untracked([&] { return ignored.get(); })); });
  ignored.set(20);
  EXPECT_EQ(seen, (std::vector<int>{11}));
  EXPECT_FALSE(ignored.observed());
  tracked.set(2);
  EXPECT_EQ(seen, (std::vector<int>{11, 22}));
}

TEST(Untracked, ActionsCalledFromAReactionAreUntracked) {
  Observable<int> counter(0);
  Observable<int> trigger(0);
  int runs = 0;
  auto d = autorun([&] {
    trigger.get();
    ++runs;
    // The body reads and writes `counter`. Were that read tracked, the autorun would depend on a
    // cell it changes itself and rerun on its own write. As it is, set-up brings the counter to 1
    // and the trigger to 2.
    action("bump", [&] { counter.set(counter.get() + 1); });
  });
  EXPECT_FALSE(counter.observed());
  trigger.set(1);
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(counter.peek(), 2);
}

}  // namespace
