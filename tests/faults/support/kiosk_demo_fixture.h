#pragma once

// The kiosk page as a kiosk composes it, against an in-process demonstration server on virtual time: the real
// fleet store, the broker's fleet poller (and, when asked, its event stream), the alert monitor with a recorded
// sound, and the take-in-charge and snooze use cases behind the cards' buttons, on a 1920x1080 window. The
// carer is signed in on the broker as "infirmier@tilleuls.demo.example" with "tilleuls" current. Bodies in
// kiosk_demo_fixture.cpp.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "tests/support/function_ref.h"
#include "tests/ulvi_common/api/api_fixture.h"
#include "ulvi_common/services/kiosk/alert_sound_service.h"

namespace Gtk {
class Widget;
class Window;
}  // namespace Gtk

namespace ui {
class OverlayHost;
class PanelController;
}  // namespace ui

namespace tevra::demo {
class DemoServer;
struct DemoServerOptions;
}  // namespace tevra::demo

namespace ulvi {
class AlertMonitorService;
class FleetStore;
class ObservableRoom;
class PopupStore;
}  // namespace ulvi

namespace ulvi::api {
class KarvoApiService;
}
namespace ulvi::sse {
class UlviCoreSSE;
}
namespace ulvi::syncer {
class UlvicoreSPFleet;
}
namespace ulvi::test {
struct FakeSession;
}

namespace tevra::faults {

// The demo fixture's "now": 2026-03-02T09:00:00Z.
inline constexpr std::int64_t kDemoNow = 1'772'442'000'000'000;

// The audio player's part, recorded.
struct RecordedSound final : ulvi::AlertSoundService {
  explicit RecordedSound(base::async::Scheduler* s) : AlertSoundService(s) {}
  int starts = 0;
  int stops = 0;

 protected:
  base::async::Task<void> onStartSound() override;
  base::async::Task<void> onStopSound() override;
};

class KioskDemoTest : public ulvi::api::test::ApiTest {
 protected:
  KioskDemoTest();
  ~KioskDemoTest() override;
  void SetUp() override;
  void TearDown() override;

  // Before the server starts: its options (the fixture's "now" and a silent log are set).
  virtual void configureServer(tevra::demo::DemoServerOptions&) {}
  // Whether the client side has nothing more to do before virtual time moves on: by default, no fleet poll
  // in flight.
  virtual bool settled();

  // Runs the loop and the due timers (no virtual time passes) until `done`; fails the test when it does not come.
  void pumpUntil(tevra::test::FunctionRef<bool()> done);
  // Virtual time passes a second at a time (the polls are due on it), the loop settling in between, until
  // `done`, at most `limit`. False when the limit passes first or the loop never settles.
  bool waitVirtual(tevra::test::FunctionRef<bool()> done, base::async::Millis limit = base::async::Millis(120'000));
  // `duration` of virtual time passes the same way.
  void passVirtual(base::async::Millis duration) {
    waitVirtual([] { return false; }, duration);
  }

  // The fleet poll's period: the running edition's unless `fastPolls` is set before signInAndPoll (a test
  // edition for the poller alone, so that a fault of a few seconds spans polls).
  base::async::Millis pollPeriod() const;
  std::optional<base::async::Millis> fastPolls;

  // Signs in on the broker, starts its fleet poller and makes "tilleuls" current once its rooms are in.
  void signInAndPoll();
  // The broker's event stream for the carer, connected (its first attempt runs 3 s of virtual time later).
  void startEventStream();
  // The kiosk page on the window, laid out.
  void showKioskPage();
  // Every tilleuls room in alert on the server taken in charge there, until the monitor hears no alert.
  void quietTheServer();

  // A tilleuls room that is quiet on the server, in a shown care unit, and not in `skip` (room oids).
  std::shared_ptr<ulvi::ObservableRoom> quietShownRoom(const std::set<std::string>& skip = {});
  // The room's card on the grid, or null.
  Gtk::Widget* cardOf(const ulvi::ObservableRoom& room);
  // Whether the room's card on the grid shows the alert look (the alert tint and the take-in-charge button).
  bool cardShowsAlert(const ulvi::ObservableRoom& room);
  // Presses the card's take-in-charge button and confirms; the answer is not awaited.
  void takeInChargeFromCard(const ulvi::ObservableRoom& room);
  // The key of the snack bar shown, or empty.
  std::string snackBarKey() const;
  // Whether `key` has a text in en, fr and nl.
  static bool translated(const std::string& key);

  std::unique_ptr<tevra::demo::DemoServer> server;
  std::shared_ptr<ulvi::api::KarvoApiService> apiService;
  std::shared_ptr<ulvi::test::FakeSession> session;
  std::shared_ptr<ulvi::FleetStore> fleet;
  std::shared_ptr<ulvi::syncer::UlvicoreSPFleet> core;
  std::shared_ptr<ulvi::sse::UlviCoreSSE> stream;
  std::shared_ptr<ulvi::PopupStore> popups;
  RecordedSound sound{&scheduler_};
  std::unique_ptr<ulvi::AlertMonitorService> monitor;
  std::unique_ptr<ui::PanelController> panel;
  std::unique_ptr<ui::OverlayHost> host;
  std::unique_ptr<Gtk::Window> window;

 private:
  struct Scoped;
  struct PollEdition;
  std::unique_ptr<Scoped> scoped_;
  std::shared_ptr<PollEdition> pollEdition_;
};

}  // namespace tevra::faults
