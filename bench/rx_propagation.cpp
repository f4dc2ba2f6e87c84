// Propagation cost of base/rx: 10,000 cells feed 1,000 computed values (10 cells each), which
// feed 100 reactions (10 computed values each); one batch writes 1,000 cells.
// Run by hand: build/bench/rx_propagation (build with -DCMAKE_BUILD_TYPE=Release for numbers).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "base/rx/batch.h"
#include "base/rx/computed.h"
#include "base/rx/observable.h"
#include "base/rx/reaction.h"

namespace {

using base::rx::Batch;
using base::rx::Computed;
using base::rx::Disposer;
using base::rx::Observable;

constexpr int kCells = 10000;
constexpr int kComputeds = 1000;
constexpr int kReadsPerComputed = 10;
constexpr int kReactions = 100;
constexpr int kComputedsPerReaction = 10;

// A fixed pseudo-random spread, so that every run measures the same graph.
std::uint32_t mix(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

struct Graph {
  std::vector<std::unique_ptr<Observable<std::int64_t>>> cells;
  std::vector<std::unique_ptr<Computed<std::int64_t>>> computeds;
  std::vector<Disposer> reactions;
  std::int64_t effectRuns = 0;

  Graph() {
    cells.reserve(kCells);
    for (int i = 0; i < kCells; ++i) cells.push_back(std::make_unique<Observable<std::int64_t>>(i));
    computeds.reserve(kComputeds);
    for (int c = 0; c < kComputeds; ++c) {
      std::vector<Observable<std::int64_t>*> inputs;
      for (int k = 0; k < kReadsPerComputed; ++k) {
        inputs.push_back(cells[mix(static_cast<std::uint32_t>(c * kReadsPerComputed + k)) % kCells].get());
      }
      computeds.push_back(std::make_unique<Computed<std::int64_t>>([inputs] {
        std::int64_t sum = 0;
        for (auto* cell : inputs) sum += cell->get();
        return sum;
      }));
    }
    for (int r = 0; r < kReactions; ++r) {
      std::vector<Computed<std::int64_t>*> inputs;
      for (int k = 0; k < kComputedsPerReaction; ++k) {
        inputs.push_back(
            computeds[mix(static_cast<std::uint32_t>(1000003 + r * kComputedsPerReaction + k)) % kComputeds].get());
      }
      reactions.push_back(base::rx::reaction(
          [inputs] {
            std::int64_t sum = 0;
            for (auto* c : inputs) sum += c->get();
            return sum;
          },
          [this](std::int64_t) { ++effectRuns; }));
    }
  }
};

// One batch writing 1,000 cells (a different stride each time, every value new).
void BM_Batch1000Writes(benchmark::State& state) {
  Graph g;
  std::int64_t round = 0;
  std::int64_t batches = 0;
  for (auto _ : state) {
    ++round;
    {
      Batch batch;
      const int offset = static_cast<int>(round % 10);
      for (int i = 0; i < 1000; ++i) g.cells[(offset + i * 10) % kCells]->set(round * 100000 + i);
    }
    ++batches;
  }
  state.counters["reaction_runs_per_batch"] =
      benchmark::Counter(static_cast<double>(g.effectRuns) / static_cast<double>(batches));
  state.counters["time_per_reaction_run"] =
      benchmark::Counter(static_cast<double>(g.effectRuns), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["time_per_batch"] =
      benchmark::Counter(static_cast<double>(batches), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Batch1000Writes)->Unit(benchmark::kMicrosecond);

// One write outside any batch (latency of a single change through the graph).
void BM_SingleWrite(benchmark::State& state) {
  Graph g;
  std::int64_t round = 0;
  for (auto _ : state) {
    ++round;
    g.cells[static_cast<std::size_t>(round % kCells)]->set(-round);
  }
  state.counters["reaction_runs_per_write"] =
      benchmark::Counter(static_cast<double>(g.effectRuns) / static_cast<double>(round));
}
BENCHMARK(BM_SingleWrite)->Unit(benchmark::kMicrosecond);

// Building the graph and tracking every reaction once (set-up cost of a screen).
void BM_BuildGraph(benchmark::State& state) {
  for (auto _ : state) {
    Graph g;
    benchmark::DoNotOptimize(g.effectRuns);
  }
}
BENCHMARK(BM_BuildGraph)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
