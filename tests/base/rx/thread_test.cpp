// The tracking context and the batch depth belong to the loop thread: a worker that builds
// and reads plain cells meanwhile adds no dependency and opens no batch there.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "base/rx/batch.h"
#include "base/rx/computed.h"
#include "base/rx/observable.h"
#include "base/rx/observable_map.h"
#include "base/rx/reaction.h"

using namespace base::rx;

namespace {

TEST(Threads, AWorkerReadingCellsDuringTrackingAddsNoDependency) {
  Observable<int> tracked(1);
  Observable<int> readByWorker(10);
  int runs = 0;
  auto d = autorun([&] {
    tracked.get();
    ++runs;
    std::thread worker([&] {
      // Plain data on the worker: reads, writes, computed values, maps, even its own batch.
      Observable<int> local(0);
      Computed<int> sum([&] { return readByWorker.peek() + local.get(); });
      ObservableMap<int, int> decoded;
      Batch b;
      readByWorker.get();
      local.set(5);
      decoded.set(1, sum.get());
      EXPECT_EQ(*decoded.get(1), readByWorker.peek() + 5);
    });
    worker.join();
  });
  EXPECT_FALSE(readByWorker.observed());
  readByWorker.set(11);
  EXPECT_EQ(runs, 1);
  tracked.set(2);  // the loop's batch depth is untouched: this runs at once
  EXPECT_EQ(runs, 2);
}

TEST(Threads, AWorkerBatchDoesNotHoldBackTheLoopsReactions) {
  Observable<int> a(0);
  std::vector<int> seen;
  auto d = reaction([&] { return a.get(); }, [&](int v) { seen.push_back(v); });
  Batch loopBatch;
  std::thread worker([] {
    // The worker ending its own batch must not run the loop's pending reactions.
    Batch b;
  });
  a.set(1);
  worker.join();
  EXPECT_TRUE(seen.empty());
}

TEST(Reaction, AnEffectMayTakeNoArguments) {
  Observable<int> a(0);
  int fired = 0;
  auto d = reaction([&] { return a.get(); }, [&] { ++fired; });
  a.set(1);
  EXPECT_EQ(fired, 1);
}

}  // namespace
