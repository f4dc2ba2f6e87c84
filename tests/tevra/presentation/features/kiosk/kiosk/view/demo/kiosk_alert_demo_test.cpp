// The kiosk page over the real fleet store and fleet poller, against the demonstration server: a room that
// falls on the server turns red on its card and starts the alert sound; the carer takes it in charge from the
// card, the server records it, and the sound stops.
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/window.h>

#include "base/net/soup_http_client.h"
#include "tests/support/demo/demo_server.h"
#include "tests/support/drive.h"
#include "tests/tevra/support/ui_test.h"
#include "tests/ulvi_common/api/api_fixture.h"
#include "tests/ulvi_common/domain/store/fleet/fleet_fixture.h"
#include "tevra/presentation/features/kiosk/kiosk/view/kiosk_view.h"
#include "ulvi_common/api/api_client_factory.h"
#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/api/syncer/sp/fleet/sp_ulvicore_fleet.h"
#include "ulvi_common/core/models/interfaces/user_access_rights_service_interface.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/domain/usecase/alert/snooze_alert_use_case.h"
#include "ulvi_common/domain/usecase/alert/take_in_charge_alert_use_case.h"
#include "ulvi_common/domain/usecase/alert/unsnooze_alert_use_case.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/panel_controller.h"
#include "ulvi_common/services/kiosk/alert_monitor_service.h"
#include "ulvi_common/services/kiosk/alert_sound_service.h"
#include "ulvi_common/services/user_access_rights_service.h"

namespace ulvi::syncer::test {
namespace {

constexpr std::int64_t kNow = 1'772'442'000'000'000;  // 2026-03-02T09:00:00Z

std::shared_ptr<base::net::HttpClient> loopbackHttp() {
  base::net::SoupHttpClientOptions s;
  s.useSystemProxy = false;
  return std::make_shared<base::net::SoupHttpClient>(s);
}

// The audio player's part, recorded.
struct FakeSound final : AlertSoundService {
  explicit FakeSound(base::async::Scheduler* s) : AlertSoundService(s) {}
  int starts = 0;
  int stops = 0;

 protected:
  base::async::Task<void> onStartSound() override {
    ++starts;
    co_return;
  }
  base::async::Task<void> onStopSound() override {
    ++stops;
    co_return;
  }
};

class KioskAlertDemoTest : public api::test::ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    tevra::demo::DemoServerOptions o;
    o.nowMicros = kNow;
    o.log = [](const std::string&) {};
    server = std::make_unique<tevra::demo::DemoServer>(o);
    useServers(server->logisticUrl(), server->brokerUrl(), server->openapiUrl(), server->pellamUrl());
    locator.registerSingleton<UserAccessRightsServiceInterface>(std::make_shared<UserAccessRightsServiceImpl>());
    fleet = ulvi::test::registerTestFleetStore(locator, session, scheduler_);
    locator.registerSingleton<usecase::TakeInChargeAlertUseCase>(std::make_shared<usecase::TakeInChargeAlertUseCase>());
    locator.registerSingleton<usecase::SnoozeAlertUseCase>(std::make_shared<usecase::SnoozeAlertUseCase>());
    locator.registerSingleton<usecase::UnsnoozeAlertUseCase>(std::make_shared<usecase::UnsnoozeAlertUseCase>());
  }
  void TearDown() override {
    window.remove();
    host.reset();
    if (core) core->dispose();
    if (fleet) fleet->clearStore();
    if (apiService) apiService->disposeClients();
    server.reset();
    ApiTest::TearDown();
  }

  void pumpUntil(const std::function<bool()>& done) {
    ASSERT_TRUE(tevra::test::pumpGlib([&] {
      scheduler_.runUntilIdle();
      return done();
    }));
  }
  // Virtual time passes a second at a time (the polls are due on it) until `done`, at most `limit`.
  bool waitVirtual(const std::function<bool()>& done, base::async::Millis limit = base::async::Millis(120'000)) {
    for (base::async::Millis waited{0}; waited <= limit; waited += base::async::Millis(1000)) {
      if (!tevra::test::pumpGlib([&] {
            scheduler_.runUntilIdle();
            return done() || !core->sp_loading();
          }))
        return false;
      ui::test::flush();
      if (done()) return true;
      scheduler_.advance(base::async::Millis(1000));
    }
    return done();
  }

  void signInAndPoll() {
    api::ApiClientFactory::Options o;
    o.newHttpClient = [] { return loopbackHttp(); };
    apiService = std::make_shared<api::KarvoApiService>(std::make_shared<api::ApiClientFactory>(tokens, o));
    tevra::test::driveGlib(apiService->initialize());
    // The broker serves the core organizations (the logistic poll stands aside for it), as on a kiosk.
    const auto broker = apiService->broker();
    ASSERT_TRUE(broker);
    auto login = tevra::test::driveGlib(broker->userAuthenticatePost(
        {.username = "infirmier@tilleuls.demo.example", .password = "demo-pass-27", .organizationLabel = "*"}));
    ASSERT_EQ(login.statusCode(), 200) << login.bodyString;
    tokens->setUserJWT(server->brokerUrl(), *login.body->data->jwt);
    session->users.set(server->brokerUrl(),
                       ulvi::test::FleetWorld::makeUser({{"oid", *login.body->data->oid},
                                                         {"role", 2},
                                                         {"organizationLabel", "tilleuls"},
                                                         {"username", "infirmier@tilleuls.demo.example"}}));
    SyncerEnvironment env;
    env.scheduler = &scheduler_;
    env.session = session;
    env.fleetStore = [this] { return fleet; };
    FleetPollServices services;
    services.http = loopbackHttp();
    services.connectionGate = [](std::string_view) { return ConnectionAttemptDecision{}; };
    services.loadMessages = []() -> base::async::Task<void> { co_return; };
    core = UlvicoreSPFleet::create(ULVIAPI{broker, server->brokerUrl(), ULVIAPIType::Broker}, tokens, env, services);
    pumpUntil([&] { return !core->sp_loading() && core->isInitialized(); });
    for (const auto& org : fleet->organizationList().peek())
      if (org->organizationLabel() == "tilleuls") fleet->setCurrentOrganization(org);
    pumpUntil([&] { return !fleet->roomsGroupedByRoomset().empty(); });
  }

  void showKioskPage() {
    tevra::kiosk::KioskViewOptions options;
    options.scheduler = &scheduler_;
    options.facts = tevra::kiosk::kioskViewFactsFrom(locator);
    options.actions = tevra::kiosk::kioskViewActionsFrom(locator);
    options.actions.startAlertMonitor = [this] {
      monitor.setSoundService(&sound);
      monitor.startMonitoring();
    };
    options.actions.stopAlertMonitor = [this] { monitor.stopMonitoring(); };
    options.actions.fetchMessages = {};
    options.grid.groups = [this] { return fleet->roomsGroupedByRoomset(); };
    options.grid.actions = tevra::kiosk::SensorCardActions::fromLocator();
    options.grid.context = [](const ObservableRoom&) {
      return tevra::kiosk::SensorCardContext{.organizationSet = true};
    };
    options.grid.bodyHeight = [] { return 1080.0; };
    host->setContent(tevra::kiosk::makeKioskView(std::move(options)));
    window.set_default_size(1920, 1080);
    window.add(*host);
    window.show_all();
    pumpUntil([&] { return host->get_allocated_width() == 1920; });
  }

  // A tilleuls room that is quiet, in a shown care unit.
  std::shared_ptr<ObservableRoom> quietShownRoom() {
    for (const auto& group : fleet->roomsGroupedByRoomset())
      for (const auto& room : group.rooms) {
        const auto* demo = server->state().room(room->oid().value_or(""));
        if (demo && demo->condition == tevra::demo::Condition::sleeping) return room;
      }
    return nullptr;
  }

  std::unique_ptr<tevra::demo::DemoServer> server;
  std::shared_ptr<api::KarvoApiService> apiService;
  std::shared_ptr<ulvi::test::FakeSession> session = std::make_shared<ulvi::test::FakeSession>();
  std::shared_ptr<FleetStore> fleet;
  std::shared_ptr<UlvicoreSPFleet> core;
  FakeSound sound{&scheduler_};
  AlertMonitorService monitor{AlertMonitorService::Options{.rooms = [this] { return fleet->allRooms(); }}};
  ui::PanelController panel;
  std::unique_ptr<ui::OverlayHost> host = std::make_unique<ui::OverlayHost>(panel, scheduler_);
  Gtk::Window window;
};

TEST_F(KioskAlertDemoTest, AFallOnTheServerSoundsOnTheKioskAndATakeInChargeTheServerRecordsSilencesIt) {
  signInAndPoll();
  showKioskPage();
  // Rooms already in alert in the fixture sound at once; they are taken in charge on the server first, so the
  // fall below is the only open alert.
  for (auto& [oid, room] : server->state().rooms)
    if (room.organizationLabel == "tilleuls" && room.alertId) server->state().takeInCharge(oid, "night@x", kNow);
  ASSERT_TRUE(waitVirtual([&] { return monitor.activeAlertRooms().empty(); }));
  const int startsBefore = sound.starts;

  const auto room = quietShownRoom();
  ASSERT_TRUE(room);
  const std::string oid = *room->oid();
  const auto& alert = server->state().raiseAlert(oid, tevra::demo::Condition::fall, kNow);
  const std::string alertId = alert.id;
  ASSERT_TRUE(waitVirtual([&] { return room->getAlertStatus() == AlertStatus::fallAlert; }));
  EXPECT_TRUE(monitor.activeAlertRooms().count(AlertMonitorService::roomKey(*room)));
  pumpUntil([&] { return sound.starts > startsBefore && sound.isPlaying(); });

  auto& view = *host->content();
  auto* grid = ui::test::findAll(view, "kioskGrid").front();
  auto* card = tevra::kiosk::kioskGridCard(*grid, *room);
  ASSERT_TRUE(card);
  ui::test::find<Gtk::Button>(*card, "acknowledgeButton").clicked();
  pumpUntil([&] { return host->dialogCount() == 1; });
  ui::test::find<Gtk::Button>(*host, "confirmButton").clicked();
  // The server records who took it in charge; the sound stops at once on the optimistic mark.
  pumpUntil([&] { return server->state().alert(alertId)->handledAt.has_value(); });
  pumpUntil([&] { return !sound.wantsSound() && !sound.isPlaying(); });
  EXPECT_GE(sound.stops, 1);
  // After the mark lapses, the server's own state keeps the room out of alert.
  waitVirtual([] { return false; }, base::async::Millis(30'000));
  EXPECT_NE(room->getAlertStatus(), AlertStatus::fallAlert);
  EXPECT_FALSE(sound.wantsSound());
}

}  // namespace
}  // namespace ulvi::syncer::test
