/*
 * Runs the kiosk page against an in-process demo server while the test moves time by hand. SetUp
 * builds the server, stores, use cases, monitor and window; signInAndPoll then fills the fleet
 * store, and startEventStream and showKioskPage build on that. Room states travel from the server
 * through the poller or the stream into the fleet store, which the monitor and the grid read.
 * pumpUntil runs work that is already due, while waitVirtual also advances the scheduler.
 */
#include "tests/faults/support/kiosk_demo_fixture.h"

#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "base/json/json.h"
#include "base/net/soup_http_client.h"
#include "base/sys/clock.h"
#include "tests/faults/support/demo_carer.h"
#include "tests/support/demo/demo_server.h"
#include "tests/support/drive.h"
#include "tests/support/source_dir.h"
#include "tests/tevra/support/ui_test.h"
#include "tests/ulvi_common/domain/store/fleet/fleet_fixture.h"
#include "tevra/presentation/features/kiosk/kiosk/view/kiosk_view.h"
#include "ulvi_common/api/api_client_factory.h"
#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/api/syncer/sp/fleet/sp_ulvicore_fleet.h"
#include "ulvi_common/api/syncer/sse/sse.h"
#include "ulvi_common/api/syncer/sse/sse_ulvicore.h"
#include "ulvi_common/core/models/interfaces/update_detection_settings_use_case_interface.h"
#include "ulvi_common/core/models/interfaces/user_access_rights_service_interface.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/stores/popup_store.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/domain/usecase/alert/snooze_alert_use_case.h"
#include "ulvi_common/domain/usecase/alert/take_in_charge_alert_use_case.h"
#include "ulvi_common/domain/usecase/alert/unsnooze_alert_use_case.h"
#include "ulvi_common/domain/usecase/room/update_detection_settings_use_case.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/panel_controller.h"
#include "ulvi_common/services/error_display_service.h"
#include "ulvi_common/services/kiosk/alert_monitor_service.h"
#include "ulvi_common/services/user_access_rights_service.h"
#include "ulvi_common/utils/karvo_app.h"

namespace tevra::faults {

using namespace ulvi;
using namespace ulvi::syncer;

namespace {

// How long the loop may take over one step (50 MB answers under a sanitizer included); only a bound for a
// failure, never a wait.
constexpr base::async::Millis kLoopBound{120'000};

}  // namespace

base::async::Task<void> RecordedSound::onStartSound() {
  ++starts;
  co_return;
}
base::async::Task<void> RecordedSound::onStopSound() {
  ++stops;
  co_return;
}

// The wall clock at the demo's "now", moving with virtual time, so that dates and token expiries agree with the
// server's.
struct DemoClock final : base::sys::Clock {
  // Keeping the scheduler's time at construction makes now() begin exactly at kDemoNow, whatever
  // the scheduler had reached. After 5 s of virtual time it reads 09:00:05Z.
  explicit DemoClock(base::async::Scheduler& s) : scheduler(s), start(s.now()) {}
  std::chrono::system_clock::time_point now() const override {
    return std::chrono::system_clock::time_point(std::chrono::microseconds(kDemoNow)) +
           std::chrono::duration_cast<std::chrono::system_clock::duration>(scheduler.now() - start);
  }
  base::async::Scheduler& scheduler;
  base::async::TimePoint start;
};

// What the fixture installs for the length of a test.
struct KioskDemoTest::Scoped {
  explicit Scoped(base::async::Scheduler& s) : clock(s) {}
  // Declared before scopedClock, which refers to it: members are built in this order and destroyed
  // in reverse.
  DemoClock clock;
  base::sys::ScopedClock scopedClock{clock};
  ulvi::sse::ScopedSseHttpClient sseHttp{[] { return loopbackHttp(); }};
};

// The running edition as the fleet poller reads it, polling every `period`.
struct KioskDemoTest::PollEdition final : KarvoApp {
  explicit PollEdition(base::async::Millis p) : period(p) {}
  std::string packageName() const override { return "tevra"; }
  std::string appName() const override { return "Tevra"; }
  bool enable_API_ulvicoreBrokerEu() const override { return true; }
  int delay_sync_fleet_sp() const override { return static_cast<int>(period.count()); }
  base::async::Millis period;
};

// Defined here, where Scoped, PollEdition and the forward-declared types are complete, as the
// unique_ptr members need to delete them.
KioskDemoTest::KioskDemoTest() = default;
KioskDemoTest::~KioskDemoTest() = default;

void KioskDemoTest::SetUp() {
  ApiTest::SetUp();
  for (auto c : {"SSE", "SYNCER", "API", "ALERT"}) logger_.setCategoryStatus(c, true);
  ErrorDisplayService::resetForTesting();
  // Installed before anything else is built, so that code reading the clock during construction
  // already gets the demo's time.
  scoped_ = std::make_unique<Scoped>(scheduler_);
  tevra::demo::DemoServerOptions o;
  o.nowMicros = kDemoNow;
  o.log = [](const std::string&) {};
  // Called after the defaults are set and before the server is constructed, so a subclass can
  // replace any of them.
  configureServer(o);
  server = std::make_unique<tevra::demo::DemoServer>(o);
  useServers(server->logisticUrl(), server->brokerUrl(), server->openapiUrl(), server->pellamUrl());
  session = std::make_shared<ulvi::test::FakeSession>();
  locator.registerSingleton<UserAccessRightsServiceInterface>(std::make_shared<UserAccessRightsServiceImpl>());
  fleet = ulvi::test::registerTestFleetStore(locator, session, scheduler_);
  locator.registerSingleton<usecase::TakeInChargeAlertUseCase>(std::make_shared<usecase::TakeInChargeAlertUseCase>());
  locator.registerSingleton<usecase::SnoozeAlertUseCase>(std::make_shared<usecase::SnoozeAlertUseCase>());
  locator.registerSingleton<usecase::UnsnoozeAlertUseCase>(std::make_shared<usecase::UnsnoozeAlertUseCase>());
  locator.registerSingleton<UpdateDetectionSettingsUseCaseInterface>(
      std::make_shared<usecase::UpdateDetectionSettingsUseCase>());
  popups = std::make_shared<PopupStore>();
  locator.registerSingleton<PopupStore>(popups);
  // The lambda asks the store on each call, so the monitor sees the rooms that polls and events
  // have brought since.
  monitor = std::make_unique<AlertMonitorService>(
      AlertMonitorService::Options{.rooms = [this] { return fleet->allRooms(); }});
  panel = std::make_unique<ui::PanelController>();
  host = std::make_unique<ui::OverlayHost>(*panel, scheduler_);
  window = std::make_unique<Gtk::Window>();
}

void KioskDemoTest::TearDown() {
  // What the syncers and clients said, for a failure's diagnosis.
  if (HasFailure())
    for (const auto& e : logger_.logHistory())
      // View tests load no translations: every key shown is "missing".
      if (e.message.find("MISSING TRANSLATION KEY") == std::string::npos)
        std::fprintf(stderr, "  [%s] %s\n", e.category.c_str(), e.message.c_str());
  // The host is the window's child, so it is detached before being deleted. It goes first because
  // its page reads the stores, poller and monitor torn down below.
  if (window) window->remove();
  host.reset();
  if (stream) {
    stream->dispose();
    // Coroutines still running may hold the stream. A count of 1 means that only the fixture does,
    // so they end while the server and scheduler still exist.
    pumpUntil([&] { return stream.use_count() == 1; });
    stream.reset();
  }
  if (core) core->dispose();
  if (fleet) fleet->clearStore();
  if (apiService) apiService->disposeClients();
  // Stopped only after the stream, the poller and the API clients, which talk to it, have been
  // disposed of.
  server.reset();
  window.reset();
  monitor.reset();
  ErrorDisplayService::resetForTesting();
  // The demo clock and the loopback stream client stay installed until the server, window and
  // monitor are gone.
  scoped_.reset();
  ApiTest::TearDown();
}

// pollEdition_ is created in signInAndPoll, so before that call this gives the running edition's
// period even when fastPolls is set.
base::async::Millis KioskDemoTest::pollPeriod() const {
  if (pollEdition_) return pollEdition_->period;
  return base::async::Millis(fleetPollDelay(KarvoApp::currentApp()));
}

// Without a poller there is nothing in flight, which counts as settled.
bool KioskDemoTest::settled() { return !core || !core->sp_loading(); }

// A failed ASSERT returns from this method only; the caller carries on unless it checks for the
// failure itself.
void KioskDemoTest::pumpUntil(tevra::test::FunctionRef<bool()> done) {
  ASSERT_TRUE(tevra::test::pumpGlib(
      [&] {
        scheduler_.runUntilIdle();
        return done();
      },
      kLoopBound));
}

// Checks `done` before the first advance and after each one. With a limit of 2 s it looks at 0, 1
// and 2 s and advances twice. A limit that is not a whole number of seconds is rounded up: 2.5 s
// advances three times, and the final return makes the last check.
bool KioskDemoTest::waitVirtual(tevra::test::FunctionRef<bool()> done, base::async::Millis limit) {
  for (base::async::Millis waited{0}; waited <= limit; waited += base::async::Millis(1000)) {
    if (!tevra::test::pumpGlib(
            [&] {
              scheduler_.runUntilIdle();
              // Loopback answers take real time but no virtual time. Waiting for settled() lets a
              // poll in flight finish before the clock moves, so a slow machine does not turn into
              // a timeout.
              return done() || settled();
            },
            kLoopBound))
      return false;
    // Lets pending widget work run, since `done` may look at what the page shows.
    ui::test::flush();
    if (done()) return true;
    if (waited == limit) break;
    scheduler_.advance(base::async::Millis(1000));
  }
  return done();
}

void KioskDemoTest::signInAndPoll() {
  apiService = signInDemoCarer(*server, tokens, *session);
  const auto broker = apiService->broker();
  ASSERT_TRUE(broker);
  // A refused login still returns a service, only without a JWT, so the failure is checked before
  // the poller starts.
  ASSERT_FALSE(HasFailure());
  SyncerEnvironment env;
  env.scheduler = &scheduler_;
  env.session = session;
  env.fleetStore = [this] { return fleet; };
  FleetPollServices services = loopbackPollServices();
  if (fastPolls) {
    // Held by the poller too: a poll still out at the end reads it.
    pollEdition_ = std::make_shared<PollEdition>(*fastPolls);
    services.currentApp = [edition = pollEdition_]() -> const KarvoApp* { return edition.get(); };
  }
  core = UlvicoreSPFleet::create(ULVIAPI{broker, server->brokerUrl(), ULVIAPIType::Broker}, tokens, env, services);
  pumpUntil([&] { return !core->sp_loading() && core->isInitialized(); });
  // The organizations are read once the poller is initialized, and the grouped rooms are awaited
  // only after the choice.
  for (const auto& org : fleet->organizationList().peek())
    if (org->organizationLabel() == "tilleuls") fleet->setCurrentOrganization(org);
  pumpUntil([&] { return !fleet->roomsGroupedByRoomset().empty(); });
}

// Needs signInAndPoll first, as it takes the broker from apiService.
void KioskDemoTest::startEventStream() {
  SyncerEnvironment env;
  env.scheduler = &scheduler_;
  env.session = session;
  env.fleetStore = [this] { return fleet; };
  sse::EventStreamServices services;
  useLoopbackStream(services);
  services.shouldAttemptConnection = [](const std::string&) { return ConnectionAttemptDecision{}; };
  stream = sse::UlviCoreSSE::create(ULVIAPI{apiService->broker(), server->brokerUrl(), ULVIAPIType::Broker}, tokens,
                                    env, services);
  // Comparing with the count taken here keeps a stream that is already open from passing for the
  // new one. The 10 s limit leaves room for the first attempt, due after 3 s.
  const int before = server->openStreams();
  ASSERT_TRUE(waitVirtual([&] { return server->openStreams() > before; }, base::async::Millis(10'000)));
}

void KioskDemoTest::showKioskPage() {
  tevra::kiosk::KioskViewOptions options;
  options.scheduler = &scheduler_;
  options.facts = tevra::kiosk::kioskViewFactsFrom(locator);
  // No syncer store here: the page hears of the units left out from the one poller.
  options.facts.unreadCareUnits = [this] { return core ? core->sp_unreadCareUnits() : std::vector<std::string>{}; };
  options.actions = tevra::kiosk::kioskViewActionsFrom(locator);
  options.actions.startAlertMonitor = [this] {
    // The recorder is set before monitoring starts, so the first alert's sound is counted too.
    monitor->setSoundService(&sound);
    monitor->startMonitoring();
  };
  options.actions.stopAlertMonitor = [this] { monitor->stopMonitoring(); };
  // An empty function: the page has no messages to fetch.
  options.actions.fetchMessages = {};
  options.grid.groups = [this] { return fleet->roomsGroupedByRoomset(); };
  options.grid.actions = tevra::kiosk::SensorCardActions::fromLocator();
  options.grid.context = [](const ObservableRoom&) { return tevra::kiosk::SensorCardContext{.organizationSet = true}; };
  options.grid.bodyHeight = [] { return 1080.0; };
  host->setContent(tevra::kiosk::makeKioskView(std::move(options)));
  window->set_default_size(1920, 1080);
  window->add(*host);
  window->show_all();
  // GTK allocates sizes from its main loop, so the width reaches 1920 only after some iterations;
  // before that the cards have no final layout.
  pumpUntil([&] { return host->get_allocated_width() == 1920; });
}

void KioskDemoTest::quietTheServer() {
  // Changes the server's state directly, not through the API. The client learns of it from a later
  // poll or event, hence the wait in virtual time on the monitor.
  for (auto& [oid, room] : server->state().rooms)
    if (room.organizationLabel == "tilleuls" && room.alertId) server->state().takeInCharge(oid, "night@x", kDemoNow);
  ASSERT_TRUE(waitVirtual([&] { return monitor->activeAlertRooms().empty(); }));
}

// Candidates come from the groups shown, but quietness is judged by the server's condition, where
// only `sleeping` counts. The first match is returned, so a test wanting a second room puts the
// first one's oid in `skip`.
std::shared_ptr<ObservableRoom> KioskDemoTest::quietShownRoom(const std::set<std::string>& skip) {
  for (const auto& group : fleet->roomsGroupedByRoomset())
    for (const auto& room : group.rooms) {
      const std::string oid = room->oid().value_or("");
      const auto* demo = server->state().room(oid);
      if (demo && demo->condition == tevra::demo::Condition::sleeping && !skip.count(oid)) return room;
    }
  return nullptr;
}

// Searches the host's content, so showKioskPage must have run.
Gtk::Widget* KioskDemoTest::cardOf(const ObservableRoom& room) {
  auto grids = ui::test::findAll(*host->content(), "kioskGrid");
  if (grids.empty()) return nullptr;
  return tevra::kiosk::kioskGridCard(*grids.front(), room);
}

bool KioskDemoTest::cardShowsAlert(const ObservableRoom& room) {
  ui::test::flush();
  auto* card = cardOf(room);
  if (!card) return false;
  const auto areas = ui::test::findAll(*card, "sensorStatusArea");
  // All three must hold: a single status area, its alert class, and a take-in-charge button on the
  // card.
  return areas.size() == 1 && areas.front()->get_style_context()->has_class("status-alert") &&
         !ui::test::findAll(*card, "acknowledgeButton").empty();
}

void KioskDemoTest::takeInChargeFromCard(const ObservableRoom& room) {
  auto* card = cardOf(room);
  ASSERT_TRUE(card);
  // Dialogs are counted relative to those already open: from 0, the card's button brings 1 and
  // confirming brings back 0.
  const int dialogs = host->dialogCount();
  ui::test::find<Gtk::Button>(*card, "acknowledgeButton").clicked();
  pumpUntil([&] { return host->dialogCount() == dialogs + 1; });
  ui::test::find<Gtk::Button>(*host, "confirmButton").clicked();
  pumpUntil([&] { return host->dialogCount() == dialogs; });
}

std::string KioskDemoTest::snackBarKey() const {
  auto* bar = host->snackBar();
  if (!bar) return "";
  auto labels = ui::test::findAll(*bar, "snackBarMessage");
  if (labels.empty()) return "";
  // View tests load no translations, so the label's text is the key itself. The cast relies on the
  // widget of this name being a label.
  return static_cast<Gtk::Label*>(labels.front())->get_text();
}

bool KioskDemoTest::translated(const std::string& key) {
  for (const char* language : {"en", "fr", "nl"}) {
    std::ifstream in(std::filesystem::path(TEVRA_SOURCE_DIR) / "ulvi_common" / "assets" / "lang" /
                     (std::string(language) + ".json"));
    // Parsing without exceptions turns a missing or malformed file into a value holding no key, so
    // the answer is false and nothing is thrown.
    const auto table = base::json::Json::parse(in, nullptr, false);
    const auto it = table.find(key);
    if (it == table.end() || !it->is_string() || it->get<std::string>().empty()) return false;
  }
  return true;
}

}  // namespace tevra::faults
