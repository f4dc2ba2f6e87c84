/*
 * Runs admin pages against an in-process demonstration server, with the stores filled by real
 * syncers instead of by hand. SetUp() builds the server, stores, use cases and window without
 * signing in; signInAdmin() then picks the open API or the broker by the organization's home,
 * waits for its fleet and runs a full user sync; show() puts a page on the window. Many services
 * are lambdas that read the fixture's members when called, so they pick up apiService and
 * userSync, which are set at sign-in. Waits go through pumpUntil(), which drives the virtual
 * scheduler and the GLib loop together.
 */
#include "tests/tevra/presentation/features/admin/support/admin_demo_fixture.h"

#include <gtkmm/window.h>

#include <cstdio>

#include "base/sys/clock.h"
#include "tests/faults/support/demo_carer.h"
#include "tests/support/demo/demo_server.h"
#include "tests/support/demo/demo_state.h"
#include "tests/support/drive.h"
#include "tests/tevra/support/ui_test.h"
#include "tests/ulvi_common/domain/store/fleet/fleet_fixture.h"
#include "ulvi_common/api/api_client_factory.h"
#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/api/syncer/sp/fleet/sp_oldapi_fleet.h"
#include "ulvi_common/api/syncer/sp/fleet/sp_ulvicore_fleet.h"
#include "ulvi_common/api/syncer/sp/user/sp_user.h"
#include "ulvi_common/api/syncer/sse/sse.h"
#include "ulvi_common/core/models/interfaces/current_organization_interface.h"
#include "ulvi_common/core/models/interfaces/user_access_rights_service_interface.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/domain/store/notificationChannel/notification_channel_store.h"
#include "ulvi_common/domain/store/ulviuser/ulvi_user_store.h"
#include "ulvi_common/domain/usecase/notificationChannel/create_notification_channel_use_case.h"
#include "ulvi_common/domain/usecase/notificationChannel/delete_notification_channel_use_case.h"
#include "ulvi_common/domain/usecase/notificationChannel/update_notification_channel_use_case.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/panel_controller.h"
#include "ulvi_common/services/error_display_service.h"
#include "ulvi_common/services/user_access_rights_service.h"

namespace tevra::admin::test {

using namespace ulvi;
using namespace ulvi::syncer;

namespace {

// The demo fixture's "now": 2026-03-02T09:00:00Z.
constexpr std::int64_t kDemoNow = 1'772'442'000'000'000;
// How long the loop may take over one step; only a bound for a failure, never a wait.
constexpr base::async::Millis kLoopBound{60'000};

// The wall clock at the demo's "now", moving with virtual time, so that dates and token expiries agree with the
// server's.
struct DemoClock final : base::sys::Clock {
  // Notes the scheduler's time at construction; that moment reads as kDemoNow.
  explicit DemoClock(base::async::Scheduler& s) : scheduler(s), start(s.now()) {}
  std::chrono::system_clock::time_point now() const override {
    // Adds the virtual time elapsed since start: after the scheduler advances by 5 s, this reads
    // kDemoNow plus 5 s. The cast brings the scheduler's duration to the system clock's own tick.
    return std::chrono::system_clock::time_point(std::chrono::microseconds(kDemoNow)) +
           std::chrono::duration_cast<std::chrono::system_clock::duration>(scheduler.now() - start);
  }
  base::async::Scheduler& scheduler;
  base::async::TimePoint start;
};

}  // namespace

// Holds the overrides that last for one test. The order of members matters: scopedClock refers to
// clock, so clock is built first and destroyed after it.
struct AdminDemoTest::Scoped {
  explicit Scoped(base::async::Scheduler& s) : clock(s) {}
  DemoClock clock;
  base::sys::ScopedClock scopedClock{clock};
  ulvi::sse::ScopedSseHttpClient sseHttp{[] { return tevra::faults::loopbackHttp(); }};
};

// Defaulted here, below the definition of Scoped, because destroying the owned object needs its
// complete type.
AdminDemoTest::AdminDemoTest() = default;
AdminDemoTest::~AdminDemoTest() = default;

void AdminDemoTest::SetUp() {
  ApiTest::SetUp();
  // Turns these log categories on so that TearDown() has their messages to print when a test
  // fails.
  for (auto c : {"SYNCER", "API", "USER"}) logger_.setCategoryStatus(c, true);
  ErrorDisplayService::resetForTesting();
  // Comes before the server and the stores so that whatever reads the clock while they are built
  // gets the demo's time.
  scoped_ = std::make_unique<Scoped>(scheduler_);
  tevra::demo::DemoServerOptions o;
  o.nowMicros = kDemoNow;
  o.log = [](const std::string&) {};
  // Runs before the server is constructed, so changes made to the options here take effect.
  configureServer(o);
  server = std::make_unique<tevra::demo::DemoServer>(o);
  useServers(server->logisticUrl(), server->brokerUrl(), server->openapiUrl(), server->pellamUrl());
  session = std::make_shared<ulvi::test::FakeSession>();
  locator.registerSingleton<UserAccessRightsServiceInterface>(std::make_shared<UserAccessRightsServiceImpl>());
  fleet = ulvi::test::registerTestFleetStore(locator, session, scheduler_);
  locator.registerSingleton<CurrentOrganizationInterface>(fleet);

  ULVIUserStoreServices u;
  u.session = [this] { return session; };
  u.fleet = [this] { return fleet; };
  users = std::make_shared<ULVIUserStore>(u);
  locator.registerSingleton<ULVIUserStore>(users);

  // The channel use cases over the signed-in session's servers, as start-up registers them.
  usecase::NotificationChannelServices cs;
  // Evaluated on each call. Before sign-in apiService is null, so the broker and openapi clients
  // stay unset while the URLs are already filled in.
  cs.servers = [this] {
    usecase::AccountServers s;
    s.editionActive = true;
    s.brokerEnabled = true;
    if (apiService) {
      s.broker = apiService->broker();
      s.openapi = apiService->openapi();
    }
    s.brokerUrl = server->brokerUrl();
    s.logisticUrl = server->logisticUrl();
    s.openapiUrl = server->openapiUrl();
    return s;
  };
  cs.fleet = [this] { return fleet; };
  // The channel store is created further down, after the use cases that read it, hence the lookup
  // at call time and the null case.
  cs.channels = [this] { return channels ? &channels->observableNotificationChannels() : nullptr; };
  cs.http = [] { return tevra::faults::loopbackHttp(); };
  // The signed-in administrator (there is no login store here): the open API files a new notification user
  // under a roomset this account is authorised on.
  cs.currentUserOid = [this]() -> std::optional<std::string> {
    // Gives no value while no organization is current, or when the server has no administrator
    // under the name built from its label.
    const auto org = fleet ? fleet->currentOrganization() : nullptr;
    if (!org) return std::nullopt;
    const auto* admin = server->state().user("admin@" + org->organizationLabel() + ".demo.example");
    return admin ? std::optional<std::string>(admin->oid) : std::nullopt;
  };
  // One deletion use case serves both the locator and the channel store, which gets it wrapped in
  // a StoreChannelDeletion.
  auto deletion = std::make_shared<usecase::DeleteNotificationChannelUseCase>(cs);
  locator.registerSingleton<usecase::DeleteNotificationChannelUseCase>(deletion);
  // The channel dialog's saves.
  locator.registerSingleton<usecase::CreateNotificationChannelUseCase>(
      std::make_shared<usecase::CreateNotificationChannelUseCase>(cs));
  locator.registerSingleton<usecase::UpdateNotificationChannelUseCase>(
      std::make_shared<usecase::UpdateNotificationChannelUseCase>(cs));

  NotificationChannelStoreServices c;
  c.fleet = [this] { return fleet; };
  c.scheduler = &scheduler_;
  c.deleteUseCase = [deletion] { return std::make_shared<usecase::StoreChannelDeletion>(deletion); };
  // The list is empty until signInAdmin() has made userSync. The syncer needs this store and the
  // store asks for the syncer; reading the member on call lets the store be built first.
  c.syncers = [this] {
    std::vector<std::shared_ptr<KarvoDataSyncer>> out;
    if (userSync) out.push_back(userSync);
    return out;
  };
  channels = std::make_shared<NotificationChannelStore>(c);
  locator.registerSingleton<NotificationChannelStore>(channels);

  // The host is built on the panel, so the panel comes first. The two are joined to the window
  // later, in show().
  panel = std::make_unique<ui::PanelController>();
  host = std::make_unique<ui::OverlayHost>(*panel, scheduler_);
  window = std::make_unique<Gtk::Window>();
}

void AdminDemoTest::TearDown() {
  // Log history is printed for failed tests alone, without the missing-translation lines.
  if (HasFailure())
    for (const auto& e : logger_.logHistory())
      if (e.message.find("MISSING TRANSLATION KEY") == std::string::npos)
        std::fprintf(stderr, "  [%s] %s\n", e.category.c_str(), e.message.c_str());
  // Detaches the host from the window before the host is destroyed. The null checks here and below
  // cover a test that ended before the member was set.
  if (window) window->remove();
  host.reset();
  // The syncers are disposed before the stores they fill are cleared, and the clients before the
  // server they call is destroyed.
  if (userSync) userSync->dispose();
  if (core) core->dispose();
  if (open) open->dispose();
  if (channels) channels->observableNotificationChannels().clear();
  if (fleet) fleet->clearStore();
  if (apiService) apiService->disposeClients();
  server.reset();
  window.reset();
  ErrorDisplayService::resetForTesting();
  // Drops the demo clock and the SSE override before the base fixture is taken down.
  scoped_.reset();
  ApiTest::TearDown();
}

// The condition is tested after due scheduler tasks have run. A timeout is a fatal failure, but
// ASSERT_TRUE returns from this method alone: the caller carries on unless it checks HasFailure()
// itself.
void AdminDemoTest::pumpUntil(tevra::test::FunctionRef<bool()> done) {
  ASSERT_TRUE(tevra::test::pumpGlib(
      [&] {
        scheduler_.runUntilIdle();
        return done();
      },
      kLoopBound));
}

// Needs SetUp() to have run. On return the organization is current, its rooms are loaded and the
// user sync has finished. The assertions leave this method early, so after a failed one the later
// members may still be unset.
void AdminDemoTest::signInAdmin(const std::string& organization) {
  const auto* demo = server->state().organization(organization);
  ASSERT_TRUE(demo) << organization;
  SyncerEnvironment env;
  env.scheduler = &scheduler_;
  env.session = session;
  env.fleetStore = [this] { return fleet; };
  // Hides the member of the same name, which is why the store is reached as this->users below.
  // Both branches set it before it is dereferenced.
  std::optional<ULVIAPI> users;
  if (demo->home == tevra::demo::Home::openapi) {
    // An organization the open API serves: its administrator signs in there, its fleet and its notification
    // users come from there.
    api::ApiClientFactory::Options o;
    o.newHttpClient = [] { return tevra::faults::loopbackHttp(); };
    apiService = std::make_shared<api::KarvoApiService>(std::make_shared<api::ApiClientFactory>(tokens, o));
    tevra::test::driveGlib(apiService->initialize());
    const auto openapi = apiService->openapi();
    ASSERT_TRUE(openapi);
    const std::string username = "admin@" + organization + ".demo.example";
    auto login = tevra::test::driveGlib(
        openapi->userAuthenticatePost({.username = username, .password = "demo-pass-27", .organizationLabel = "*"}));
    ASSERT_EQ(login.statusCode(), 200) << login.bodyString;
    // The token and the session's user are filed under the same open API URL that the syncer is
    // created with, and before it is created.
    tokens->setUserJWT(server->openapiUrl(), (*login.body)["data"]["jwt"].get<std::string>());
    session->users.set(server->openapiUrl(), ulvi::test::FleetWorld::makeUser({{"oid", (*login.body)["data"]["oid"]},
                                                                               {"role", 4},
                                                                               {"organizationLabel", organization},
                                                                               {"username", username}}));
    open = OldApiSPFleet::create(ULVIAPI{openapi, server->openapiUrl(), ULVIAPIType::OpenAPI}, tokens, env,
                                 tevra::faults::loopbackPollServices());
    // The first poll waits for a delay in virtual time; advancing by exactly that delay makes it
    // due without real waiting.
    scheduler_.advance(OldApiSPFleet::kFirstPollDelay);
    pumpUntil([&] { return !open->sp_loading(); });
    users = ULVIAPI{openapi, server->openapiUrl(), ULVIAPIType::OpenAPI};
  } else {
    apiService = tevra::faults::signInDemoAdmin(*server, tokens, *session, organization);
    const auto broker = apiService->broker();
    ASSERT_TRUE(broker);
    // The sign-in helper may have recorded a failure of its own; this stops before a syncer is
    // started on a bad session.
    ASSERT_FALSE(HasFailure());
    core = UlvicoreSPFleet::create(ULVIAPI{broker, server->brokerUrl(), ULVIAPIType::Broker}, tokens, env,
                                   tevra::faults::loopbackPollServices());
    pumpUntil([&] { return !core->sp_loading() && core->isInitialized(); });
    // The same broker client and URL as for the fleet, but marked UlviCore for the user syncer,
    // where the fleet syncer takes Broker.
    users = ULVIAPI{broker, server->brokerUrl(), ULVIAPIType::UlviCore};
  }
  // Matches by label. If the fleet holds no such organization, none is selected here and the wait
  // below is what fails.
  for (const auto& org : fleet->organizationList().peek())
    if (org->organizationLabel() == organization) fleet->setCurrentOrganization(org);
  pumpUntil([&] { return fleet->currentOrganization() && !fleet->allRooms().empty(); });

  SPUserServices s;
  s.userStore = this->users;
  s.channelStore = channels;
  s.session = session;
  s.currentOrganization = fleet;
  s.fleet = fleet;
  // Captures a copy of the URL, so the callback does not depend on the server object later.
  s.brokerUrl = [url = server->brokerUrl()] { return url; };
  userSync = SPUserAndNotificationChannel::create(*users, tokens, env, s);
  // Syncs explicitly, so a page shown after this method finds users and channels already loaded.
  auto sync = userSync->performFullSync();
  pumpUntil([&] { return sync.isReady(); });
  sync.get();
}

// Takes ownership of the page and adds the host to the window. A GTK window holds a single child,
// so call this once per test and use resize() for another size. Returns once the host has been
// allocated the requested width.
void AdminDemoTest::show(std::unique_ptr<Gtk::Widget> page, int width, int height) {
  host->setContent(std::move(page));
  window->set_default_size(width, height);
  window->add(*host);
  window->show_all();
  pumpUntil([&] { return host->get_allocated_width() == width; });
  ui::test::flush();
}

void AdminDemoTest::resize(int width, int height) {
  window->resize(width, height);
  // Waits on the width alone; the height is not checked. Tasks that the new width queued are then
  // run, and flushed to the widgets, before the caller looks at the page.
  pumpUntil([&] { return host->get_allocated_width() == width; });
  scheduler_.runUntilIdle();
  ui::test::flush();
}

}  // namespace tevra::admin::test
