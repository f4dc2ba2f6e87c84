// The Odoo ticketing block on a display, against the demonstration server in-process with the maker's
// administrator signed in on the broker: an organization without settings shows the defaults in grey, a search
// for "Til" lists the server's partners in the floating list, adding one saves the partner list, and the list
// goes 150 ms after the field loses the focus.
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/popover.h>
#include <gtkmm/searchentry.h>
#include <gtkmm/window.h>

#include <filesystem>

#include "base/json/json.h"
#include "base/net/soup_http_client.h"
#include "tests/support/demo/demo_server.h"
#include "tests/support/drive.h"
#include "tests/support/function_ref.h"
#include "tests/support/net/fake_server.h"
#include "tests/support/source_dir.h"
#include "tests/tevra/support/ui_test.h"
#include "tests/ulvi_common/api/api_fixture.h"
#include "ulvi_common/api/api_client_factory.h"
#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/core/localization/karvo_localization_service.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/user.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/presentation/features/org_settings/odoo_ticketing_block.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/panel_controller.h"

namespace ulvi::org_settings {
namespace {

using namespace std::chrono_literals;
using base::json::Json;

// Runs the block against a real HTTP exchange while its timers hang on a manual scheduler. Network
// answers therefore need pumpUntil(), and delays need scheduler_.advance(); the two do not replace
// each other. The log handlers turn GTK warnings into test failures.
class OdooTicketingViewTest : public api::test::ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    tevra::demo::DemoServerOptions o;
    // A fixed clock keeps the demonstration data the same on each run.
    o.nowMicros = 1'772'442'000'000'000;
    o.log = [](const std::string&) {};
    server = std::make_unique<tevra::demo::DemoServer>(o);
    useServers(server->logisticUrl(), server->brokerUrl(), server->openapiUrl(), server->pellamUrl());
    api::ApiClientFactory::Options f;
    f.newHttpClient = [] {
      base::net::SoupHttpClientOptions s;
      // The servers run in this process, so requests must not be sent through a proxy configured
      // on the machine.
      s.useSystemProxy = false;
      return std::make_shared<base::net::SoupHttpClient>(s);
    };
    apis = std::make_shared<api::KarvoApiService>(std::make_shared<api::ApiClientFactory>(tokens, f));
    pump(apis->initialize());
    auto login = pump(apis->broker()->userAuthenticatePost(
        {.username = "support@karvo.demo.example", .password = "demo-pass-27", .organizationLabel = "*"}));
    ASSERT_EQ(login.statusCode(), 200) << login.bodyString;
    // Stored under the broker's URL once the login has succeeded, so the later administrator calls
    // have a token to go with them.
    tokens->setUserJWT(server->brokerUrl(), *login.body->data->jwt);
    // The client is looked up at each call instead of being captured now.
    options.broker = [this] { return apis->broker(); };
    options.launch = [this](const std::string& url) { launched.push_back(url); };
    options.scheduler = &scheduler_;
    host = std::make_unique<ui::OverlayHost>(panel, scheduler_);
    window.set_default_size(1280, 800);
    window.add(*host);
    for (const char* domain : {"GLib-GObject", "Gtk", "Gdk", "glibmm", "gtkmm"})
      handlers_.emplace_back(
          domain,
          g_log_set_handler(domain, GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING), failOnLog, nullptr));
  }
  // Runs even when the login assertion stops SetUp() early; host is then still null and handlers_
  // empty, which the steps below accept. The clients are disposed before the server they talk to
  // goes away.
  void TearDown() override {
    // Takes the host out of the window before destroying it, while the log handlers are still
    // installed, so that complaints raised by the destruction are still caught.
    window.remove();
    host.reset();
    // Closing the block releases each widget once: a widget released twice shows as GObject criticals, each
    // one a failure of the test.
    for (const auto& [domain, id] : handlers_) g_log_remove_handler(domain, id);
    apis->disposeClients();
    server.reset();
    ApiTest::TearDown();
  }
  // Alternates between the GLib main loop, which carries the HTTP traffic, and work already due on
  // the scheduler. It does not move the scheduler's time, so a delay that has not run out stays
  // pending.
  void pumpUntil(tevra::test::FunctionRef<bool()> done) {
    ASSERT_TRUE(tevra::test::pumpGlib([&] {
      scheduler_.runUntilIdle();
      return done();
    }));
  }
  // Repeats the wait instead of calling pumpUntil() and uses EXPECT, because ASSERT returns
  // without a value and this function may have to return one.
  template <class T>
  T pump(base::async::Task<T> task) {
    EXPECT_TRUE(tevra::test::pumpGlib([&] {
      scheduler_.runUntilIdle();
      return task.isReady();
    }));
    if constexpr (std::is_void_v<T>)
      task.get();
    else
      return T(task.get());
  }
  // get_text() gives the text without its markup, so a colour has to be looked for in get_label()
  // instead.
  std::string valueOf(Gtk::Widget& root, const std::string& key) {
    return ui::test::find<Gtk::Label>(root, "odooSettingValue_" + key).get_text();
  }

  // Static because GLib takes a plain C function pointer. ADD_FAILURE records the message and lets
  // the test go on, so several messages can show up in one run.
  static void failOnLog(const gchar* domain, GLogLevelFlags, const gchar* message, gpointer) {
    ADD_FAILURE() << domain << ": " << message;
  }

  // Pairs of log domain and handler id; g_log_remove_handler() needs both.
  std::vector<std::pair<const char*, guint>> handlers_;
  std::unique_ptr<tevra::demo::DemoServer> server;
  std::shared_ptr<api::KarvoApiService> apis;
  OdooTicketingOptions options;
  std::vector<std::string> launched;
  ui::PanelController panel;
  std::unique_ptr<ui::OverlayHost> host;
  Gtk::Window window;
};

TEST_F(OdooTicketingViewTest, DefaultsShowGreyAndAPartnerFoundByNameIsSaved) {
  // The English table: a default's text is a translation with the value put in.
  KarvoLocalizationService translations{
      {{"packages/ulvi_common/assets/lang", std::filesystem::path(TEVRA_SOURCE_DIR) / "ulvi_common/assets/lang"}}};
  // Declared after translations, so it is destroyed first and does not outlive the service it
  // refers to.
  ScopedLocalizationService scoped{translations};
  auto loading = translations.loadTranslations("en");
  // Waits for both conditions, since the texts checked below come from the finished English table.
  pumpUntil([&] { return translations.hasTable("en") && !translations.isLoadingLocale("en"); });
  const auto* org = server->state().organization("tilleuls");
  ASSERT_TRUE(org);
  auto record = pump(apis->broker()->adminEntitiesEnrichedOrganizationsOrganizationIdGet("tilleuls"));
  ASSERT_TRUE(record.body && record.body->data) << record.bodyString;
  // The test and the block share this one map, so a save made by the block can be seen here
  // without asking the block.
  auto map = std::make_shared<Json>(record.body->data->toJson());
  host->setContent(makeOdooTicketingBlock(map, options));
  window.show_all();
  auto& block = *host->content();

  // Nothing set yet: the defaults, in grey, and dashes where there is none.
  EXPECT_EQ(valueOf(block, "odooTicketingTeamId"), "1 (default) ✎");
  EXPECT_EQ(valueOf(block, "odooTicketingDelayCreateMinutes"), "30 (default) ✎");
  EXPECT_EQ(valueOf(block, "odooTicketingDelayUpdateMinutes"), "60 (default) ✎");
  EXPECT_EQ(valueOf(block, "odooTicketingOfflineThresholdMinutes"), "20 (default) ✎");
  EXPECT_EQ(valueOf(block, "odooTicketingSolvedStageId"), "— ✎");
  // The raw label still holds its markup, which is where the grey colour can be found.
  EXPECT_NE(ui::test::find<Gtk::Label>(block, "odooSettingValue_odooTicketingTeamId").get_label().find("#9E9E9E"),
            std::string::npos);

  auto& search = ui::test::find<Gtk::SearchEntry>(block, "odooPartnerSearch");
  search.grab_focus();
  search.set_text("Til");
  // Lets the 300 ms typing pause run out; the search request starts after that.
  scheduler_.advance(300ms);
  // The entry carries a pointer to its popover under this key. get_data() returns null for an
  // unknown key, hence the assertion before use.
  auto* popover = static_cast<Gtk::Popover*>(search.get_data("odoo-results"));
  ASSERT_TRUE(popover);
  pumpUntil([&] { return popover->get_visible() && !ui::test::findAll(*popover, "odooResultAdd").empty(); });
  // Shown with every widget above it, not only listed: a person sees the list.
  EXPECT_TRUE(ui::test::findAll(*popover, "odooResultAdd").front()->is_visible());
  static_cast<Gtk::Button*>(ui::test::findAll(*popover, "odooResultAdd").front())->clicked();
  // The click returns before the server has answered, so the test waits for the saved list to
  // appear in the shared map.
  pumpUntil([&] { return map->contains("odooTicketingPartnerIds") && !(*map)["odooTicketingPartnerIds"].empty(); });
  // Searches from the newest request backwards, because the login and the searches come before the
  // PUT in the record.
  const auto put = std::find_if(server->brokerServer().requests().rbegin(), server->brokerServer().requests().rend(),
                                [](const auto& r) { return r.method == "PUT"; });
  ASSERT_NE(put, server->brokerServer().requests().rend());
  // The record was fetched by the label "tilleuls", but the save addresses the organization by its
  // oid.
  EXPECT_EQ(put->path, "/admin/entities/enriched/organizations/" + org->oid);
  const Json body = Json::parse(put->body);
  EXPECT_EQ(body["label"], "tilleuls");
  EXPECT_EQ(body["odooTicketingPartnerIds"], (*map)["odooTicketingPartnerIds"]);
  pumpUntil([&] { return !ui::test::findAll(block, "odooPartnerChip").empty(); });
  pumpUntil([&] { return !popover->get_visible(); });
}

TEST_F(OdooTicketingViewTest, TheResultsGo150MsAfterTheFieldLosesTheFocus) {
  host->setContent(
      makeOdooTicketingBlock(std::make_shared<Json>(Json::parse(R"({"id":"x","label":"tilleuls"})")), options));
  window.show_all();
  window.present();
  auto& block = *host->content();
  auto& search = ui::test::find<Gtk::SearchEntry>(block, "odooPartnerSearch");
  auto* popover = static_cast<Gtk::Popover*>(search.get_data("odoo-results"));
  search.grab_focus();
  // The focus must really be in the entry before typing; otherwise there would be no loss of focus
  // later to start the delay.
  pumpUntil([&] { return search.has_focus() && window.has_toplevel_focus(); });
  search.set_text("Til");
  scheduler_.advance(300ms);
  pumpUntil([&] { return popover->get_visible(); });
  ui::test::find<Gtk::Button>(block, "odooManualId").grab_focus();
  // The 150 ms count from the loss of focus, so that has to have happened before the clock moves.
  pumpUntil([&] { return !search.has_focus(); });
  // At 149 ms the list must still be there, and one more millisecond reaches 150. The flush in
  // between gives GTK the chance to hide it too early, which the check would then catch.
  scheduler_.advance(149ms);
  ui::test::flush();
  EXPECT_TRUE(popover->get_visible());
  scheduler_.advance(1ms);
  pumpUntil([&] { return !popover->get_visible(); });
}

}  // namespace
}  // namespace ulvi::org_settings
