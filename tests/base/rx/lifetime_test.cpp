// Destroying parts of the graph while others still use them: what remains keeps working.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/rx/batch.h"
#include "base/rx/computed.h"
#include "base/rx/observable.h"
#include "base/rx/observable_list.h"
#include "base/rx/observable_map.h"
#include "base/rx/reaction.h"

using namespace base::rx;

namespace {

TEST(Lifetime, DestroyingAnObservedCellOrComputedLeavesTheReactionOnTheRest) {
  Observable<int> kept(1);
  auto doomedCell = std::make_unique<Observable<int>>(2);
  auto doomedComputed = std::make_unique<Computed<int>>([&] { return kept.get() * 10; });
  int runs = 0;
  auto d = autorun([&] {
    kept.get();
    if (doomedCell) doomedCell->get();
    if (doomedComputed) doomedComputed->get();
    ++runs;
  });
  doomedCell.reset();
  doomedComputed.reset();
  kept.set(2);
  EXPECT_EQ(runs, 2);
  kept.set(3);
  EXPECT_EQ(runs, 3);
}

TEST(Lifetime, DestroyingACellInsideTheBatchThatSuspendsItsReader) {
  auto cell = std::make_unique<Observable<int>>(1);
  auto c = std::make_unique<Computed<int>>([&] { return cell->get(); });
  {
    Batch b;
    EXPECT_EQ(c->get(), 1);  // cached for the batch: the cell is queued for unobservation at its end
    c.reset();
    cell.reset();
  }
  SUCCEED();
}

// Computed values read in a batch wait for its end to let their cells go; some destroyed before then, in any
// order, leave the others to let go of theirs.
TEST(Lifetime, ComputedValuesDestroyedInTheBatchThatCachesThemLeaveTheOthersToLetGo) {
  std::vector<std::unique_ptr<Observable<int>>> cells;
  std::vector<std::unique_ptr<Computed<int>>> computed;
  for (int i = 0; i < 5; ++i) {
    cells.push_back(std::make_unique<Observable<int>>(i));
    computed.push_back(std::make_unique<Computed<int>>([c = cells.back().get()] { return c->get(); }));
  }
  {
    Batch b;
    for (auto& c : computed) c->get();
    for (auto& c : cells) EXPECT_TRUE(c->observed());
    computed[3].reset();
    computed[1].reset();
  }
  for (auto& c : cells) EXPECT_FALSE(c->observed());
}

TEST(Lifetime, CellsCreatedAndDestroyedWhileTracking) {
  Observable<int> a(1);
  int runs = 0;
  auto d = autorun([&] {
    a.get();
    Observable<int> temporary(5);
    temporary.get();  // recorded, then gone before the run ends
    ObservableMap<int, int> scratch;
    scratch.get(1);
    ++runs;
  });
  a.set(2);
  EXPECT_EQ(runs, 2);
}

// The run has recorded the cell; gone in an untracked stretch of the same run, it must not be linked at its end.
TEST(Lifetime, ACellRecordedThenDestroyedInAnUntrackedStretchOfTheRun) {
  Observable<int> a(1);
  Computed<int> inner([&] {
    auto temporary = std::make_unique<Observable<int>>(5);
    const int v = temporary->get() + a.get();
    untracked([&] { temporary.reset(); });
    return v;
  });
  int runs = 0;
  auto d = autorun([&] {
    inner.get();
    auto temporary = std::make_unique<Observable<int>>(7);
    temporary->get();
    untracked([&] { temporary.reset(); });
    ++runs;
  });
  EXPECT_EQ(inner.dependencyCount(), 1u);
  a.set(2);
  EXPECT_EQ(runs, 2);
}

TEST(Lifetime, AReactionOwnedByWhatItObservesCanBeDestroyedFromItsEffect) {
  struct Screen {
    Observable<int> state{0};
    Disposer watch;
  };
  auto screen = std::make_unique<Screen>();
  int fired = 0;
  screen->watch = reaction([&] { return screen->state.get(); },
                           [&](int) {
                             ++fired;
                             screen.reset();  // the owner goes away from inside the effect
                           });
  screen->state.set(1);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(screen, nullptr);
}

TEST(Lifetime, ManyReadersOnOneCellComeAndGo) {
  Observable<int> hub(0);
  std::vector<Disposer> readers;
  int runs = 0;
  for (int i = 0; i < 200; ++i) {
    readers.push_back(autorun([&] {
      hub.get();
      ++runs;
    }));
  }
  // Drop every other reader (exercises the two-way link indices).
  for (std::size_t i = 0; i < readers.size(); i += 2) readers[i].dispose();
  runs = 0;
  hub.set(1);
  EXPECT_EQ(runs, 100);
  readers.clear();
  EXPECT_FALSE(hub.observed());
}

TEST(Lifetime, AListOfCellsRebuiltByAReaction) {
  ObservableList<std::shared_ptr<Observable<int>>> rows;
  int total = 0;
  auto d = autorun([&] {
    total = 0;
    for (const auto& r : rows) total += r->get();
  });
  for (int i = 1; i <= 3; ++i) rows.push_back(std::make_shared<Observable<int>>(i));
  EXPECT_EQ(total, 6);
  rows.peek()[0]->set(10);
  EXPECT_EQ(total, 15);
  rows.removeAt(0);
  EXPECT_EQ(total, 5);
  rows.clear();
  EXPECT_EQ(total, 0);
}

}  // namespace
