// Usage events against loopback open API and broker servers: body and target server, the session and
// edition gates, the mixin, and failures that are printed once and never retried.
#include "ulvi_common/services/tracking/event_tracking_service.h"

#include <gtest/gtest.h>

#include "base/json/json.h"
#include "base/net/soup_http_client.h"
#include "tests/support/drive.h"
#include "tests/support/net/fake_server.h"
#include "tests/ulvi_common/api/api_fixture.h"
#include "ulvi_common/api/api_client_factory.h"
#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/core/models/observables/observable_organization_records.h"
#include "ulvi_common/services/tracking/admin_action_tracking_service.h"
#include "ulvi_common/services/tracking/event_tracking_mixin.h"

namespace ulvi {
namespace {

using base::json::Json;
using tevra::test::FakeServer;
using tevra::test::Reply;

// Has to match the osVersion text given in services(), preceded by the system name.
const std::string kDevice = "Linux 6.1.0-18-amd64 #1 SMP Debian";
// Ends with the separator, so a test gets the full fingerprint by appending the event's
// description.
const std::string kPrefix = "App: tevra | Platform: linux | " + kDevice + " | 1.2.3+42 | ";

// Each address of the edition gets its own loopback server, so the server that recorded a request
// shows where the service routed it.
class EventTrackingTest : public api::test::ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    // Only these two servers answer the event path; the logistic and pellam servers are given no
    // route for it.
    for (auto* server : {&openapi_, &broker_}) server->route("POST", "/kiosk/ev", Reply::json(R"({"data":true})"));
    env_.set("TEVRA_TEST_SERVER", "1");
    env_.set("TEVRA_TEST_OPENAPI_URL", openapi_.baseUrl());
    env_.set("TEVRA_TEST_PELLAM_URL", pellam_.baseUrl());
    env_.set("API_ulvicoreBrokerEu_url", broker_.baseUrl());
    env_.set("API_ulvicoreLogistic_url", logistic_.baseUrl());
    runEdition("com.karvo.tevra");
    app_ = KarvoApp::currentApp();
    api::ApiClientFactory::Options o;
    // A proxy configured on the machine must not come between the client and the loopback servers.
    o.newHttpClient = [] {
      base::net::SoupHttpClientOptions s;
      s.useSystemProxy = false;
      return std::make_shared<base::net::SoupHttpClient>(s);
    };
    apis_ = std::make_shared<api::KarvoApiService>(std::make_shared<api::ApiClientFactory>(tokens, o));
    // The server addresses are set in the environment before this point; a test that changes one
    // later has to dispose the clients and initialise again.
    pump(apis_->initialize());
    organization_->setOrganizationLabel("tilleuls");
  }
  void TearDown() override {
    apis_->disposeClients();
    ApiTest::TearDown();
  }

  // The first four functions read the fixture's fields when called, not when the service is built,
  // so a test can switch loggedIn_ or app_ on a service that already exists. The fixed version and
  // uuid make fingerprints predictable.
  EventTrackingService::Services services() {
    EventTrackingService::Services s;
    s.isLoggedIn = [this] { return loggedIn_; };
    s.currentOrganization = [this] { return organization_; };
    s.apiService = [this] { return apis_; };
    s.currentApp = [this] { return app_; };
    s.osVersion = [] { return std::string("6.1.0-18-amd64 #1 SMP Debian"); };
    s.newUuid = [] { return std::string("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d"); };
    return s;
  }
  // The record is stored under the broker's base URL. The assertion leaves only this helper when
  // it fails, not the test that called it.
  void migrate() {
    organization_->SourceDTO_ErpData().set(broker_.baseUrl(), ulvicore::Organization{.readyToMigrate = true});
    ASSERT_TRUE(organization_->orgIsMigrated());
  }
  // Runs a task to its end against real sockets: each turn drains the manual scheduler, where the
  // coroutines continue, while pumpGlib drives the main loop for the network. If pumpGlib gives
  // false, the assertion returns before get() is reached.
  template <class T>
  void pump(base::async::Task<T> task) {
    ASSERT_TRUE(tevra::test::pumpGlib([&] {
      scheduler_.runUntilIdle();
      return task.isReady();
    }));
    task.get();
  }
  static Json body(const tevra::test::RecordedRequest& r) { return Json::parse(r.body); }

  FakeServer openapi_;
  FakeServer broker_;
  FakeServer logistic_;
  FakeServer pellam_;
  std::shared_ptr<api::KarvoApiService> apis_;
  std::shared_ptr<ObservableOrganization> organization_ = std::make_shared<ObservableOrganization>();
  // Not owned. It is a snapshot of the current app, so it has to be read again after each
  // runEdition().
  const KarvoApp* app_ = nullptr;
  bool loggedIn_ = true;
};

TEST_F(EventTrackingTest, ARouteChangeGoesToTheServerThatOwnsTheOrganization) {
  EventTrackingService service(services());
  pump(service.trackRouteChange("/home"));
  ASSERT_EQ(openapi_.requestsTo("/kiosk/ev").size(), 1u);
  // With no earlier route the origin is reported as "/". The path is "/" plus the route name,
  // hence "//home" for "/home".
  const std::string data = "Route changed from / to /home";
  const Json expected = {
      {"fingerprint", kPrefix + data}, {"action", "route_change"}, {"path", "//home"}, {"data", data}};
  const auto sent = body(openapi_.requestsTo("/kiosk/ev")[0]);
  EXPECT_EQ(sent.dump(), expected.dump());  // keys in this order
  // The fingerprint is not fixed at start: it now carries the description of the event just sent.
  EXPECT_EQ(service.fingerprint(), kPrefix + data);

  // A migrated organization's events go to the broker instance, with the description as data too.
  migrate();
  pump(service.trackRouteChange("/home"));
  ASSERT_EQ(broker_.requestsTo("/kiosk/ev").size(), 1u);
  EXPECT_EQ(
      body(broker_.requestsTo("/kiosk/ev")[0]).dump(),
      (Json{{"fingerprint", kPrefix + data}, {"action", "route_change"}, {"path", "//home"}, {"data", kPrefix + data}})
          .dump());
  // Still one from before the migration: the event moved to the broker and was not sent to both.
  EXPECT_EQ(openapi_.requestsTo("/kiosk/ev").size(), 1u);
}

TEST_F(EventTrackingTest, EventsOfTheTableCarryTheirActionPathAndData) {
  EventTrackingService service(services());
  // The call is wrapped in a function so that no event starts while the table is being built; each
  // one is sent inside the loop, after the recorded requests are cleared.
  struct Case {
    std::function<base::async::Task<void>()> track;
    std::string action, path, data;
  };
  // The path is "/" plus the screen name. For trackUserAction the first argument becomes the
  // action itself, and a third argument replaces the standard "User action: ..." text.
  const std::vector<Case> cases{
      {[&] { return service.trackAppStart(); }, "app_start", "/application", "Application started"},
      {[&] { return service.trackScreenClose("login_screen"); }, "screen_close", "/login_screen",
       "Screen closed: login_screen"},
      {[&] { return service.trackButtonClick("sign_in_button", "login_form"); }, "button_click", "/login_form",
       "Button: sign_in_button on login_form"},
      {[&] { return service.trackUserAction("search_users", "users_management_screen"); }, "search_users",
       "/users_management_screen", "User action: search_users in users_management_screen"},
      {[&] { return service.trackUserAction("search_users", "users_management_screen", "Search query: ann"); },
       "search_users", "/users_management_screen", "Search query: ann"},
      {[&] { return service.trackError("user_delete_failed", "users_management_screen", "403"); }, "error",
       "/users_management_screen", "Error: user_delete_failed - 403"},
  };
  for (const auto& c : cases) {
    openapi_.clearRequests();
    pump(c.track());
    ASSERT_EQ(openapi_.requestsTo("/kiosk/ev").size(), 1u) << c.action;
    const auto sent = body(openapi_.requestsTo("/kiosk/ev")[0]);
    EXPECT_EQ(sent["action"], c.action);
    EXPECT_EQ(sent["path"], c.path);
    EXPECT_EQ(sent["data"], c.data);
  }
}

TEST_F(EventTrackingTest, NothingIsSentWithoutAStaffUserOrWithoutTheBrokerInTheEdition) {
  loggedIn_ = false;  // before login, or a kiosk holding only its own session
  EventTrackingService service(services());
  pump(service.trackAppStart());
  EXPECT_TRUE(printed("Utilisateur non connecté, événement ignoré"));
  // The service became ready although initialize() was never called here and the event was
  // dropped, so tracking initialises it before the login gate ends the call.
  EXPECT_TRUE(service.isInitialized());

  // A migrated organization in an edition without the broker instance.
  loggedIn_ = true;
  migrate();
  runEdition("drenik");
  // services() hands out app_, so without this line the service would still see the earlier
  // edition.
  app_ = KarvoApp::currentApp();
  // Guards the premise: if this edition had the broker, the empty request lists below would prove
  // something else.
  ASSERT_FALSE(app_->enable_API_ulvicoreBrokerEu());
  pump(service.trackAppStart());  // a request sent would have been answered before the task ended
  // The open API must not serve as a substitute when the broker is absent.
  EXPECT_TRUE(openapi_.requests().empty());
  EXPECT_TRUE(broker_.requests().empty());
}

TEST_F(EventTrackingTest, AFailedSendIsPrintedOnceAndNotRetried) {
  // Takes the place of the successful answer registered in SetUp for the same path.
  openapi_.route("POST", "/kiosk/ev", Reply::text("boom", 500));
  EventTrackingService service(services());
  pump(service.trackAppClose());
  EXPECT_EQ(openapi_.requestsTo("/kiosk/ev").size(), 1u);
  EXPECT_TRUE(printed("Réponse non optimale (OpenAPI): 500"));

  // A server that is gone: the error is printed, nothing reaches the caller.
  auto gone = std::make_unique<FakeServer>();
  // A server that was started and then destroyed leaves an address where nothing listens. The URL
  // has to be read before reset().
  env_.set("TEVRA_TEST_OPENAPI_URL", gone->baseUrl());
  gone.reset();
  apis_->disposeClients();
  pump(apis_->initialize());
  pump(service.trackAppClose());
  EXPECT_TRUE(printed("Erreur lors de l'envoi de l'événement"));
}

TEST_F(EventTrackingTest, TheFingerprintOfInitialisationKeepsOnlyWordCharacters) {
  auto s = services();
  s.osVersion = [] { return std::string("6.1 #1 SMP"); };
  EventTrackingService service(s);
  pump(service.initialize());
  // Each character outside letters, digits and underscore becomes one underscore: "Linux 6.1 #1
  // SMP" gives "Linux_6_1__1_SMP", with two in a row for the space and the "#". The first eight
  // characters of the uuid follow.
  EXPECT_EQ(service.fingerprint(), "ulvi_Linux_6_1__1_SMP_0a1b2c3d");

  s.newUuid = []() -> std::string { throw std::runtime_error("no random source"); };
  EventTrackingService broken(s);
  pump(broken.initialize());
  // Compares only the start, because the text after "ulvi_unknown_" is not fixed by the test.
  // Initialisation still completes when the uuid source throws.
  EXPECT_EQ(broken.fingerprint()->rfind("ulvi_unknown_", 0), 0u);
}

TEST_F(EventTrackingTest, TheMixinSendsOnlyOnceItKnowsItsScreen) {
  EventTrackingService service(services());
  {
    // The mixin gets a plain pointer, so the service is declared outside the block and outlives
    // it.
    EventTrackingMixin mixin(&service);
    mixin.trackButtonClick("invite_user_button");  // before initEventTracking: nothing
    mixin.initEventTracking("users_management_screen");
    mixin.trackUserAction("open_invite_dialog", "User invitation dialog opened");
  }  // destroyed: the screen-close event
  // The mixin's calls give the test no task to pump, so it waits for the requests themselves:
  // screen_open from initEventTracking, the user action, and screen_close from the destructor.
  ASSERT_TRUE(openapi_.waitForRequests(3));
  std::vector<std::string> actions;
  for (const auto& r : openapi_.requestsTo("/kiosk/ev")) actions.push_back(body(r)["action"].get<std::string>());
  std::sort(actions.begin(), actions.end());  // sent independently: any order
  EXPECT_EQ(actions, (std::vector<std::string>{"open_invite_dialog", "screen_close", "screen_open"}));

  openapi_.clearRequests();
  AdminActionTrackingService admin(&service);
  // The false argument marks the invitation as failed, which turns the event into an error report
  // with "_failed" added to the action name. The organization, the channel and the acting user are
  // not passed, so the text shows their defaults.
  pump(admin.trackInvitationSent("ann@home.test", 2, false, "409"));
  const auto sent = body(openapi_.requestsTo("/kiosk/ev").at(0));
  EXPECT_EQ(sent["data"],
            "Error: invitation_sent_failed - Failed to send invitation to: ann@home.test in karvo with "
            "role 2 via unknown by current_user. Error: 409");
}

}  // namespace
}  // namespace ulvi
