// The sensor health and Wi-Fi history dialogs on the display over the fake plug-in, the demonstration
// sensor's netlog answering: the health dialog of a sensor in range asks for 48 h and draws its three charts
// with the "BT" badge; the Wi-Fi dialog seeds five BSSIDs and its SSID filter narrows the legend; closing
// gives the link back.
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/searchentry.h>
#include <gtkmm/window.h>

#include "tests/support/bluetooth/bluetooth_fixture.h"
#include "tests/support/bluetooth/fake_sensor.h"
#include "tests/support/demo/demo_sensor_history.h"
#include "tests/support/drive.h"
#include "tests/tevra/support/ui_test.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/model/sensor_health_store.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/model/wifi_history_store.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/sensor_health_modal.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/wifi_signal_history_view.h"
#include "tevra/services/bluetooth/bt_client_store.h"
#include "tevra/services/bluetooth/ulvi_bt_command_client.h"
#include "ulvi_common/presentation/charts/view/chart_view.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/panel_controller.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::admin::sotra {
namespace {

using base::async::Millis;
using tevra::test::FakeSensor;

// Opens each history dialog on a store wired to a scripted sensor and follows one fetch through:
// the store asks for a span in minutes, the sensor replies with demonstration data for that span,
// and the dialog draws it. The fixture records the arguments of each request, so a test can check
// both the span and that it was asked once. Data and store use the same fixed moment as now. Each
// test ends by closing the dialog and checking that the client's reference count is back to zero.
const std::string kHistoryAddress = "DE:A4:D9:89:53:87";
const std::string kHistorySecret = "5e713e9bebcdec363fadd05d269a86cd88bf34511fc79c8cffb3ab7ec6aa2b8e";
constexpr std::int64_t kHistoryNow = 1'767'225'600;  // 2026-01-01T00:00:00Z

class SensorHistoryViewTest : public ::testing::Test {
 protected:
  SensorHistoryViewTest() {
    // The argument is a number of minutes that sets how much history is generated; text that does
    // not start with a number would make the conversion throw.
    sensor.on("netlog", [this](const std::string& args) {
      asked.push_back(args);
      return FakeSensor::Reply{demo::demoNetlogReply("ORBPER-BBD08E", "Demo-tilleuls", std::stoi(args), kHistoryNow)};
    });
    host = std::make_unique<ui::OverlayHost>(panel, bt.scheduler);
    window.set_default_size(1280, 800);
    window.add(*host);
    window.show_all();
    // Waits for the first layout, which GTK does only when its main loop runs.
    settle([&] { return host->get_allocated_width() == 1280; });
  }
  ~SensorHistoryViewTest() override {
    // Closes the dialogs and pumps briefly so that they finish before the host goes.
    host->closeAllDialogs();
    settle([] { return false; }, Millis(50));
    window.remove();
    host.reset();
  }
  // Runs due scheduler work and display events until done() holds or the bound ends, and returns
  // whether it held. Passing a condition that stays false gives a wait of that length.
  template <class Done>
  bool settle(Done done, Millis bound = Millis(10000)) {
    const bool ok = tevra::test::pumpGlib(
        [&] {
          bt.scheduler.runUntilIdle();
          ui::test::flush();
          return done();
        },
        bound);
    ui::test::flush();
    return ok;
  }
  HistoryServices services() {
    HistoryServices s = HistoryServices{};
    // An empty room is enough, because the address below is returned whatever the room is.
    s.room = [] { return HistoryRoom{}; };
    s.btAddress = [](const HistoryRoom&) { return std::optional<std::string>(kHistoryAddress); };
    s.clients = clients;
    // The client is taken by value, so the coroutine keeps it alive until the command has been
    // answered.
    s.netlog = [](std::shared_ptr<services::bluetooth::UlviBtCommandClient> client,
                  std::string args) -> base::async::Task<services::bluetooth::UlviBtResult> {
      auto running = client->runCommand("netlog", Millis(60000), std::move(args));
      co_return co_await running;
    };
    // The constant is in seconds and the store wants microseconds; the product still fits in 64
    // bits.
    s.nowMicros = [] { return kHistoryNow * 1'000'000; };
    return s;
  }
  // Refers to the first open dialog, so it may be called only between opening and closing.
  Gtk::Widget& dialog() { return *host->dialogFrame(0); }

  tevra::test::BluetoothFixture bt;
  FakeSensor sensor{bt.plugin, kHistoryAddress, kHistorySecret};
  std::vector<std::string> asked;
  std::shared_ptr<services::bluetooth::BtClientStore> clients =
      std::make_shared<services::bluetooth::BtClientStore>([](const std::string& address) {
        services::bluetooth::UlviBtClientConfig config;
        config.secret = kHistorySecret;
        return std::make_shared<services::bluetooth::UlviBtCommandClient>(address, config);
      });
  ui::PanelController panel;
  Gtk::Window window;
  std::unique_ptr<ui::OverlayHost> host;
};

TEST_F(SensorHistoryViewTest, HealthOverBluetoothDrawsTheThreeChartsAndGivesTheLinkBack) {
  auto store = SensorHealthStore::create(services());
  auto shown = SensorHealthModal::show(*host, store);
  // Both conditions are needed: samples could be there before the fetch has ended.
  ASSERT_TRUE(settle([&] { return !store->samples().empty() && !store->fetch().loading(); }));
  // 48 h times 60 gives 2880 minutes, and comparing the whole list also rules out a second
  // request.
  EXPECT_EQ(asked, std::vector<std::string>{"2880"});
  EXPECT_EQ(ui::test::find<Gtk::Label>(dialog(), "sensorHealthBadgeLabel").get_text(),
            ui::tr("sotra.sensors.health.badge.bt"));
  const auto& cpu = ui::test::find<charts::ChartView>(dialog(), "sensorHealthChart.cpu.chart");
  EXPECT_EQ(cpu.target().lines.size(), 1u);
  const auto& temp = ui::test::find<charts::ChartView>(dialog(), "sensorHealthChart.temperature.chart");
  EXPECT_EQ(temp.target().lines.size(), 4u);
  EXPECT_TRUE(ui::test::find<Gtk::Widget>(dialog(), "sensorHealthCharts").is_visible());
  // The fetch is over, yet the reference is still held: it belongs to the open dialog, not to the
  // single request.
  EXPECT_EQ(clients->refCount(kHistoryAddress), 1);
  ui::test::press(ui::test::find<Gtk::Button>(dialog(), "sensorHealthClose"));
  ASSERT_TRUE(settle([&] { return host->dialogCount() == 0; }));
  EXPECT_EQ(clients->refCount(kHistoryAddress), 0);
}

TEST_F(SensorHistoryViewTest, WifiSeedsFiveAndTheFilterNarrowsTheLegend) {
  auto store = WifiHistoryStore::create(services());
  auto shown = WifiSignalHistoryView::show(*host, store);
  ASSERT_TRUE(settle([&] { return !store->scans().empty() && !store->fetch().loading(); }));
  // 4320 minutes are 72 hours, a longer span than the health dialog asks for.
  EXPECT_EQ(asked, std::vector<std::string>{"4320"});
  EXPECT_EQ(store->selection().size(), 5u);
  // A copy from before the filter, needed below to look for a row that should have gone.
  const auto all = store->listed();
  // With more than five access points listed, the five selected are a real choice and not simply
  // all of them.
  ASSERT_GT(all.size(), 5u);
  for (const auto& e : all) EXPECT_EQ(ui::test::findAll(dialog(), "wifiHistoryRow." + e.bssid).size(), 1u);
  // Typed in capitals while the network is named Livebox-7A3C, so the match has to ignore case.
  ui::test::find<Gtk::SearchEntry>(dialog(), "wifiHistoryFilter").set_text("LIVEBOX");
  settle([] { return false; }, Millis(50));
  ASSERT_EQ(store->listed().size(), 1u);
  EXPECT_EQ(store->listed()[0].ssid, "Livebox-7A3C");
  // The last entry of the full list may itself be the Livebox, so its row is expected to stay in
  // that case and to vanish in any other.
  EXPECT_EQ(ui::test::findAll(dialog(), "wifiHistoryRow." + all.back().bssid).size(),
            all.back().ssid == "Livebox-7A3C" ? 1u : 0u);
  EXPECT_EQ(ui::test::findAll(dialog(), "wifiHistoryRow." + store->listed()[0].bssid).size(), 1u);
  ui::test::press(ui::test::find<Gtk::Button>(dialog(), "wifiHistoryClose"));
  ASSERT_TRUE(settle([&] { return host->dialogCount() == 0; }));
  EXPECT_EQ(clients->refCount(kHistoryAddress), 0);
}

}  // namespace
}  // namespace tevra::admin::sotra
