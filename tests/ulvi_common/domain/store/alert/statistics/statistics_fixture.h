#pragma once

// The statistics store on the alert store's world (a fleet with "care" current and migrated, roomsets A and
// B, the alert
// filter store, a manual scheduler, a fixed wall clock in Brussels), and one loopback server with a broker
// base URL ("/core") and an open API base URL ("/open"). HTTP runs on the real loop, every wait on the
// manual clock: the pump advances virtual time only while no request is in flight. Bodies in the .cpp.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "tests/support/drive.h"
#include "tests/support/function_ref.h"
#include "tests/support/net/fake_server.h"
#include "tests/ulvi_common/domain/store/alert/alert_fixture.h"
#include "ulvi_common/api/syncer/fetcher/alert/statistics_repository_impl.h"
#include "ulvi_common/domain/store/alert/statistics/statistics_store.h"
#include "ulvi_common/domain/usecase/statistics/fetch_statistics_use_case.h"

namespace ulvi::test {

struct CountingHttp;

class StatisticsTest : public ::testing::Test {
 protected:
  StatisticsTest();
  ~StatisticsTest() override;

  // A store over `repository` (default: the loopback one), observed at once as a screen showing it would.
  std::shared_ptr<StatisticsStore> makeStore(std::shared_ptr<StatisticsRepository> over = nullptr,
                                             bool observed = true);
  // Runs the loop and virtual time until `done`; throws when nothing is left to run first.
  void runUntil(tevra::test::FunctionRef<bool()> done);
  template <class T>
  T run(base::async::Task<T> task) {
    runUntil(tevra::test::taskReady(task));
    return task.get();
  }
  std::int64_t elapsedMs() const { return world.scheduler.elapsedMs(); }

  // A core answer: rooms of roomsets A (falls 1, bed exits 2) and B (falls 3, long-term missing 1).
  static base::json::Json coreAnswer();
  // An open API answer with per-roomset figures under "statistics_by_roomset".
  static base::json::Json openAnswer(std::int64_t falls);

  AlertWorld world{"Europe/Brussels"};
  std::shared_ptr<ObservableOrganization> care;
  tevra::test::FakeServer server;
  const std::string coreUrl = server.url("/core");
  const std::string openUrl = server.url("/open");
  std::shared_ptr<CountingHttp> http;
  std::shared_ptr<StatisticsRepositoryImpl> repository;
  bool demo = false;
};

}  // namespace ulvi::test
