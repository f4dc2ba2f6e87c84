/*
 * Tests how KarvoDataSyncerStore creates, keeps and restarts its syncers, with factories that hand
 * it FakeSyncer objects. SetUp builds the API service that makeRegistry passes on, so it has to
 * run first. `made` keeps the fakes even after the registry has let them go: its size counts
 * creations, and each fake counts its own disposals. rows() shows only what the registry holds at
 * the moment, so the tests compare the two to tell kept syncers from replaced ones.
 */
#include "ulvi_common/api/syncer/karvo_data_syncer_store.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "base/async/completer.h"
#include "base/json/json.h"
#include "base/net/soup_http_client.h"
#include "tests/support/drive.h"
#include "tests/ulvi_common/api/api_fixture.h"
#include "tests/ulvi_common/api/syncer/syncer_fakes.h"
#include "ulvi_common/api/api_client_factory.h"
#include "ulvi_common/constants/build_config.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/organization.h"
#include "ulvi_common/data/sharedpref/token_store.h"

namespace ulvi::syncer::test {
namespace {

const std::string kOpenapi(defaults::openapiUrl);
const std::string kLogistic(defaults::ulvicoreLogisticUrl);
const std::string kBroker(defaults::ulvicoreBrokerEuUrl);

using Row = std::tuple<std::string, std::string, ULVIAPIType>;

class KarvoDataSyncerStoreTest : public api::test::ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    runEdition("com.karvo.tevra");
    api::ApiClientFactory::Options o;
    o.newHttpClient = [] {
      base::net::SoupHttpClientOptions s;
      // Keeps the proxy settings of the machine out of the tests.
      s.useSystemProxy = false;
      return std::make_shared<base::net::SoupHttpClient>(s);
    };
    service = std::make_shared<api::KarvoApiService>(std::make_shared<api::ApiClientFactory>(tokens, o));
  }
  void TearDown() override {
    // The registry goes before the clients of the service it was built on are disposed.
    registry.reset();
    service->disposeClients();
    ApiTest::TearDown();
  }

  void makeRegistry(bool kiosk, std::function<base::async::Task<void>()> initializeApi = {}) {
    KarvoDataSyncerStoreServices s;
    s.apiService = service;
    s.tokenStore = tokens;
    s.session = session;
    s.fleet = fleet;
    s.isLinuxKiosk = [kiosk] { return kiosk; };
    s.initializeApi = std::move(initializeApi);
    // Covers the kinds from 0 up to UlviCoreKioskSSE, so a kind placed after that one in the enum
    // would get no factory.
    for (int k = 0; k <= static_cast<int>(SyncerKind::UlviCoreKioskSSE); ++k) {
      const auto kind = static_cast<SyncerKind>(k);
      // `kind` is captured by value because it ends with its loop pass, while the factory runs
      // later.
      s.factories[kind] = [this, kind](ULVIAPI api, std::shared_ptr<TokenStore> t) {
        SyncerEnvironment env;
        env.session = session;
        auto syncer = std::make_shared<FakeSyncer>(kind, std::move(api), std::move(t), std::move(env));
        // The flag is read when a syncer is made, so a test may still set it between makeRegistry
        // and initialize().
        if (pollersAwaitFirstAnswer && familyOf(kind).critical) syncer->awaitFirstAnswer();
        made.push_back(syncer);
        return syncer;
      };
    }
    registry = std::make_unique<KarvoDataSyncerStore>(std::move(s));
  }

  std::vector<Row> rows() const {
    std::vector<Row> out;
    for (const auto& s : registry->syncers().peek())
      out.emplace_back(std::string(s->typeName()), s->api().url, s->api().type);
    return out;
  }

  // The main edition's servers in creation order.
  static std::vector<Row> desktopRows() {
    using T = ULVIAPIType;
    // The type does not follow from the URL: kBroker is Broker for UlvicoreSPFleet and
    // UlviCoreSSE, but UlviCore for REVozodi and the notification channel.
    return {{"OldApiSPFleet", kOpenapi, T::OpenAPI},
            {"UlvicoreSPFleet", kLogistic, T::UlviCore},
            {"UlvicoreSPFleet", kBroker, T::Broker},
            {"REVozodi", kOpenapi, T::OpenAPI},
            {"REVozodi", kBroker, T::UlviCore},
            {"SPUserAndNotificationChannel", kOpenapi, T::OpenAPI},
            {"SPUserAndNotificationChannel", kLogistic, T::UlviCore},
            {"SPUserAndNotificationChannel", kBroker, T::UlviCore},
            {"OldApiSSE", kOpenapi, T::OpenAPI},
            {"UlviCoreSSE", kLogistic, T::UlviCore},
            {"UlviCoreSSE", kBroker, T::Broker}};
  }

  std::shared_ptr<api::KarvoApiService> service;
  std::shared_ptr<FakeSession> session = std::make_shared<FakeSession>();
  std::shared_ptr<FakeFleet> fleet = std::make_shared<FakeFleet>();
  std::vector<std::shared_ptr<FakeSyncer>> made;
  std::unique_ptr<KarvoDataSyncerStore> registry;
  // The fleet pollers made have their first poll out, as real ones have from their start to their first answer.
  bool pollersAwaitFirstAnswer = false;
};

TEST_F(KarvoDataSyncerStoreTest, InitializeCreatesTheSyncersInOrderAndASecondRunAddsNone) {
  for (bool kiosk : {false, true}) {
    SCOPED_TRACE(kiosk ? "kiosk" : "desktop");
    made.clear();
    makeRegistry(kiosk);
    run(registry->initialize());
    auto expected = desktopRows();
    // The kiosk gets the same eleven plus one at the end, twelve in all; the critical count stays
    // 3, so the extra one is not critical.
    if (kiosk) expected.emplace_back("UlviCoreKioskSSE", kLogistic, ULVIAPIType::UlviCore);
    EXPECT_EQ(rows(), expected);
    EXPECT_EQ(registry->syncerCount(), kiosk ? 12u : 11u);
    EXPECT_EQ(registry->syncersStatus()["critical"], 3);

    run(registry->initialize());
    EXPECT_EQ(rows(), expected);
    // Equal rows alone could also come from syncers that were replaced by new ones of the same
    // kind; zero disposals rule that out.
    for (const auto& s : made) EXPECT_EQ(s->disposals, 0);
    registry.reset();
  }
}

TEST_F(KarvoDataSyncerStoreTest, OverlappingRestartsCauseExactlyOneReplay) {
  int runs = 0;
  base::async::Completer<void> gate;
  auto initializeApi = [&]() -> base::async::Task<void> {
    ++runs;
    // A completed gate is passed without waiting, so the first initialize() below runs straight
    // through.
    if (!gate.isCompleted()) {
      auto wait = gate.future();
      co_await wait;
    }
    auto build = service->initialize();
    co_await build;
  };
  makeRegistry(false, initializeApi);
  gate.complete();
  run(registry->initialize());
  runs = 0;
  // A fresh gate holds the next call of initializeApi, which keeps the first restart under way
  // while two more are asked for.
  gate = base::async::Completer<void>();
  const auto before = made;

  auto first = registry->restartSyncers();
  auto second = registry->restartSyncers();
  auto third = registry->restartSyncers();
  // Only the first restart has begun its work; the other two wait for it without a run of their
  // own.
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(second.isReady());
  EXPECT_FALSE(third.isReady());

  gate.complete();
  run(std::move(first));
  EXPECT_TRUE(second.isReady());
  EXPECT_TRUE(third.isReady());
  // One run for the first restart and one replay shared by the second and third, not three.
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(rows(), desktopRows());
  for (const auto& s : before) EXPECT_EQ(s->disposals, 1);
  // With 11 syncers at the start, the first restart makes 11 and the replay 11 more, 33 in all.
  // The original ones are disposed just once, as the replay replaces those of the first restart.
  EXPECT_EQ(made.size(), before.size() * 3);
}

// The login makes the syncers and restarts them a few milliseconds later: with nothing changed in between and
// their first polls still out, the restart disposes nothing (their requests would be asked again for nothing). Any
// change of what they were made under, or a poller past its first answer (a restart is then a retry), and it
// restarts them all; the current organization's migration flag flipping restarts them by itself.
TEST_F(KarvoDataSyncerStoreTest, ARestartThatWouldChangeNothingLeavesTheSyncersInPlace) {
  auto acme = std::make_shared<ObservableOrganization>();
  acme->setOrganizationLabel("acme");
  struct Case {
    const char* name;
    std::function<void()> between;  // after the syncers are made, before the restart
    bool restarts;
  };
  // The indexes into `made` follow desktopRows(): 1 is the UlvicoreSPFleet poller on kLogistic, 4
  // the REVozodi on kBroker.
  const std::vector<Case> cases = {
      {"nothing changed", [] {}, false},
      {"a poller answered", [this] { made.at(1)->answerFirst(); }, true},
      {"another JWT for a server", [this] { tokens->setUserJWT(kBroker, "jwt-2"); }, true},
      {"a current organization chosen", [this, &acme] { fleet->current.set(acme); }, true},
      {"a syncer disposed", [this] { made.at(4)->dispose(); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    made.clear();
    // Fleet and token store outlive a case, so both are put back first. Otherwise "jwt-2" and the
    // chosen organization would still be there in the cases that follow.
    fleet->current.set(nullptr);
    tokens->setUserJWT(kBroker, "jwt-1");
    // Has to be set before initialize(), when the factories read it.
    pollersAwaitFirstAnswer = true;
    makeRegistry(false);
    run(registry->initialize());
    const auto before = made;
    ASSERT_EQ(before.size(), desktopRows().size());
    c.between();

    run(registry->restartSyncers());
    EXPECT_EQ(rows(), desktopRows());
    // 11 syncers if the restart left them alone, 22 if it made them anew.
    EXPECT_EQ(made.size(), before.size() * (c.restarts ? 2 : 1));
    // Not compared with 1, because the last case has already disposed one syncer itself before the
    // restart.
    for (const auto& s : before) EXPECT_EQ(s->disposals > 0, c.restarts);
    registry.reset();
  }

  // The migration flag of the current organization flips while every poller's first poll is out.
  made.clear();
  fleet->current.set(nullptr);
  makeRegistry(false);
  // Chosen before the syncers are made, so that the flag is the only thing that changes
  // afterwards.
  fleet->current.set(acme);
  run(registry->initialize());
  const auto before = made;
  // restartSyncers() is not called in this part; setting the flag has to be enough.
  acme->SourceDTO_ErpData().set(kBroker, ulvicore::Organization{.readyToMigrate = true});
  ASSERT_TRUE(acme->orgIsMigrated());
  ASSERT_TRUE(tevra::test::pumpManual(scheduler_, [&] { return made.size() == before.size() * 2; }));
  for (const auto& s : before) EXPECT_EQ(s->disposals, 1);
  EXPECT_EQ(rows(), desktopRows());
}

TEST_F(KarvoDataSyncerStoreTest, AMakerAdministratorWithoutOrganizationGetsNoSyncer) {
  // The fleet is left as it was made, with no current organization set.
  session->karvoAdmin.set(true);
  makeRegistry(false);
  run(registry->initializeSyncers());
  EXPECT_EQ(registry->syncerCount(), 0u);
  EXPECT_EQ(registry->syncersStatus()["total"], 0);
  EXPECT_TRUE(registry->syncersStatus()["details"].empty());
}

}  // namespace
}  // namespace ulvi::syncer::test
