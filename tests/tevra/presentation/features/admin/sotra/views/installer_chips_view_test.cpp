// The Bluetooth discovery chip on the display over a discovery service with a scripted Bluetooth source, on
// a fake clock and the manual scheduler: its colour and tooltip in each state, the stale turn at 76 s, the
// turning icon while a window runs, the tap that forces a window, and no refresh while it is off screen. The
// hotspot chip over the hotspot service with a fake NetworkManager: a failed start, a live hotspot, its stop.
#include <glib.h>
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "base/sys/clock.h"
#include "base/sys/process_runner.h"
#include "tests/support/drive.h"
#include "tests/support/source_dir.h"
#include "tests/tevra/support/ui_test.h"
#include "tests/ulvi_common/domain/usecase/fleet_use_case_fixture.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/installer_status_chips.h"
#include "tevra/services/bluetooth/wake_hotspot_service.h"
#include "tevra/services/discovery/sensor_discovery_service.h"
#include "ulvi_common/core/localization/karvo_localization_service.h"

namespace tevra::admin::sotra {
namespace {

using namespace std::chrono_literals;
using services::discovery::DiscoveredSensor;
using services::discovery::LocalTime;

// Places a chip in a window and reads its state back from its style classes, tooltip and icon. The
// scripted source answers from plain fields that a test sets, and the chip picks them up through
// the discovery service on its next tick; a forced cycle is merely counted. Ages depend on the
// fixed clock and ticks on the scheduler, so pass() moves both. The hotspot test swaps its own
// chip into the same window and scripts the activator and the process runner instead.
struct ScriptedBluetooth : services::discovery::BluetoothSensorDiscoverySource {
  std::optional<LocalTime> started, finished;
  bool inFlight = false;
  int forced = 0;
  base::async::Broadcast<DiscoveredSensor> found, lost;
  base::async::Task<void> initialize() override { co_return; }
  base::async::Task<void> startDiscovery() override { co_return; }
  void stopDiscovery() override {}
  base::async::Broadcast<DiscoveredSensor>& onSensorDiscovered() override { return found; }
  base::async::Broadcast<DiscoveredSensor>& onSensorLost() override { return lost; }
  std::optional<LocalTime> lastCycleStartedAt() const override { return started; }
  std::optional<LocalTime> lastCycleFinishedAt() const override { return finished; }
  bool cycleInFlight() const override { return inFlight; }
  base::async::Task<void> forceCycle() override {
    ++forced;
    co_return;
  }
};

// Stands still until a test moves it. The start, 500000 hours after the epoch, leaves room to
// subtract seconds for moments in the past.
struct FixedClock : base::sys::Clock {
  std::chrono::system_clock::time_point at{std::chrono::hours(500000)};
  std::chrono::system_clock::time_point now() const override { return at; }
};

class InstallerChipsViewTest : public ulvi::usecase::test::FleetUseCaseTest {
 protected:
  InstallerChipsViewTest() {
    services::discovery::SensorDiscoveryService::Services s;
    // The English table has to be loaded before the chip is built, because the tests compare whole
    // tooltips with its texts.
    auto loading = translations.loadTranslations("en");
    (void)tevra::test::pumpGlib([&] {
      scheduler.runUntilIdle();
      return translations.hasTable("en") && !translations.isLoadingLocale("en");
    });
    s.bluetoothSource = bluetooth;
    s.scheduler = &scheduler;
    s.locator = &locator;
    // The service must be registered before the chip is made: with an empty locator the factory
    // returns null, and the next lines dereference its result.
    locator.registerSingleton<services::discovery::SensorDiscoveryService>(
        std::make_shared<services::discovery::SensorDiscoveryService>(s));
    // Sharing the fixture's scheduler puts the chip's ticks under the control of pass().
    chip = makeBtDiscoveryStatusChip(locator, &scheduler);
    window.add(*chip);
    window.show_all();
    settle();
  }
  ~InstallerChipsViewTest() override {
    window.remove();
    chip.reset();
  }
  // The due work and every pending event of the display, without waiting for anything.
  void settle() {
    // Scheduler work can queue display events and these can queue scheduler work, so the pair is
    // run three times. The inner loop ends when an iteration finds nothing to dispatch.
    for (int i = 0; i < 3; ++i) {
      scheduler.runUntilIdle();
      while (g_main_context_iteration(nullptr, FALSE)) {
      }
    }
  }
  // Both clocks move together.
  void pass(std::chrono::milliseconds d) {
    // The clock moves first, so that a tick run by advance() already computes its ages from the
    // new time.
    clock.at += d;
    scheduler.advance(d);
    settle();
  }
  std::string tooltip() { return chip->get_tooltip_text(); }
  bool tone(const char* cls) { return chip->get_style_context()->has_class(cls); }
  // True once the icon carries one of the classes bt-turn-1 to bt-turn-7; a class numbered 0 would
  // not count as turned.
  bool turned() {
    auto& icon = ui::test::find<Gtk::Image>(*chip, "btDiscoveryStatusIcon");
    for (int i = 1; i < 8; ++i)
      if (icon.get_style_context()->has_class("bt-turn-" + std::to_string(i))) return true;
    return false;
  }

  // The clock precedes the scope that installs it, as the translations do below, so each outlives
  // its scope. The chip comes last and is destroyed first.
  FixedClock clock;
  base::sys::ScopedClock scopedClock{clock};
  // The chips' texts are the English table's.
  ulvi::KarvoLocalizationService translations{
      {{"packages/ulvi_common/assets/lang", std::filesystem::path(TEVRA_SOURCE_DIR) / "ulvi_common/assets/lang"}}};
  ulvi::ScopedLocalizationService scopedTranslations{translations};
  std::shared_ptr<ScriptedBluetooth> bluetooth = std::make_shared<ScriptedBluetooth>();
  Gtk::Window window;
  std::unique_ptr<Gtk::Widget> chip;
};

TEST_F(InstallerChipsViewTest, NeverRunGreyThenStaleAfter75SecondsOnTheTick) {
  EXPECT_TRUE(tone("chip-grey"));
  EXPECT_EQ(tooltip(), "BT scan: idle · last — · tap to force a cycle");
  // The 74 s plus the second that passes make 75 s, the last age still grey, shown as 1m because
  // the minutes are rounded down. One more second gives 76 s and the orange class.
  bluetooth->finished = clock.at - 74s;
  pass(1s);  // 75 s since the window ended
  EXPECT_TRUE(tone("chip-grey"));
  EXPECT_EQ(tooltip(), "BT scan: idle · last 1m ago · tap to force a cycle");
  pass(1s);
  EXPECT_TRUE(tone("chip-orange"));
  EXPECT_FALSE(tone("chip-grey"));
}

TEST_F(InstallerChipsViewTest, AWindowRunningTurnsTheBlueIconAndATapForcesOne) {
  bluetooth->inFlight = true;
  // The age of a running window counts from its start: 3 s plus the second that passes gives the
  // 4s in the tooltip, and the finish 500 s ago plays no part.
  bluetooth->started = clock.at - 3s;
  bluetooth->finished = clock.at - 500s;  // a running window is never stale
  pass(1s);
  EXPECT_TRUE(tone("chip-blue"));
  EXPECT_EQ(tooltip(), "BT scan: scanning… · last 4s ago · tap to force a cycle");
  pass(200ms);
  EXPECT_TRUE(turned());
  bluetooth->inFlight = false;
  // With the finish set to now, the next tick sees an age of 1 s, so the chip goes back to grey
  // and not to orange.
  bluetooth->finished = clock.at;
  pass(1s);
  EXPECT_FALSE(turned());
  EXPECT_TRUE(tone("chip-grey"));

  // The factory returns a plain widget; the cast relies on the chip being a button. The forced
  // cycle is counted after settle(), which runs the tap's pending work.
  static_cast<Gtk::Button&>(*chip).clicked();
  settle();
  EXPECT_EQ(bluetooth->forced, 1);
}

TEST_F(InstallerChipsViewTest, OffScreenItNeitherTicksNorTurns) {
  window.hide();
  settle();
  bluetooth->inFlight = true;
  bluetooth->started = clock.at;
  // Three seconds would be enough for several ticks, yet the tooltip must still be the one from
  // before the window was hidden.
  pass(3s);
  EXPECT_EQ(tooltip(), "BT scan: idle · last — · tap to force a cycle");
  EXPECT_FALSE(turned());
  window.show_all();
  settle();
  EXPECT_TRUE(tone("chip-blue"));  // back on screen: read again at once
}

// Succeeds at once unless a failure text is set. As a coroutine it delivers the exception through
// its task, so the service meets it when awaiting and not at the call.
struct ScriptedActivator final : services::bluetooth::HotspotActivator {
  std::optional<std::string> failure;
  base::async::Task<void> activate(services::bluetooth::HotspotSettings) override {
    if (failure) throw std::runtime_error(*failure);
    co_return;
  }
};

TEST_F(InstallerChipsViewTest, TheHotspotChipShowsAFailedStartsErrorThenTheLiveHotspotAndStopsIt) {
  // A distinctive text, so that finding it in a tooltip could only mean that the passphrase was
  // shown.
  const std::string passphrase = "Sentinel-9q7Z";
  auto runner = std::make_shared<base::sys::FakeProcessRunner>();
  auto activator = std::make_shared<ScriptedActivator>();
  activator->failure = "No Wi-Fi device found";
  services::bluetooth::WakeHotspotService::Options o;
  o.runner = runner;
  o.activator = activator;
  o.passphrase = [passphrase] { return passphrase; };
  o.nmcliPath = "/usr/bin/nmcli";
  // Reports the tool as present, so the test does not depend on what is installed on the machine.
  o.toolCheck = [](const std::string&) { return true; };
  locator.registerSingleton<services::bluetooth::WakeHotspotService>(
      std::make_shared<services::bluetooth::WakeHotspotService>(o));
  // A GTK window holds a single child, so the discovery chip has to leave before the hotspot chip
  // is added.
  window.remove();
  auto hotspot = makeWakeHotspotChip(locator);
  window.add(*hotspot);
  window.show_all();
  settle();
  auto& button = static_cast<Gtk::Button&>(*hotspot);
  auto& icon = ui::test::find<Gtk::Image>(*hotspot, "wakeHotspotIcon");
  EXPECT_TRUE(hotspot->get_style_context()->has_class("chip-grey"));
  EXPECT_EQ(std::string(hotspot->get_tooltip_text()).find("Last error"), std::string::npos);

  button.clicked();
  settle();
  const std::string failed = hotspot->get_tooltip_text();
  EXPECT_NE(failed.find("\nLast error: "), std::string::npos) << failed;
  EXPECT_NE(failed.find("No Wi-Fi device found"), std::string::npos) << failed;
  EXPECT_EQ(failed.find(passphrase), std::string::npos);
  EXPECT_EQ(icon.property_icon_name().get_value(), "network-wireless-disabled-symbolic");
  EXPECT_TRUE(hotspot->get_style_context()->has_class("chip-grey"));

  activator->failure.reset();
  // A query for the active connections gets one Wi-Fi hotspot on wlan0; any other command
  // succeeds. The activator's failure is cleared as well, so the second tap can go through.
  runner->respondWith([](const std::vector<std::string>& argv, const base::sys::ProcessOptions&) {
    if (std::find(argv.begin(), argv.end(), "--active") != argv.end())
      return base::sys::FakeProcessRunner::ok("Hotspot:802-11-wireless:wlan0\n");
    return base::sys::FakeProcessRunner::ok();
  });
  button.clicked();
  settle();
  EXPECT_TRUE(hotspot->get_style_context()->has_class("chip-warm"));
  EXPECT_EQ(icon.property_icon_name().get_value(), "network-wireless-hotspot-symbolic");
  // A result of 0 means that the tooltip starts with this text.
  EXPECT_EQ(std::string(hotspot->get_tooltip_text()).rfind("KarvoInstaller hotspot LIVE", 0), 0u);
  EXPECT_EQ(std::string(hotspot->get_tooltip_text()).find(passphrase), std::string::npos);

  button.clicked();  // up: the tap stops it
  settle();
  // The runner would still list the hotspot as active, so the grey does not come from a changed
  // answer to that query.
  EXPECT_TRUE(hotspot->get_style_context()->has_class("chip-grey"));
  // The hotspot chip is local to the test and dies before the fixture's window, so it is taken out
  // here.
  window.remove();
}

// Needs no fixture, since neither factory gets as far as building a widget. A caller has to expect
// null from both.
TEST(InstallerChipsWithoutServices, NoDiscoveryServiceNoChip) {
  ulvi::di::ServiceLocator empty;
  EXPECT_EQ(makeBtDiscoveryStatusChip(empty), nullptr);
  EXPECT_EQ(makeWakeHotspotChip(empty), nullptr);
}

}  // namespace
}  // namespace tevra::admin::sotra
