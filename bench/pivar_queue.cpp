// 100 Pivar commands queued at once against a loopback hub on the real loop: the time beyond the 99 pauses of
// 100 ms between them, per command (HTTP round trip, JSON body and reply, queue hand-over).
#include <benchmark/benchmark.h>
#include <glib.h>

#include <chrono>
#include <filesystem>

#include "base/net/soup_http_client.h"
#include "base/sys/process_runner.h"
#include "tests/support/drive.h"
#include "tests/support/net/fake_server.h"
#include "tests/ulvi_common/data/sharedpref/memory_secure_backend.h"
#include "ulvi_common/constants/build_config.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/services/pivar_service.h"

namespace {

using base::async::Task;
using tevra::test::FakeServer;
using tevra::test::Reply;

std::shared_ptr<ulvi::TokenStore> memoryTokens(const std::filesystem::path& folder) {
  auto vault = std::make_shared<tevra::test::MemoryVault>();
  ulvi::KarvoSecureStorage::Options o;
  o.folder = folder;
  auto runner = std::make_shared<base::sys::FakeProcessRunner>();
  runner->respondToProgram("sync", base::sys::FakeProcessRunner::ok());
  o.processRunner = runner;
  o.hostName = [] { return std::string("bench-host"); };
  o.openEncrypted = [vault](const std::filesystem::path&, const std::string&) {
    return std::make_unique<tevra::test::MemorySecureBackend>(vault);
  };
  auto storage = std::make_shared<ulvi::KarvoSecureStorage>(std::move(o));
  tevra::test::driveGlib(storage->init(), std::chrono::milliseconds(30000));
  ulvi::TokenStore::Options t;
  t.isLinuxKiosk = [] { return false; };
  auto tokens = std::make_shared<ulvi::TokenStore>(std::move(storage), std::move(t));
  tokens->setUserJWT(std::string(ulvi::defaults::ulvicoreBrokerEuUrl), "jwt");
  tokens->setUserJWT(std::string(ulvi::defaults::openapiUrl), "jwt");
  return tokens;
}

void BM_HundredQueuedCommands(benchmark::State& state) {
  constexpr int kCommands = 100;
  const auto folder = std::filesystem::temp_directory_path() / ("tevra-bench-pivar-" + std::to_string(::getpid()));
  FakeServer pellam, hub;
  pellam.route("GET", "/pivar", Reply::json(R"({"S1":{"openapi_pivar_online":true}})"));
  hub.route("PUT", "/pivar/command", Reply::json(R"({"data":{"result":"ok","dest":"S1"}})"));
  base::net::SoupHttpClientOptions http;
  http.useSystemProxy = false;
  ulvi::PivarService::Options o;
  o.endpoints = {pellam.baseUrl(), hub.baseUrl(), hub.baseUrl()};
  o.tokens = memoryTokens(folder);
  o.pellamClient = std::make_shared<base::net::SoupHttpClient>(http);
  o.commandClient = std::make_shared<base::net::SoupHttpClient>(http);
  auto service = ulvi::PivarService::create(std::move(o));
  tevra::test::driveGlib(service->ensureFresh());

  double overheadMs = 0;
  for (auto _ : state) {
    const auto started = std::chrono::steady_clock::now();
    std::vector<Task<ulvi::PivarCommandResult>> tasks;
    for (int i = 0; i < kCommands; ++i) tasks.push_back(service->sendCommand("uptime", "S1", 1500));
    for (auto& t : tasks) benchmark::DoNotOptimize(tevra::test::driveGlib(t, std::chrono::milliseconds(60000)));
    const double totalMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    overheadMs += totalMs - (kCommands - 1) * 100.0;
  }
  state.counters["overhead_ms_per_command"] = overheadMs / static_cast<double>(state.iterations()) / kCommands;
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_HundredQueuedCommands)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
