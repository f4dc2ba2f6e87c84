// Computed values: caching while observed, recomputation when not, dependency re-collection,
// equal results, errors.
#include "base/rx/computed.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/rx/batch.h"
#include "base/rx/observable.h"
#include "base/rx/reaction.h"

using namespace base::rx;

namespace {

TEST(ComputedCaching, NothingRunsAtConstruction) {
  int runs = 0;
  Computed<int> c([&] { return ++runs; });
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(c.get(), 1);
}

TEST(ComputedCaching, CachedWhileObservedAndRecomputedOnlyAfterAChange) {
  Observable<int> a(1);
  int runs = 0;
  Computed<int> doubled(
      [&] {
        ++runs;
        return a.get() * 2;
      },
      "doubled");
  auto d = autorun([&] { doubled.get(); });
  EXPECT_TRUE(doubled.observed());
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(doubled.get(), 2);
  EXPECT_EQ(doubled.get(), 2);
  EXPECT_EQ(runs, 1);  // reads served from the cache
  a.set(5);
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(doubled.get(), 10);
  EXPECT_EQ(runs, 2);
}

TEST(ComputedCaching, UnobservedEachReadRecomputes) {
  Observable<int> a(1);
  int runs = 0;
  Computed<int> c([&] {
    ++runs;
    return a.get() + 1;
  });
  EXPECT_EQ(c.get(), 2);
  EXPECT_EQ(c.get(), 2);
  EXPECT_EQ(runs, 2);
  EXPECT_FALSE(c.observed());
  EXPECT_FALSE(a.observed());  // an unobserved computed keeps no dependencies
}

// Two models whose computed values point at each other are freed once nothing observes them.
TEST(ComputedCaching, UnobservedKeepsNoValueAlive) {
  auto shared = std::make_shared<int>(7);
  Computed<std::shared_ptr<int>> c([&] { return shared; });
  EXPECT_EQ(*c.get(), 7);
  EXPECT_EQ(shared.use_count(), 1);
  {
    auto stop = reaction([&] { return c.get(); }, [](const std::shared_ptr<int>&) {});
    EXPECT_GT(shared.use_count(), 1);  // observed, it caches (and the reaction keeps its last value)
  }
  EXPECT_EQ(shared.use_count(), 1);
}

TEST(ComputedCaching, UnobservedIsCachedWithinOneBatchAndSeesItsWrites) {
  Observable<int> a(1);
  int runs = 0;
  Computed<int> c([&] {
    ++runs;
    return a.get() * 10;
  });
  {
    Batch b;
    EXPECT_EQ(c.get(), 10);
    EXPECT_EQ(c.get(), 10);
    EXPECT_EQ(runs, 1);
    a.set(2);
    EXPECT_EQ(c.get(), 20);
    EXPECT_EQ(runs, 2);
  }
  EXPECT_FALSE(a.observed());  // suspended again after the batch
  EXPECT_EQ(c.get(), 20);
  EXPECT_EQ(runs, 3);
}

TEST(ComputedCaching, StopsCachingWhenTheLastObserverGoes) {
  Observable<int> a(1);
  int runs = 0;
  Computed<int> c([&] {
    ++runs;
    return a.get();
  });
  {
    auto d = autorun([&] { c.get(); });
    EXPECT_EQ(runs, 1);
  }
  EXPECT_FALSE(c.observed());
  EXPECT_FALSE(a.observed());
  c.get();
  c.get();
  EXPECT_EQ(runs, 3);
}

TEST(ComputedCaching, ObservedThroughAnotherObservedComputed) {
  Observable<int> a(1);
  int innerRuns = 0;
  Computed<int> inner([&] {
    ++innerRuns;
    return a.get() + 1;
  });
  Computed<int> outer([&] { return inner.get() * 2; });
  auto d = autorun([&] { outer.get(); });
  EXPECT_TRUE(inner.observed());
  inner.get();
  outer.get();
  EXPECT_EQ(innerRuns, 1);
}

TEST(ComputedDependencies, AreRecollectedOnEveryRun) {
  Observable<bool> useLeft(true);
  Observable<int> left(1, "left");
  Observable<int> right(100, "right");
  int runs = 0;
  Computed<int> pick([&] {
    ++runs;
    return useLeft.get() ? left.get() : right.get();
  });
  std::vector<int> seen;
  auto d = autorun([&] { seen.push_back(pick.get()); });
  EXPECT_TRUE(left.observed());
  EXPECT_FALSE(right.observed());

  right.set(101);  // not a dependency yet
  EXPECT_EQ(runs, 1);

  useLeft.set(false);  // branch switches
  EXPECT_FALSE(left.observed());
  EXPECT_TRUE(right.observed());
  left.set(2);  // no longer a dependency
  EXPECT_EQ(runs, 2);
  right.set(102);
  EXPECT_EQ(seen, (std::vector<int>{1, 101, 102}));
  EXPECT_EQ(pick.dependencyCount(), 2u);
}

// A computed run nested in another's keeps its reads apart from the outer run's, before and after it, also
// when its dependencies switch while the outer one's stay.
TEST(ComputedDependencies, NestedRunsCollectTheirOwnReads) {
  Observable<bool> useLeft(true);
  Observable<int> left(1), right(100), before(0), after(0);
  Computed<int> pick([&] { return useLeft.get() ? left.get() : right.get(); });
  Computed<int> outer([&] { return before.get() + pick.get() + after.get(); });
  std::vector<int> seen;
  auto d = autorun([&] { seen.push_back(outer.get()); });
  EXPECT_EQ(outer.dependencyCount(), 3u);
  EXPECT_EQ(pick.dependencyCount(), 2u);

  useLeft.set(false);  // the inner run's dependencies change, the outer's do not
  EXPECT_FALSE(left.observed());
  EXPECT_TRUE(right.observed());
  EXPECT_EQ(outer.dependencyCount(), 3u);
  before.set(10);
  after.set(1000);
  right.set(200);
  left.set(2);  // no longer read
  EXPECT_EQ(seen, (std::vector<int>{1, 100, 110, 1110, 1210}));
}

TEST(ComputedEquality, AnEqualResultDoesNotNotifyDependents) {
  Observable<int> a(2);
  Computed<bool> even([&] { return a.get() % 2 == 0; });
  int runs = 0;
  auto d = autorun([&] {
    even.get();
    ++runs;
  });
  a.set(4);
  a.set(6);
  EXPECT_EQ(runs, 1);
  a.set(7);
  EXPECT_EQ(runs, 2);
}

TEST(ComputedEquality, CustomEqualsDecidesWhatCountsAsAChange) {
  Observable<int> a(10);
  // Equal when in the same decade.
  Computed<int> c([&] { return a.get(); }, "decade", [](const int& x, const int& y) { return x / 10 == y / 10; });
  std::vector<int> seen;
  auto d = reaction([&] { return c.get(); }, [&](int v) { seen.push_back(v); });
  a.set(15);
  a.set(19);
  EXPECT_EQ(c.get(), 10);  // the old value is kept when "equal"
  a.set(20);
  EXPECT_EQ(seen, (std::vector<int>{20}));
}

TEST(ComputedErrors, ReachTheReaderOnEveryReadUntilADependencyChanges) {
  Observable<int> a(0);
  int runs = 0;
  Computed<int> inverse([&] {
    ++runs;
    if (a.get() == 0) throw std::domain_error("division by zero");
    return 100 / a.get();
  });
  // Unobserved.
  EXPECT_THROW(inverse.get(), std::domain_error);
  // Observed: the error is cached and rethrown.
  int seenErrors = 0;
  auto d = autorun([&] {
    try {
      inverse.get();
    } catch (const std::domain_error&) {
      ++seenErrors;
    }
  });
  const int before = runs;
  EXPECT_THROW(inverse.get(), std::domain_error);
  EXPECT_THROW(inverse.get(), std::domain_error);
  EXPECT_EQ(runs, before);
  EXPECT_EQ(seenErrors, 1);
  a.set(4);
  EXPECT_EQ(inverse.get(), 25);
  a.set(0);
  EXPECT_THROW(inverse.get(), std::domain_error);
  EXPECT_EQ(seenErrors, 2);
}

TEST(ComputedErrors, ReadingItselfIsACycleError) {
  Computed<int>* self = nullptr;
  Computed<int> c([&] { return self->get() + 1; }, "selfish");
  self = &c;
  EXPECT_THROW(c.get(), std::logic_error);
}

TEST(Computed, DeducesItsTypeAndCarriesItsName) {
  Observable<int> a(2);
  Computed label([&] { return std::to_string(a.get()); }, "label");
  static_assert(std::is_same_v<decltype(label), Computed<std::string>>);
  EXPECT_EQ(label.get(), "2");
  EXPECT_EQ(label.name(), "label");
}

}  // namespace
