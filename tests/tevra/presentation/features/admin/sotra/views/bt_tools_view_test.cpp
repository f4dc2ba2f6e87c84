// The Bluetooth shell and logs dialogs on the display, over the fake plug-in on the manual scheduler: the shell
// takes one reference on the sensor's link when it opens and gives exactly that one back when it closes, and its
// terminal keeps its history across the pages; the logs dialog cannot be closed while the logs are fetched.
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/radiobutton.h>
#include <gtkmm/stack.h>
#include <gtkmm/textview.h>
#include <gtkmm/window.h>

#include <algorithm>

#include "tests/support/bluetooth/bluetooth_fixture.h"
#include "tests/support/bluetooth/fake_sensor.h"
#include "tests/support/drive.h"
#include "tests/tevra/support/ui_test.h"
#include "tests/ulvi_common/presentation/features/entities/shared/widgets/shell_fakes.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/bluetooth_logs_download_modal.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/bluetooth_shell_modal.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/model/bt_logs_store.h"
#include "tevra/services/bluetooth/bt_client_store.h"
#include "tevra/services/bluetooth/ulvi_bt_command_client.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/panel_controller.h"

namespace tevra::admin::sotra {
namespace {

using base::async::Millis;
using tevra::test::FakeSensor;

// Drives two dialogs through their widgets: a test types or presses, a client from the store talks
// to the scripted sensor, and the result is read back from the dialog or its store. Asynchronous
// work sits on the fixture's manual scheduler, so a test acts, calls settle() with a condition,
// and only then checks. The store's reference count for the address is the shared state that tells
// whether a dialog took its link and returned it.
const std::string kBtAddress = "DE:A4:D9:89:53:99";
const std::string kBtSecret = "5e713e9bebcdec363fadd05d269a86cd88bf34511fc79c8cffb3ab7ec6aa2b8e";

class BtToolsViewTest : public ::testing::Test {
 protected:
  BtToolsViewTest() {
    // The answer is the same for any argument, so the test reads the recorded requests to learn
    // what was really sent.
    sensor.on("bash", [](const std::string&) { return FakeSensor::Reply{"hi\n"}; });
    host = std::make_unique<ui::OverlayHost>(panel, bt.scheduler);
    window.set_default_size(1280, 800);
    window.add(*host);
    window.show_all();
    // GTK gives the window its size only once the main loop has handled the mapping, so the width
    // is waited for before a test looks at the layout.
    settle([&] { return host->get_allocated_width() == 1280; });
  }
  ~BtToolsViewTest() override {
    // Dialogs are closed while the host still exists, and the pump after it lets their closing
    // work run before the host is destroyed.
    host->closeAllDialogs();
    settle([] { return false; }, Millis(50));
    window.remove();
    host.reset();
  }
  // Runs the scheduler's due work, then the display's events, until done() holds or the bound runs
  // out, and returns whether it held. It does not move the scheduler's time: a delayed reply needs
  // advance(). A done() that stays false turns the call into a plain wait, whose false result is
  // ignored.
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
  bool shown(const char* name) { return !ui::test::findAll(*host, name).empty(); }

  // Declared first because the sensor is built on its plug-in; members go in reverse order, so it
  // also outlives the clients and the window.
  tevra::test::BluetoothFixture bt;
  FakeSensor sensor{bt.plugin, kBtAddress, kBtSecret};
  // The factory gives a client the same secret as the fake sensor, so the two ends agree.
  std::shared_ptr<services::bluetooth::BtClientStore> clients =
      std::make_shared<services::bluetooth::BtClientStore>([](const std::string& address) {
        services::bluetooth::UlviBtClientConfig config;
        config.secret = kBtSecret;
        return std::make_shared<services::bluetooth::UlviBtCommandClient>(address, config);
      });
  std::shared_ptr<ulvi::ObservableRoom> room = std::make_shared<ulvi::ObservableRoom>();
  ui::PanelController panel;
  Gtk::Window window;
  std::unique_ptr<ui::OverlayHost> host;
};

TEST_F(BtToolsViewTest, TheShellKeepsItsHistoryAcrossPagesAndGivesItsOneReferenceBack) {
  auto repository = std::make_shared<ulvi::shell_widgets::test::FakeRepository>();
  auto shown = BluetoothShellModal::show(*host, kBtAddress, room, clients, repository);
  // The local variable hides the fixture's method of the same name, hence the explicit this.
  ASSERT_TRUE(settle([&] { return this->shown("btShellModal"); }));
  EXPECT_EQ(clients->refCount(kBtAddress), 1);

  auto& input = ui::test::find<Gtk::TextView>(*host, "kioskCommandInput");
  // The key press is sent to the window, which hands it to the focused widget; without the focus
  // the command would not reach the terminal.
  input.grab_focus();
  input.get_buffer()->set_text("echo hi");
  ui::test::sendKey(window, GDK_KEY_Return);
  ASSERT_TRUE(settle([&] { return ui::test::findAll(*host, "kioskCommandEntry").size() == 1; }));
  // The terminal's command went out as the "bash" verb (the connections page asks on the same link).
  const auto requests = sensor.requests();
  // A search limited to position 0 is a prefix test. The typed text is looked for anywhere in the
  // request, because the terminal wraps it in a timeout.
  EXPECT_TRUE(std::any_of(requests.begin(), requests.end(), [](const std::string& r) {
    return r.rfind("bash=timeout ", 0) == 0 && r.find("echo hi") != std::string::npos;
  }));

  auto& stack = ui::test::find<Gtk::Stack>(*host, "btShellPages");
  ui::test::find<Gtk::RadioButton>(*host, "btShellTab.network").set_active(true);
  settle([] { return false; }, Millis(20));
  EXPECT_EQ(stack.get_visible_child_name(), "network");
  ui::test::find<Gtk::RadioButton>(*host, "btShellTab.shell").set_active(true);
  settle([] { return false; }, Millis(20));
  EXPECT_EQ(stack.get_visible_child_name(), "shell");
  EXPECT_EQ(ui::test::findAll(*host, "kioskCommandEntry").size(), 1u);  // the same terminal
  EXPECT_EQ(clients->refCount(kBtAddress), 1);                          // both pages on the one client

  ui::test::press(ui::test::find<Gtk::Button>(*host, "btShellClose"));
  // The count is read only after the dialog's result is ready, since closing takes some turns of
  // the loop.
  ASSERT_TRUE(settle([&] { return shown.isReady(); }));
  EXPECT_EQ(clients->refCount(kBtAddress), 0);
}

TEST_F(BtToolsViewTest, TheLogsDialogCannotBeClosedWhileFetching) {
  // A minute of scheduler time keeps the fetch pending, so the disabled buttons can be checked
  // before any answer arrives.
  sensor.script.replyDelay = Millis(60000);
  sensor.on("logs", [](const std::string&) { return FakeSensor::Reply{R"({"services":{}})"}; });
  BtToolServices s;
  s.btAddress = [] { return std::optional<std::string>(kBtAddress); };
  s.clients = clients;
  s.now = [] { return std::chrono::system_clock::time_point(); };
  auto store = BtLogsStore::create([] { return SensorFacts{}; }, s);
  auto shown = BluetoothLogsDownloadModal::show(*host, room, store);
  ASSERT_TRUE(settle([&] { return this->shown("btLogsModal"); }));
  EXPECT_TRUE(ui::test::find<Gtk::Button>(*host, "btLogsClose").get_sensitive());
  ui::test::find<Gtk::Button>(*host, "btLogsStart").clicked();
  ASSERT_TRUE(settle([&] { return store->fetching(); }));
  EXPECT_FALSE(ui::test::find<Gtk::Button>(*host, "btLogsClose").get_sensitive());
  EXPECT_FALSE(ui::test::find<Gtk::Button>(*host, "btLogsStart").get_sensitive());
  ASSERT_TRUE(settle([&] {
    // Each turn moves the time by one second, so the 60 s reply falls due after about sixty turns,
    // with the work in between run at each step.
    bt.scheduler.advance(Millis(1000));
    return store->logs().has_value();
  })) << store->error().value_or("no error");
  auto& close = ui::test::find<Gtk::Button>(*host, "btLogsClose");
  EXPECT_TRUE(close.get_sensitive());
  ASSERT_TRUE(this->shown("btLogsReady"));
  ui::test::press(close);
  ASSERT_TRUE(settle([&] { return shown.isReady(); }));
  // A count of zero shows that the fetch left no reference behind once the dialog is gone.
  EXPECT_EQ(clients->refCount(kBtAddress), 0);
}

}  // namespace
}  // namespace tevra::admin::sotra
