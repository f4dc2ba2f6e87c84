// Command overhead through the fake plug-in (codec, messenger, lock per command) and reply throughput.
#include <benchmark/benchmark.h>

#include <random>

#include "tests/support/bluetooth/bluetooth_fixture.h"
#include "tests/support/bluetooth/fake_sensor.h"
#include "tevra/services/bluetooth/bt_client_store.h"

namespace {

using base::async::Millis;
using tevra::services::bluetooth::BtClientStore;
using tevra::services::bluetooth::UlviBtClientConfig;
using tevra::services::bluetooth::UlviBtCommandClient;
using tevra::services::bluetooth::UlviBtResult;
using tevra::test::FakeSensor;

// Runs the pooled command clients against fake sensors in one process, on a scheduler whose time
// moves only when a benchmark advances it. Timeouts and waits therefore pass in virtual time, and
// the figures show the work done, not the waiting. Each iteration builds a new world, store and
// sensors with the timer paused, runs its commands, then releases the clients and lets virtual
// time pass. The same secret goes to the clients and the sensors.
const std::string kSecret(64, 'c');

BtClientStore makeStore() {
  return BtClientStore([](const std::string& address) {
    UlviBtClientConfig config;
    config.secret = kSecret;
    return std::make_shared<UlviBtCommandClient>(address, config);
  });
}

// Sends one command at a time, so the concurrency comes from starting one such task per client.
// The client is taken by value, which keeps it alive in the coroutine across each wait. A reply
// without output lowers the count and does not stop the run.
base::async::Task<int> runMany(std::shared_ptr<UlviBtCommandClient> client, int n) {
  int ok = 0;
  for (int i = 0; i < n; ++i) {
    auto r = co_await client->runCommand("ifaces", Millis(10000));
    ok += r.output.has_value();
  }
  co_return ok;
}

// 50 pooled clients, 100 "ifaces" each, all in flight together.
void BM_PooledIfaces(benchmark::State& state) {
  constexpr int kClients = 50, kCommands = 100;
  for (auto _ : state) {
    state.PauseTiming();
    tevra::test::BluetoothFixture world;
    auto store = makeStore();
    std::vector<std::unique_ptr<FakeSensor>> sensors;
    std::vector<std::shared_ptr<UlviBtCommandClient>> clients;
    for (int i = 0; i < kClients; ++i) {
      // Starting at 10 keeps the last part at two digits, from 10 to 59 for the 50 clients.
      const std::string address = "00:00:00:00:00:" + std::to_string(10 + i);
      sensors.push_back(std::make_unique<FakeSensor>(world.plugin, address, kSecret));
      sensors.back()->on("ifaces", [](const std::string&) { return FakeSensor::Reply{R"(["eth0","wlan0"])"}; });
      clients.push_back(store.acquire(address));
    }
    state.ResumeTiming();
    std::vector<base::async::Task<int>> tasks;
    // All tasks are created before the first wait. They share one scheduler, so advancing it for
    // the first task moves the others too.
    for (auto& c : clients) tasks.push_back(runMany(c, kCommands));
    int ok = 0;
    for (auto& t : tasks) {
      while (!t.isReady()) world.scheduler.advance(Millis(1));
      ok += t.get();
    }
    if (ok != kClients * kCommands) state.SkipWithError("a command failed");
    state.PauseTiming();
    for (auto& c : clients) store.release(c->address());
    // Work that falls due within 31 virtual seconds of the release runs here, while the sensors
    // still exist and the timer is paused.
    world.scheduler.advance(Millis(31000));
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kClients * kCommands);
}
BENCHMARK(BM_PooledIfaces)->Unit(benchmark::kMillisecond);

// One reply of range(0) MiB in chunks of 1 to 4 KiB: the cost should stay linear in the size.
void BM_LargeReply(benchmark::State& state) {
  const std::size_t size = static_cast<std::size_t>(state.range(0)) << 20;
  const std::string payload(size, 'x');
  std::mt19937 random(7);
  std::uniform_int_distribution<std::size_t> chunk(1024, 4096);
  std::vector<std::size_t> sizes;
  // Draws sizes until they cover the payload and 16 bytes more, which for 1 MiB takes between 257
  // and 1,025 chunks. The fixed seed gives the same split on each run.
  for (std::size_t total = 0; total < size + 16; total += sizes.back()) sizes.push_back(chunk(random));
  for (auto _ : state) {
    state.PauseTiming();
    tevra::test::BluetoothFixture world;
    auto store = makeStore();
    FakeSensor sensor(world.plugin, "00:00:00:00:00:01", kSecret);
    sensor.on("logs", [&](const std::string&) { return FakeSensor::Reply{payload}; });
    sensor.script.chunkSizes = sizes;
    auto client = store.acquire("00:00:00:00:00:01");
    state.ResumeTiming();
    auto task = client->runCommand("logs", Millis(480000), std::string("all"));
    while (!task.isReady()) world.scheduler.advance(Millis(1));
    UlviBtResult r = task.get();
    // Checks the length alone; a missing output is caught first, so it is never dereferenced.
    if (!r.output || r.output->size() != size) state.SkipWithError("reply lost");
    state.PauseTiming();
    store.release("00:00:00:00:00:01");
    world.scheduler.advance(Millis(31000));
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
}
// With linear cost the 10 MiB case takes about ten times as long as the 1 MiB one.
BENCHMARK(BM_LargeReply)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
