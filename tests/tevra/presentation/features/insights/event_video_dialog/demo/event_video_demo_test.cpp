// The event video dialog against the demonstration server in-process, on the GLib loop (bounded waits): the
// medical administrator of "tilleuls" on the broker, a grouped fall of the server's alert list with the real
// lookups and GStreamer: thumbnails oldest first, the player plays the server's clip, the history fills with the
// server's records, and the download (save dialog dismissed) writes the clip into a temporary HOME's Downloads.
// Then the kiosk: the same fall with only the kiosk account's tokens held plays and lists its history, with
// neither link nor download.
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>

#include "base/async/glib_scheduler.h"
#include "base/json/json.h"
#include "base/net/soup_http_client.h"
#include "base/sys/machine_paths.h"
#include "tests/support/demo/demo_event_video.h"
#include "tests/support/demo/demo_server.h"
#include "tests/support/demo/demo_video.h"
#include "tests/support/drive.h"
#include "tests/support/function_ref.h"
#include "tests/tevra/support/ui_test.h"
#include "tests/ulvi_common/api/api_fixture.h"
#include "tests/ulvi_common/utils/export/export_fakes.h"
#include "tevra/presentation/features/insights/event_video_dialog/event_video_dialog.h"
#include "tevra/presentation/features/insights/store/alert_item_model.h"
#include "tevra/presentation/features/video_player/media/gst_media_player.h"
#include "tevra/presentation/features/video_player/store/video_player_store.h"
#include "tevra/presentation/features/video_player/widgets/tevra_video_player.h"
#include "ulvi_common/api/api_client_factory.h"
#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/api/syncer/sp/alert/ulvicore_alert.h"
#include "ulvi_common/core/models/observables/observable_alert.h"
#include "ulvi_common/core/stores/popup_store.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/user.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/reports/ng_alert.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/data/network/rest/rest_client.h"
#include "ulvi_common/domain/usecase/alert/get_video_url_use_case.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/panel_controller.h"

namespace tevra::insights::video {
namespace {

using namespace std::chrono_literals;
using tevra::test::driveGlib;
namespace fs = std::filesystem;

constexpr std::int64_t kNow = 1'772'442'000'000'000;

bool pump(tevra::test::FunctionRef<bool()> done, std::chrono::milliseconds bound = 30s) {
  return tevra::test::pumpGlib(done, bound);
}

class EventVideoDemoTest : public ulvi::api::test::ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    if (!video_player::ensureMediaEngine()) GTEST_SKIP() << "no GStreamer";
    demo::DemoServerOptions o;
    o.nowMicros = kNow;
    o.log = [](const std::string&) {};
    server = std::make_unique<demo::DemoServer>(o);
    if (demo::demoVideoWebm().empty()) GTEST_SKIP() << "no VP8 encoder for the demonstration clip";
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
      options.useSystemProxy = false;
      return std::make_shared<base::net::SoupHttpClient>(options);
    };
    api = std::make_unique<ulvi::api::KarvoApiService>(std::make_shared<ulvi::api::ApiClientFactory>(tokens, f));
    driveGlib(api->initialize());
    signIn("medadmin@tilleuls.demo.example", Token::user);
    servers = {.editionActive = true,
               .brokerEnabled = true,
               .brokerUrl = server->brokerUrl(),
               .logisticUrl = server->logisticUrl(),
               .openapiUrl = server->openapiUrl()};
    useCase = std::make_shared<ulvi::usecase::GetVideoUrlUseCase>([this] { return servers; });
    lookup = [uc = useCase](ulvi::usecase::GetVideoUrlParams p) { return uc->execute(std::move(p)); };
    playerStore = std::make_shared<video_player::VideoPlayerStore>(lookup);
    fs::create_directories(home.path / "Downloads");
  }
  void TearDown() override {
    window.reset();
    host.reset();
    if (api) api->disposeClients();
    server.reset();
    onGlib.reset();
    ApiTest::TearDown();
  }

  enum class Token { user, kiosk };
  // The account's tokens on both core instances, held as a person's or as the kiosk machine's.
  void signIn(const std::string& username, Token kind) {
    for (const auto& core : {api->logistic(), api->broker()}) {
      auto r = driveGlib(
          core->userAuthenticatePost({.username = username, .password = "demo-pass-27", .organizationLabel = "*"}));
      ASSERT_TRUE(r.body && r.body->data && r.body->data->jwt) << username << ": " << r.bodyString;
      if (kind == Token::user)
        tokens->setUserJWT(core->client()->baseUrl(), *r.body->data->jwt);
      else
        tokens->setKioskJWT(core->client()->baseUrl(), *r.body->data->jwt);
    }
  }

  // The dialog of the alert in a 1280 x 800 window, as the room summary opens it.
  Gtk::Widget& openDialog(const std::shared_ptr<ulvi::ObservableAlert>& alert, bool kiosk) {
    EventVideoDialogOptions o;
    o.services.popup = popup;
    o.services.lookup = lookup;
    o.width = [] { return 1280.0; };
    o.kiosk = kiosk;
    o.webUrl = [] { return std::string("https://app.test"); };
    o.organizationLabel = [] { return std::string("tilleuls"); };
    o.channels = [] { return std::vector<ChannelPtr>{}; };
    o.playerStore = playerStore;
    o.thumbnailStore = [this] { return std::make_shared<video_player::VideoPlayerStore>(lookup); };
    o.download.dialog = std::make_shared<ulvi::file_export::test::FakeSaveDialog>(ulvi::file_export::test::dismissed());
    o.download.paths = &paths;
    base::net::SoupHttpClientOptions plain;
    plain.useSystemProxy = false;
    o.download.http = std::make_shared<base::net::SoupHttpClient>(plain);
    host = std::make_unique<ui::OverlayHost>(panel, glib);
    auto dialog = makeEventVideoDialog(alertItemModelOf(*alert), alert, std::move(o));
    auto* raw = dialog.get();
    host->setContent(std::move(dialog));
    window = std::make_unique<Gtk::Window>();
    window->set_default_size(1280, 800);
    window->add(*host);
    window->show_all();
    return *raw;
  }

  // The player reaches the server's clip of `alertId`; the history lists the server's call, SMS and script.
  void expectClipAndHistory(Gtk::Widget& dialog, const std::string& alertId) {
    auto& player = ui::test::find<video_player::TevraVideoPlayer>(dialog, "eventVideoPlayer");
    ASSERT_TRUE(pump([&] { return player.player() && player.player()->duration() > 0ms; })) << playerStore->toString();
    EXPECT_NE(playerStore->videoUrl().find("/report/video/dv-" + alertId + "?o="), std::string::npos);
    ASSERT_TRUE(pump([&] { return !ui::test::findAll(dialog, "notificationHistoryEntry").empty(); }));
    std::set<std::string> subjects;
    for (auto* w : ui::test::findAll(dialog, "notificationHistorySubject"))
      subjects.insert(static_cast<Gtk::Label*>(w)->get_text());
    EXPECT_EQ(subjects, (std::set<std::string>{"Équipe de nuit", "SMS direction",
                                               "tevra.notif_history.script : "
                                               "Lumière du couloir"}));
    EXPECT_EQ(ui::test::findAll(dialog, "notificationHistoryEntry").size(), 7u);  // the repeat shown once
  }

  // The first grouped fall of the broker's alert list, read as the alert sync reads its rows.
  std::shared_ptr<ulvi::ObservableAlert> groupedFall() {
    ulvicore::NgAlertsRequest query{
        .org = "tilleuls", .since = "2000-01-01T00:00:00Z", .to = "2100-01-01T00:00:00Z", .page = 1, .perPage = 500};
    auto r = driveGlib(api->broker()->reportNgAlertsPost(query));
    EXPECT_EQ(r.statusCode(), 200) << r.bodyString;
    const auto rows = base::json::Json::parse(r.bodyString)["data"]["alerts"];
    for (const auto& row : rows)
      if (row.contains("children")) return ulvi::syncer::UlviCoreAlert::fromJson(row, server->brokerUrl());
    ADD_FAILURE() << "no grouped fall among " << rows.size() << " rows: " << r.bodyString.substr(0, 300);
    return nullptr;
  }

  base::async::GlibScheduler glib;
  std::optional<base::async::ScopedScheduler> onGlib;
  std::unique_ptr<demo::DemoServer> server;
  std::unique_ptr<ulvi::api::KarvoApiService> api;
  ulvi::usecase::VideoServers servers;
  std::shared_ptr<ulvi::PopupStore> popup = std::make_shared<ulvi::PopupStore>(glib);
  std::shared_ptr<video_player::VideoPlayerStore> playerStore;
  std::shared_ptr<ulvi::usecase::GetVideoUrlUseCase> useCase;
  VideoLookup lookup;
  ulvi::file_export::test::TempDir home;
  base::sys::MachinePaths paths{"/", home.path};
  ui::PanelController panel;
  std::unique_ptr<ui::OverlayHost> host;
  std::unique_ptr<Gtk::Window> window;
};

TEST_F(EventVideoDemoTest, AGroupedFallPlaysListsItsHistoryAndDownloadsTheServersClip) {
  auto fall = groupedFall();
  ASSERT_TRUE(fall);
  ASSERT_EQ(fall->children()->size(), 2u);
  auto& dialog = openDialog(fall, false);

  // Thumbnails oldest first: the two grouped alerts, then the fall; the oldest is the main video.
  auto* store = eventVideoDialogStoreOf(dialog);
  ASSERT_TRUE(store);
  EXPECT_EQ(ui::test::findAll(dialog, "eventVideoThumbnail").size(), 3u);
  EXPECT_EQ(store->selected()->id(), fall->id() + "-g1");
  // The enrichment fills the lists: the history shows the server's records.
  expectClipAndHistory(dialog, fall->id() + "-g1");
  // Each thumbnail fits its cell of the three-column grid: none asks for a share of the monitor.
  ASSERT_TRUE(pump([&] { return ui::test::findAll(dialog, "video_switch_box").size() == 3u; }));
  ui::test::flush();
  EXPECT_EQ(window->get_allocated_width(), 1280);
  const auto& grid = ui::test::find<Gtk::Widget>(dialog, "eventVideoThumbnails");
  EXPECT_LT(grid.get_allocated_width(), dialog.get_allocated_width());
  for (auto* thumb : ui::test::findAll(dialog, "eventVideoThumbnail")) {
    EXPECT_LE(thumb->get_allocated_width(), grid.get_allocated_width() / 3);
    EXPECT_GT(thumb->get_allocated_height(), 40);
  }

  // The download, its dialog dismissed: the server's clip in Downloads.
  ui::test::find<Gtk::Button>(dialog, "eventVideoDownload").clicked();
  ASSERT_TRUE(pump([&] { return popup->message().find("download_success") != std::string::npos; })) << popup->message();
  const auto files = ulvi::file_export::test::entriesOf(home.path / "Downloads");
  ASSERT_EQ(files.size(), 1u);
  std::ifstream in(home.path / "Downloads" / files[0], std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), demo::demoVideoWebm());
}

TEST_F(EventVideoDemoTest, OnTheKioskAccountTheFallPlaysAndListsItsHistoryWithoutLinkOrDownload) {
  // The fall as the nurse's session lists it; then the machine holds only the kiosk account's tokens, which the
  // look-ups of the video and of its history go with.
  auto fall = groupedFall();
  ASSERT_TRUE(fall);
  tokens->clearUserSessions();
  signIn("kiosk@tilleuls.demo.example", Token::kiosk);
  ASSERT_FALSE(tokens->getUserJWT(server->brokerUrl()));

  auto& dialog = openDialog(fall, true);
  EXPECT_EQ(ui::test::findAll(dialog, "eventVideoThumbnail").size(), 3u);
  expectClipAndHistory(dialog, fall->id() + "-g1");
  EXPECT_TRUE(ui::test::findAll(dialog, "eventVideoCopyLink").empty());
  EXPECT_TRUE(ui::test::findAll(dialog, "eventVideoDownload").empty());
}

}  // namespace
}  // namespace tevra::insights::video
