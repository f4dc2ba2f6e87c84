// The event video player for demonstration alerts, in-process against the demonstration server on the GLib
// loop (bounded waits): the real URL lookup over the real API clients, then GStreamer playing the server's
// clip; the capture whose answer has no token ends in the not-available state.
#include <glib.h>
#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include <functional>

#include "base/async/glib_scheduler.h"
#include "base/net/soup_http_client.h"
#include "tests/support/demo/demo_server.h"
#include "tests/support/drive.h"
#include "tests/support/function_ref.h"
#include "tests/ulvi_common/api/api_fixture.h"
#include "tevra/presentation/features/video_player/media/media_player.h"
#include "tevra/presentation/features/video_player/store/video_player_store.h"
#include "tevra/presentation/features/video_player/widgets/tevra_video_player.h"
#include "ulvi_common/api/api_client_factory.h"
#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/core/models/observables/observable_alert.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/user.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/data/network/rest/rest_client.h"
#include "ulvi_common/domain/usecase/alert/get_video_url_use_case.h"

namespace tevra::video_player {
namespace {

using namespace std::chrono_literals;
using tevra::test::driveGlib;

// Starts a demonstration server in the test's own process, signs in to its logistic and broker
// services, and then shows two of its alerts one after the other in the real player widget. The
// fixture builds outward from the server: environment, edition, scheduler, API clients, tokens,
// and last the store that the widgets look videos up through. The test shows a widget, pumps the
// loop until the player or the store reports, and checks the state layer. Both widgets share one
// store, so the second wait has to tell its own result from the first one's.
constexpr std::int64_t kNow = 1'772'442'000'000'000;

// The pipeline reports from its own threads: the loop waits on those events, the bound only ends a stuck run.
bool pump(tevra::test::FunctionRef<bool()> done, std::chrono::milliseconds bound = 30s) {
  return tevra::test::pumpGlib(done, bound);
}

class VideoPlayerDemoTest : public ulvi::api::test::ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    // The skip leaves SetUp here with the server, API and store still unset, and TearDown runs all
    // the same.
    if (!ensureMediaEngine()) GTEST_SKIP() << "no GStreamer";
    demo::DemoServerOptions o;
    o.nowMicros = kNow;
    o.log = [](const std::string&) {};
    server = std::make_unique<demo::DemoServer>(o);
    env_.set("API_ulvicoreLogistic_url", server->logisticUrl());
    env_.set("API_ulvicoreBrokerEu_url", server->brokerUrl());
    env_.set("TEVRA_TEST_SERVER", "1");
    env_.set("TEVRA_TEST_OPENAPI_URL", server->openapiUrl());
    env_.set("TEVRA_TEST_PELLAM_URL", server->pellamUrl());
    runEdition("tevra");
    onGlib.emplace(glib);
    ulvi::api::ApiClientFactory::Options f;
    f.newHttpClient = [] {
      base::net::SoupHttpClientOptions options;
      // The server runs in this process, so a proxy configured on the machine must not come
      // between.
      options.useSystemProxy = false;
      return std::make_shared<base::net::SoupHttpClient>(options);
    };
    api = std::make_unique<ulvi::api::KarvoApiService>(std::make_shared<ulvi::api::ApiClientFactory>(tokens, f));
    driveGlib(api->initialize());
    // Each service issues its own token, kept under that client's base URL, so one sign-in would
    // not cover both.
    for (const auto& core : {api->logistic(), api->broker()}) {
      auto r = driveGlib(core->userAuthenticatePost(
          {.username = "admin@beaulieu.demo.example", .password = "demo-pass-27", .organizationLabel = "*"}));
      // Body, data and token may each be missing, so they are tested in that order before the
      // dereference below; the raw answer explains a failure.
      ASSERT_TRUE(r.body && r.body->data && r.body->data->jwt) << r.bodyString;
      tokens->setUserJWT(core->client()->baseUrl(), *r.body->data->jwt);
    }
    servers = {.editionActive = true,
               .brokerEnabled = true,
               .brokerUrl = server->brokerUrl(),
               .logisticUrl = server->logisticUrl(),
               .openapiUrl = server->openapiUrl()};
    // The use case gets a function that copies the fixture's servers when called, so it must not
    // be used after the fixture is gone.
    auto useCase = std::make_shared<ulvi::usecase::GetVideoUrlUseCase>([this] { return servers; });
    store = std::make_shared<VideoPlayerStore>(
        [useCase](ulvi::usecase::GetVideoUrlParams p) { return useCase->execute(std::move(p)); });
  }
  // The window goes first and takes its managed player along, then the clients are disposed while
  // their server still exists. The scheduler's scope ends after both.
  void TearDown() override {
    window.reset();
    // Null when SetUp skipped before creating it.
    if (api) api->disposeClients();
    server.reset();
    onGlib.reset();
    ApiTest::TearDown();
  }

  // The capture id is built from the alert's id, so alert "7" becomes "cap-7"; the test compares
  // the store's video id with the same form.
  std::shared_ptr<ulvi::ObservableAlert> demoAlert(const demo::DemoAlert& a) {
    auto alert = std::make_shared<ulvi::ObservableAlert>(
        ulvi::AlertInit{.apiType = ulvi::ApiType::ulvicore, .id = a.id, .instanceUrl = server->logisticUrl()});
    alert->setUlvicoreCaptureId(std::string("cap-" + a.id));
    return alert;
  }
  // Assigning the new window destroys the previous one with its player, so a reference returned by
  // an earlier call is dead after the next.
  TevraVideoPlayer& show(std::shared_ptr<ulvi::ObservableAlert> alert) {
    window = std::make_unique<Gtk::Window>();
    window->set_default_size(640, 480);
    TevraVideoPlayer::Deps deps;
    deps.store = store;
    deps.scheduler = &glib;
    auto* player = Gtk::manage(new TevraVideoPlayer(std::move(alert), std::move(deps)));
    window->add(*player);
    window->show_all();
    return *player;
  }

  // Declared first, so it is destroyed last, after the members that point to it.
  base::async::GlibScheduler glib;
  std::optional<base::async::ScopedScheduler> onGlib;
  std::unique_ptr<demo::DemoServer> server;
  std::unique_ptr<ulvi::api::KarvoApiService> api;
  ulvi::usecase::VideoServers servers;
  std::shared_ptr<VideoPlayerStore> store;
  std::unique_ptr<Gtk::Window> window;
};

TEST_F(VideoPlayerDemoTest, PlaysTheServersClipAndShowsNotAvailableWithoutAToken) {
  const auto& alerts = server->state().alerts;
  // With fewer than two, back and front would be the same alert, and the cases below need
  // different ones.
  ASSERT_GE(alerts.size(), 2u);
  auto& player = show(demoAlert(alerts.back()));
  // The player may not exist yet, hence the null test; a positive duration means the stream has
  // reported.
  ASSERT_TRUE(pump([&] { return player.player() && player.player()->duration() > 0ms; }))
      << store->toString() << "\nstate layer " << static_cast<int>(player.stateLayer());
  EXPECT_TRUE(player.streamStarted());
  EXPECT_TRUE(pump([&] { return player.player()->playing(); }));
  EXPECT_EQ(player.stateLayer(), TevraVideoPlayer::StateLayer::none);

  auto& other = show(demoAlert(alerts.front()));
  // Not loading alone would also hold for the first alert's finished lookup, so the wait asks for
  // this alert's video id too.
  ASSERT_TRUE(pump([&] { return !store->isLoading() && store->videoId() == "cap-" + alerts.front().id; }));
  EXPECT_TRUE(store->isVideoNotAvailable()) << store->toString();
  EXPECT_EQ(other.stateLayer(), TevraVideoPlayer::StateLayer::notAvailable);
}

}  // namespace
}  // namespace tevra::video_player
