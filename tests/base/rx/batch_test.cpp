// Batches and actions: reactions wait for the outermost batch, run once each, in creation
// order; an exception still publishes; computed values are consistent inside.
#include "base/rx/batch.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "base/rx/computed.h"
#include "base/rx/observable.h"
#include "base/rx/reaction.h"

using namespace base::rx;

namespace {

TEST(Batch, EachReactionRunsOnceAfterTheOutermostBatch) {
  Observable<int> a(0);
  Observable<int> b(0);
  std::vector<int> sums;
  // autorun runs at once, which records the first 0.
  auto d = autorun([&] { sums.push_back(a.get() + b.get()); });
  {
    Batch outer;
    a.set(1);
    {
      Batch inner;
      b.set(2);
      a.set(3);
    }
    EXPECT_EQ(sums, (std::vector<int>{0}));  // inner end is not the outermost
    b.set(4);
  }
  // Only the final state is seen, 3 + 4 = 7; the sums 1, 3 and 5 that existed inside the batch
  // never show.
  EXPECT_EQ(sums, (std::vector<int>{0, 7}));
}

TEST(Batch, ReactionsRunInCreationOrder) {
  Observable<int> a(0);
  Observable<int> b(0);
  Observable<int> c(0);
  std::vector<std::string> order;
  auto r1 = reaction([&] { return a.get(); }, [&](int) { order.push_back("r1"); });
  auto r2 = reaction([&] { return b.get(); }, [&](int) { order.push_back("r2"); });
  // r3 reads both c and a. The action writes c first and both in the end, yet r3 still runs last
  // and only once.
  auto r3 = reaction([&] { return c.get() + a.get(); }, [&](int) { order.push_back("r3"); });
  runInAction([&] {
    c.set(1);
    b.set(1);
    a.set(1);
  });
  EXPECT_EQ(order, (std::vector<std::string>{"r1", "r2", "r3"}));
}

TEST(Batch, AnExceptionStillPublishesAndIsRethrown) {
  Observable<int> a(0);
  std::vector<int> seen;
  auto d = reaction([&] { return a.get(); }, [&](int v) { seen.push_back(v); });
  // Writes made before the throw are kept, not rolled back. The reaction runs once with the last
  // value, 2, and the exception still reaches the caller.
  EXPECT_THROW(action("failing",
                      [&] {
                        a.set(1);
                        a.set(2);
                        throw std::runtime_error("midway");
                      }),
               std::runtime_error);
  EXPECT_EQ(seen, (std::vector<int>{2}));
  EXPECT_THROW(
      {
        Batch b;
        a.set(3);
        throw std::runtime_error("again");
      },
      std::runtime_error);
  EXPECT_EQ(seen, (std::vector<int>{2, 3}));
  a.set(4);  // nothing is left half-open
  EXPECT_EQ(seen, (std::vector<int>{2, 3, 4}));
}

TEST(Batch, ComputedValuesAreConsistentInside) {
  Observable<int> price(10);
  Observable<int> quantity(1);
  Computed<int> total([&] { return price.get() * quantity.get(); });
  std::vector<int> seen;
  auto d = reaction([&] { return total.get(); }, [&](int v) { seen.push_back(v); });
  runInAction("reprice", [&] {
    price.set(20);
    // A read inside the batch computes from the writes made so far: 20 * 1, then 20 * 3 = 60. The
    // reaction waits for the end and sees only 60.
    EXPECT_EQ(total.get(), 20);
    quantity.set(3);
    EXPECT_EQ(total.get(), 60);
  });
  EXPECT_EQ(seen, (std::vector<int>{60}));
}

TEST(Batch, ReactionCreatedInsideRunsAtItsEnd) {
  Observable<int> a(0);
  std::vector<int> seen;
  // Declared outside the block so that the reaction is still alive when the batch ends. Its first
  // run happens only then, so it sees 5 and never 0.
  Disposer d;
  {
    Batch b;
    d = autorun([&] { seen.push_back(a.get()); });
    EXPECT_TRUE(seen.empty());
    a.set(5);
  }
  EXPECT_EQ(seen, (std::vector<int>{5}));
}

// An effect behaves like a batch of its own: both writes to mirror finish and "copied" is logged
// before the watcher runs, once, with 1 * 10 = 10.
TEST(Batch, AnEffectsWritesRunTheirReactionsAfterIt) {
  Observable<int> source(0);
  Observable<int> mirror(0);
  std::vector<std::string> log;
  auto copy = reaction([&] { return source.get(); },
                       [&](int v) {
                         mirror.set(v);
                         mirror.set(v * 10);
                         log.push_back("copied");
                       });
  auto watch = reaction([&] { return mirror.get(); }, [&](int v) { log.push_back("mirror " + std::to_string(v)); });
  source.set(1);
  EXPECT_EQ(log, (std::vector<std::string>{"copied", "mirror 10"}));
}

TEST(Action, ReturnsItsResultAndMakeActionWraps) {
  Observable<int> a(0);
  int runs = 0;
  auto d = autorun([&] {
    // The value is dropped; the read only makes the autorun depend on a.
    a.get();
    ++runs;
  });
  EXPECT_EQ(action("compute", [&] { return 41 + 1; }), 42);
  auto setBoth = makeAction("setBoth", [&](int v) {
    a.set(v);
    a.set(v + 1);
    return v;
  });
  // One call is one batch: a goes to 5 and then 6, but the autorun adds a single run to its first,
  // making 2.
  EXPECT_EQ(setBoth(5), 5);
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(a.peek(), 6);
}

}  // namespace
