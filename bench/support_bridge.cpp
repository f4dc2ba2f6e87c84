// The support bridge in passthrough: 10,000 one-byte chunks from the sensor within 1 s (virtual time) through the
// bridge to a loopback broker. Reports the io posts made (about one per 100 ms, plus those a full 4096-byte
// buffer forces) and the latency the batching adds per byte, in virtual milliseconds.
#include <benchmark/benchmark.h>

#include <map>

#include "base/crypto/encoding.h"
#include "base/json/json.h"
#include "base/net/soup_http_client.h"
#include "tests/support/bluetooth/bluetooth_fixture.h"
#include "tests/support/bluetooth/fake_sensor.h"
#include "tests/support/drive.h"
#include "tests/support/net/fake_server.h"
#include "tevra/services/support/support_bridge_controller.h"
#include "tevra/services/support/support_relay_api.h"
#include "ulvi_common/api/syncer/sse/sse.h"

namespace {

using base::async::Millis;
using tevra::services::support::_ActiveBridge;
using tevra::services::support::_Phase;
using tevra::services::support::SupportBridgeSettings;
using tevra::services::support::SupportRelayApi;
using tevra::test::FakeSensor;
using tevra::test::FakeServer;
using tevra::test::RecordedRequest;
using tevra::test::Reply;

const std::string kBenchSecret(64, 'b');
const std::string kBenchAddress = "AA:BB:CC:DD:EE:FF";

std::shared_ptr<base::net::SoupHttpClient> benchSoup() {
  base::net::SoupHttpClientOptions options;
  options.useSystemProxy = false;
  return std::make_shared<base::net::SoupHttpClient>(options);
}

void BM_PassthroughBurst(benchmark::State& state) {
  constexpr int kBytes = 10000;
  double posts = 0, latency = 0;
  for (auto _ : state) {
    state.PauseTiming();
    tevra::test::BluetoothFixture world;
    ulvi::sse::ScopedSseHttpClient sseHttp{[] { return benchSoup(); }};
    FakeServer broker;
    FakeSensor sensor(world.plugin, kBenchAddress, kBenchSecret);
    world.plugin.attachPeer(kBenchAddress, &sensor);
    // When each byte reached the bridge; posts keep the order, so the n-th byte posted is the n-th arrived.
    std::vector<base::async::TimePoint> arrived;
    std::size_t posted = 0;
    double addedMs = 0;
    int ioPosts = 0;
    broker.route("POST", "/api/support/session/*/io", [&](const RecordedRequest& req) {
      const auto body = base::json::parseJsonLenient(req.body);
      if (body.value("kind", "") == "stdout") {
        ++ioPosts;
        const std::size_t n = base::crypto::base64Decode(body.value("contentBase64", "")).size();
        const auto now = world.scheduler.now();
        for (std::size_t i = posted; i < std::min(arrived.size(), posted + n); ++i)
          addedMs += std::chrono::duration<double, std::milli>(now - arrived[i]).count();
        posted += n;
      }
      return Reply::json("{}");
    });
    broker.route("GET", "/api/chat/sseurl", Reply::json(R"({"url":"t"})"));
    broker.stream("GET", "/api/chat/sse/*", [](const RecordedRequest&, auto) {});
    SupportBridgeSettings settings;
    settings.secret = kBenchSecret;
    settings.chat.http = benchSoup();
    auto api = std::make_shared<SupportRelayApi>(
        broker.baseUrl(), [] { return std::string("jwt"); }, benchSoup());
    auto bridge = std::make_shared<_ActiveBridge>(
        api, broker.baseUrl(), "conv", [] { return std::string("jwt"); }, kBenchAddress, "bench", settings);
    auto open = bridge->open();
    tevra::test::pumpGlib([&] {
      world.scheduler.runUntilIdle();
      return open.isReady() && bridge->phase() == _Phase::passthrough;
    });
    const auto id = *sensor.connectionId();
    state.ResumeTiming();
    // 10 bytes per virtual millisecond: 10,000 within one second.
    for (int ms = 0; ms < 1000; ++ms) {
      for (int k = 0; k < kBytes / 1000; ++k) {
        world.plugin.emitRead(id, std::string(1, 'x'));
        world.scheduler.runUntilIdle();
        arrived.push_back(world.scheduler.now());
      }
      world.scheduler.advance(Millis(1));
      // The loopback answers come on the real loop: a millisecond of it per virtual one.
      tevra::test::pumpGlib([] { return false; }, Millis(1));
    }
    world.scheduler.advance(Millis(200));
    tevra::test::pumpGlib([&] {
      world.scheduler.runUntilIdle();
      return posted >= static_cast<std::size_t>(kBytes);
    });
    state.PauseTiming();
    posts = ioPosts;
    latency = posted ? addedMs / static_cast<double>(posted) : 0;
    auto end = bridge->dispose("shutdown");
    tevra::test::pumpGlib([&] {
      world.scheduler.runUntilIdle();
      return end.isReady();
    });
    state.ResumeTiming();
  }
  state.counters["io_posts"] = posts;
  state.counters["added_latency_ms_per_byte"] = latency;
  state.SetItemsProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_PassthroughBurst)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
