// The quick Bluetooth toolbox on the display, over the fake plug-in and scripted sightings on the manual
// scheduler: it shows up when a discovery cycle sees the room's host name, a toolbox that goes during a
// network dump gives the link back once (and the pool closes it after its grace) with the late answer
// changing nothing, a declined reboot sends nothing, the demonstration sensor's network dump opens the IP
// view, and the client's status reads in the interface language.
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <filesystem>

#include "base/rx/observable.h"
#include "tests/support/bluetooth/bluetooth_fixture.h"
#include "tests/support/bluetooth/fake_sensor.h"
#include "tests/support/demo/demo_sensor_ipd.h"
#include "tests/support/drive.h"
#include "tests/support/source_dir.h"
#include "tests/tevra/support/ui_test.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/quick_bt_toolbox.h"
#include "tevra/services/bluetooth/bt_client_store.h"
#include "tevra/services/bluetooth/ulvi_bt_command_client.h"
#include "tevra/services/discovery/discovered_sensor.h"
#include "ulvi_common/core/localization/karvo_localization_service.h"
#include "ulvi_common/core/models/observables/observable_room_records.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/panel_controller.h"

namespace tevra::admin::sotra {
namespace {

using base::async::Millis;
using services::discovery::NearbySensorList;
using tevra::test::FakeSensor;

// Mounts the toolbox in an overlay host and feeds it from two sides: an observable list of
// sightings decides whether its card shows, and a scripted sensor answers what its buttons send.
// The room's external ID and the sighting's host name are the same constant, which is what ties
// the two together. Tests publish a sighting, mount, wait for the card and press a button, then
// look at the sensor's requests, the host's dialogs or the client store's count. The last test
// leaves the toolbox aside and sets a client's phases by hand.
const std::string kAddress = "DE:A4:D9:89:53:87";
const std::string kSecret = "5e713e9bebcdec363fadd05d269a86cd88bf34511fc79c8cffb3ab7ec6aa2b8e";
const std::string kHost = "ORBPER-BBD08E";

class QuickBtToolboxViewTest : public ::testing::Test {
 protected:
  QuickBtToolboxViewTest() {
    // Default answers for the verbs; the demonstration test registers its own reply for the
    // network dump in place of this one.
    sensor.on("ipd", [](const std::string&) { return FakeSensor::Reply{R"({"ipa":"","ipr":""})"}; });
    sensor.on("bash", [](const std::string&) { return FakeSensor::Reply{"reboot scheduled"}; });
    ulvicore::Room record;
    record.oid = "R1";
    record.externalID = kHost;  // the host name of a core room
    room->setOid("R1");
    room->SourceDTO_Rooms().set("/core", record);
    host = std::make_unique<ui::OverlayHost>(panel, bt.scheduler);
    window.set_default_size(1280, 800);
    window.add(*host);
    window.show_all();
    // The layout is ready only after the main loop has handled the window's mapping, so its width
    // is awaited.
    settle([&] { return host->get_allocated_width() == 1280; });
  }
  ~QuickBtToolboxViewTest() override {
    // The dialogs go first and get 50 ms to finish closing, while the host they live in still
    // exists.
    host->closeAllDialogs();
    settle([] { return false; }, Millis(50));
    window.remove();
    host.reset();
  }
  // Pumps the scheduler's due work and the display until done() holds or the bound ends, and
  // returns whether it held. Delayed work stays pending, because only advance() moves the
  // scheduler's time. With a done() that is always false it serves as a short wait.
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
  void mount() {
    QuickBtToolboxServices s;
    // Reads the observable at each call, so a list set after mounting is seen too.
    s.bluetoothSensors = [this] { return sightings.get(); };
    s.clients = clients;
    auto made = makeQuickBtToolbox(*host, room, s);
    // The pointer is taken before the host becomes the owner. It is valid only until the host's
    // content is replaced.
    toolbox = made.get();
    host->setContent(std::move(made));
    settle([] { return false; }, Millis(50));
  }
  // Also false when no toolbox is mounted, as before mount() or after a test has cleared the
  // pointer.
  bool cardShown() { return toolbox && !ui::test::findAll(*toolbox, "quickBtCard").empty(); }
  // Publishes a list of one sensor, with the room's host name for the match and the address under
  // which the client store counts the link.
  void seeSensor() {
    services::discovery::NearbySensor n;
    n.bluetoothResult = services::discovery::DiscoveredSensor{};
    n.bluetoothResult->hostname = kHost;
    n.bluetoothResult->macAddress = kAddress;
    sightings.set({std::make_shared<const services::discovery::NearbySensor>(n)});
  }

  // Comes before the sensor, which uses its plug-in, and is therefore destroyed after everything
  // built on it.
  tevra::test::BluetoothFixture bt;
  FakeSensor sensor{bt.plugin, kAddress, kSecret};
  std::shared_ptr<services::bluetooth::BtClientStore> clients =
      std::make_shared<services::bluetooth::BtClientStore>([](const std::string& address) {
        services::bluetooth::UlviBtClientConfig config;
        config.secret = kSecret;
        return std::make_shared<services::bluetooth::UlviBtCommandClient>(address, config);
      });
  base::rx::Observable<NearbySensorList> sightings{NearbySensorList{}};
  std::shared_ptr<ulvi::ObservableRoom> room = std::make_shared<ulvi::ObservableRoom>();
  ui::PanelController panel;
  Gtk::Window window;
  std::unique_ptr<ui::OverlayHost> host;
  Gtk::Widget* toolbox = nullptr;
};

TEST_F(QuickBtToolboxViewTest, ShowsUpWhenACycleSeesTheSensor) {
  mount();
  EXPECT_FALSE(cardShown());
  seeSensor();
  EXPECT_TRUE(settle([&] { return cardShown(); }));
  // An empty list stands for a cycle that no longer sees the sensor, and the card has to go with
  // it.
  sightings.set({});
  EXPECT_TRUE(settle([&] { return !cardShown(); }));
}

TEST_F(QuickBtToolboxViewTest, GoingDuringANetworkDumpReleasesTheLinkOnce) {
  seeSensor();
  mount();
  ASSERT_TRUE(settle([&] { return cardShown(); }));
  sensor.script.replyDelay = Millis(5000);
  ui::test::press(ui::test::find<Gtk::Button>(*toolbox, "quickBtIpd"));
  // Waiting for the request to reach the sensor makes sure the toolbox is removed while the dump
  // is under way, not before it began.
  ASSERT_TRUE(settle([&] { return !sensor.requests().empty(); }));
  EXPECT_EQ(clients->refCount(kAddress), 1);
  // Replacing the content destroys the toolbox, so the pointer is cleared next. The count is then
  // checked without pumping: the reference has to be back as soon as the widget is gone.
  host->setContent(std::make_unique<Gtk::Box>());
  toolbox = nullptr;
  EXPECT_EQ(clients->refCount(kAddress), 0);
  // Six seconds pass the 5 s reply delay. The client is still in the store although nobody holds
  // it; 30 s more, 36 s after the release, and it must have been dropped.
  bt.scheduler.advance(Millis(6000));  // the late answer: nothing to show it on
  settle([] { return false; }, Millis(50));
  EXPECT_EQ(host->layerCount(), 0);
  EXPECT_TRUE(clients->contains(kAddress));
  bt.scheduler.advance(Millis(30000));
  settle([] { return false; }, Millis(50));
  EXPECT_FALSE(clients->contains(kAddress));
}

TEST_F(QuickBtToolboxViewTest, ADeclinedRebootSendsNothing) {
  seeSensor();
  mount();
  ASSERT_TRUE(settle([&] { return cardShown(); }));
  ui::test::press(ui::test::find<Gtk::Button>(*toolbox, "quickBtReboot"));
  ASSERT_TRUE(settle([&] { return host->dialogCount() == 1; }));
  // Closing the confirmation without choosing counts as declining. Afterwards the button must be
  // usable again and no message may be left on the card.
  host->closeAllDialogs();
  settle([&] { return host->dialogCount() == 0; });
  settle([] { return false; }, Millis(50));
  EXPECT_TRUE(sensor.requests().empty());
  EXPECT_TRUE(ui::test::find<Gtk::Button>(*toolbox, "quickBtReboot").get_sensitive());
  EXPECT_TRUE(ui::test::findAll(*toolbox, "quickBtMessage").empty());
}

TEST_F(QuickBtToolboxViewTest, TheDemoSensorsNetworkDumpOpensTheIpView) {
  sensor.on("ipd",
            [](const std::string&) { return FakeSensor::Reply{tevra::demo::demoIpdDump(kHost, "192.168.50.77")}; });
  seeSensor();
  mount();
  ASSERT_TRUE(settle([&] { return cardShown(); }));
  ui::test::press(ui::test::find<Gtk::Button>(*toolbox, "quickBtIpd"));
  ASSERT_TRUE(settle([&] { return !ui::test::findAll(*host, "ipDiagnosticView").empty(); }));
  // The loopback is left out.
  EXPECT_TRUE(ui::test::findAll(*host, "ipdInterface.lo").empty());
  for (const char* name : {"ipdInterface.eth0", "ipdInterface.wlan0"})
    EXPECT_EQ(ui::test::findAll(*host, name).size(), 1u) << name;
  const std::string routes = ui::test::find<Gtk::Label>(*host, "ipdRoutes").get_text();
  EXPECT_NE(routes.find("default via 192.168.50.1 dev wlan0"), std::string::npos) << routes;
  const std::string relay = ui::test::find<Gtk::Label>(*host, "ipdServiceState.srb").get_text();
  // Only the start of the text is compared, as more may follow the state.
  EXPECT_EQ(relay.rfind("failed", 0), 0u) << relay;
}

// The status line is the client's status key in the interface language's text, with the values it names put in.
TEST_F(QuickBtToolboxViewTest, TheStatusLineReadsTheClientsStatusInTheTable) {
  ulvi::KarvoLocalizationService translations{
      {{"packages/ulvi_common/assets/lang", std::filesystem::path(TEVRA_SOURCE_DIR) / "ulvi_common/assets/lang"}}};
  ulvi::ScopedLocalizationService scoped{translations};
  auto loading = translations.loadTranslations("en");
  ASSERT_TRUE(settle([&] { return translations.hasTable("en") && !translations.isLoadingLocale("en"); }));
  services::bluetooth::UlviBtClientConfig config;
  config.secret = kSecret;
  // Built directly and not through the store, because only its state is needed and no command is
  // sent.
  auto client = std::make_shared<services::bluetooth::UlviBtCommandClient>(kAddress, config);
  auto panel = makeBtStatusPanel(client);
  // Looks the label up at each call. There is no settle() between a phase change and its check, so
  // the text has to follow the state at once.
  const auto text = [&] { return ui::test::find<Gtk::Label>(*panel, "btStatusText").get_text(); };
  EXPECT_EQ(text(), "—");
  // The phase carries a text key with named values; the address given here replaces its
  // placeholder in the English text.
  client->state().setPhase(services::bluetooth::UlviBtPhase::pairing,
                           {"sotra.sensors.quick_bt.status.pairing", {{"address", kAddress}}});
  EXPECT_EQ(text(), "Pairing with " + kAddress + "…");
  client->state().setPhase(services::bluetooth::UlviBtPhase::ready, {"sotra.sensors.quick_bt.status.ready"});
  EXPECT_EQ(text(), "Ready");
  // Shows that the keys asked for are in the table, which the few compared texts alone would not
  // prove.
  EXPECT_TRUE(translations.getMissingKeysStats().missingKeys.empty());
}

}  // namespace
}  // namespace tevra::admin::sotra
