// The follow-up dialog, its activation dialog and the floating follow-up views on the display, against a
// loopback server that serves small JPEG frames and refuses one room (403).
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/stack.h>
#include <gtkmm/window.h>

#include <cstdlib>
#include <filesystem>
#include <regex>

#include "base/json/json.h"
#include "base/rx/observable.h"
#include "base/storage/preferences_file.h"
#include "base/sys/clock.h"
#include "tests/support/drive.h"
#include "tests/support/function_ref.h"
#include "tests/tevra/presentation/features/kiosk/follow_up/store/follow_up_fixture.h"
#include "tests/tevra/support/ui_test.h"
#include "tests/ulvi_common/domain/usecase/use_case_fixture.h"
#include "tevra/presentation/features/kiosk/follow_up/floating_follow_up_view.h"
#include "tevra/presentation/features/kiosk/follow_up/follow_up_flow.h"
#include "tevra/presentation/features/kiosk/follow_up/follow_up_preview.h"
#include "tevra/presentation/features/kiosk/follow_up/room_follow_up_dialog.h"
#include "tevra/presentation/features/kiosk/follow_up/store/follow_up_store.h"
#include "tevra/presentation/features/kiosk/follow_up/store/multi_follow_up_store.h"
#include "tevra/presentation/features/kiosk/follow_up/store/sensor_store.h"
#include "ulvi_common/core/models/observables/observable_room_records.h"
#include "ulvi_common/data/sharedpref/shared_preference_helper.h"
#include "ulvi_common/domain/usecase/room/update_follow_up_enabled_use_case.h"
#include "ulvi_common/domain/usecase/sensor/get_preview_use_case.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/panel_controller.h"
#include "ulvi_common/presentation/widgets/floating_window/floating_window_service.h"

namespace tevra::kiosk::follow_up {
namespace {

using base::async::Millis;
using tevra::test::Reply;

// Two clocks run here: the stores wait on `scheduler`, which moves only when a test advances it,
// while the loopback server answers in real time. A typical test therefore advances the scheduler
// to make a request due, then calls `settle` to let the answer and the GTK redraw arrive.
class FollowUpViewTest : public ulvi::usecase::test::UseCaseTest {
 protected:
  // Members are constructed before this body runs, so the three stores already exist when the use
  // cases are registered with the locator.
  FollowUpViewTest() {
    locator.registerSingleton<ulvi::GetPreviewUseCaseInterface>(std::make_shared<ulvi::usecase::GetPreviewUseCase>());
    locator.registerSingleton<ulvi::UpdateFollowUpEnabledUseCaseInterface>(
        std::make_shared<ulvi::usecase::UpdateFollowUpEnabledUseCase>());
    const std::string frame = base::json::Json{{"data", {{"binary", test::jpegBase64(64, 48)}}}}.dump();
    server.route("POST", "/core/room/*/sync-preview", Reply::json(frame));
    // R2 also matches the wildcard route above; the floating view test relies on this narrower
    // route winning for that room.
    server.route("POST", "/core/room/R2/sync-preview", Reply::json(R"({"code":4031})", 403));
    // The 150 ms delay keeps the request in flight long enough for a test to look at the
    // activation dialog while it waits. Switching off is answered without delay unless a test adds
    // its own route.
    server.route("POST", "/core/room/*/sensor/settings/enable-follow-up-on",
                 Reply::json(R"({"data":true})").after(Millis(150)));
    server.route("POST", "/core/room/*/sensor/settings/enable-follow-up-off", Reply::json(R"({"data":true})"));
    host = std::make_unique<ui::OverlayHost>(panel, scheduler);
    window.set_default_size(1280, 800);
    window.add(*host);
    window.show_all();
    // Waits until GTK has given the host its real width, so that no test starts on a window that
    // is not laid out yet.
    settle([&] { return host->get_allocated_width() == 1280; });
  }
  // The host goes here, in the body, because the stores are declared after it and would otherwise
  // be destroyed first, while dialogs or views that use them could still be alive.
  ~FollowUpViewTest() override {
    window.remove();
    host.reset();
  }

  // The record is filled in completely before `set`, so whoever observes the room sees the sensor,
  // its online state and the follow-up switch arrive together.
  RoomPtr room(const std::string& oid, bool followUp) {
    auto r = std::make_shared<ulvi::ObservableRoom>();
    r->setOid(oid);
    ulvicore::Room rec;
    rec.oid = oid;
    rec.label = "Room " + oid;
    rec.sensor = ulvicore::RoomSensor{};
    rec.sensor->isOnline = 1;
    rec.sensor->settings = ulvicore::RoomSensorSettings{};
    rec.sensor->settings->enableFollowUp = followUp;
    r->SourceDTO_Rooms().set(coreUrl, rec);
    return r;
  }
  // Pumps GLib and the work already due on the scheduler until `done` holds, without moving
  // virtual time. It returns false when the bound runs out. A `done` that is always false makes it
  // a plain wait, which tests use to show that nothing happens, so the result is ignored there.
  template <class Done>
  bool settle(Done done, Millis bound = Millis(5000)) {
    const bool ok = tevra::test::pumpGlib(
        [&] {
          scheduler.runUntilIdle();
          return done();
        },
        bound);
    ui::test::flush();
    return ok;
  }
  // Virtual time in ticks of the multiple follow-up, each tick's requests answered before the next.
  bool tickUntil(tevra::test::FunctionRef<bool()> done) {
    // `done` is checked before each of at most 40 ticks and once more for the result, so a
    // predicate that counts its calls is called one time more than the loop needs.
    for (int i = 0; i < 40 && !done(); ++i) {
      scheduler.advance(MultiFollowUpStore::kTick);
      // Without this wait virtual ticks would outrun the server's real answers, and rooms with a
      // request still running would not get their turn.
      settle([&] { return multi.inFlightCount() == 0; });
    }
    return done();
  }
  // Counts what reached the server, not what a store meant to send, so a test must settle before
  // it trusts an unchanged number.
  std::size_t previewRequests(const std::string& oid) const {
    return server.requestsTo("/core/room/" + oid + "/sync-preview").size();
  }
  // Screenshots go to FOLLOW_UP_SHOTS when it is set.
  void shot(const char* name) { ui::test::shotIfAsked(window, "FOLLOW_UP_SHOTS", name); }
  // The preview is a stack whose visible page name tells its state; the tests here see "waiting",
  // "picture" and "refused".
  static std::string shown(Gtk::Widget& root, const std::string& previewKey) {
    return ui::test::find<Gtk::Stack>(root, previewKey).get_visible_child_name();
  }
  // Only the stores are set. The hooks for rights, the admin role, the grid's room and floating
  // windows stay empty, and a test fills in those it is about.
  FollowUpFlow flow() {
    FollowUpFlow f;
    f.sensor = &sensor;
    f.multi = &multi;
    f.followUp = &followUpStore;
    return f;
  }

  // The declaration order matters: `scopedClock` takes `clock`, and so must come after it and be
  // destroyed before it.
  base::sys::FakeClock clock;
  base::sys::ScopedClock scopedClock{clock};
  ui::PanelController panel;
  Gtk::Window window;
  std::unique_ptr<ui::OverlayHost> host;
  SensorStore sensor{SensorStoreOptions{.scheduler = &scheduler}};
  MultiFollowUpStore multi{MultiFollowUpOptions{.scheduler = &scheduler}};
  FollowUpStore followUpStore;
};

TEST_F(FollowUpViewTest, TheDialogShowsTheSpinnerThenTheImageAndItsTime) {
  auto r1 = room("R1", true);
  auto opened = openRoomFollowUp(*host, r1, flow());
  settle([&] { return host->dialogCount() == 1; });
  Gtk::Widget& dialog = *host->dialogFrame(0);
  auto& updated = ui::test::find<Gtk::Label>(dialog, "followUpLastUpdated");
  // No frame has come yet, so the text key is followed by an empty time.
  EXPECT_EQ(updated.get_text(), "tevra.last_updated: ");
  EXPECT_EQ(shown(dialog, "preview_R1"), "waiting");
  EXPECT_EQ(ui::test::find<Gtk::Label>(dialog, "followUpRoomTitle").get_text(), " / Room R1");

  // The first request is due only after this delay in virtual time; until then settling alone
  // leaves the spinner up.
  scheduler.advance(SensorStore::kFirstDelay);
  ASSERT_TRUE(settle([&] { return sensor.previewImage() != nullptr; }));
  EXPECT_EQ(shown(dialog, "preview_R1"), "picture");
  // The frames are compared by address: the widget must paint the very objects the store holds,
  // the current image on top and the previous one beneath it.
  const auto painted = paintedFrames(ui::test::find<Gtk::Widget>(dialog, "preview_R1"));
  EXPECT_EQ(painted.top, sensor.previewImage().get());
  EXPECT_EQ(painted.bottom, sensor.previousFrame().get());
  // Only the shape of the time is checked, since the hour shown depends on the time zone of the
  // machine.
  EXPECT_TRUE(
      std::regex_match(std::string(updated.get_text()), std::regex("tevra\\.last_updated: \\d\\d:\\d\\d:\\d\\d")))
      << updated.get_text();
  shot("follow_up_dialog.png");

  // The close button ends the dialog and the preview with it.
  ui::test::find<Gtk::Button>(dialog, "followUpCloseButton").clicked();
  ASSERT_TRUE(settle([&] { return opened.isReady(); }));
  EXPECT_FALSE(sensor.isGettingImage());
  const auto asked = previewRequests("R1");
  // Two virtual seconds would make further requests due, and the 100 ms of real time after them
  // lets any such request reach the server before the count is compared.
  scheduler.advance(Millis(2000));
  settle([] { return false; }, Millis(100));
  EXPECT_EQ(previewRequests("R1"), asked);
}

TEST_F(FollowUpViewTest, SwitchingFollowUpOnFromTheDialogBringsTheLiveImage) {
  auto r3 = room("R3", false);
  auto opened = openRoomFollowUp(*host, r3, flow());
  settle([&] { return host->dialogCount() == 1; });
  Gtk::Widget& dialog = *host->dialogFrame(0);
  EXPECT_NO_THROW(ui::test::find<Gtk::Widget>(dialog, "disabledFollowUpPreview"));
  EXPECT_EQ(ui::test::find<Gtk::Label>(dialog, "followUpSwitchLabel").get_text(), "common.dialog.enable_follow_up");
  // With follow-up off, opening the dialog must not ask for a single frame.
  EXPECT_EQ(previewRequests("R3"), 0u);
  shot("follow_up_dialog_off.png");

  ui::test::find<Gtk::Button>(dialog, "followUpSwitchButton").clicked();
  settle([&] { return host->dialogCount() == 2; });
  // The activation dialog is stacked above the first one, so it has index 1 and `dialog` at index
  // 0 stays valid underneath.
  Gtk::Widget& activation = *host->dialogFrame(1);
  EXPECT_EQ(ui::test::find<Gtk::Label>(activation, "followUpActivationTitle").get_text(),
            "common.dialog.enable_follow_up");
  auto& confirm = ui::test::find<Gtk::Button>(activation, "followUpActivationConfirm");
  auto& cancel = ui::test::find<Gtk::Button>(activation, "followUpActivationCancel");
  confirm.clicked();
  // The switch request is answered 150 ms later: both buttons wait, and a second tap does nothing.
  EXPECT_FALSE(confirm.get_sensitive());
  EXPECT_FALSE(cancel.get_sensitive());
  // `clicked()` emits the signal even on an insensitive button, so this tests the handler's own
  // guard as well as the greyed button. The single request counted below is the proof.
  confirm.clicked();
  ASSERT_TRUE(settle([&] { return host->dialogCount() == 1; }));
  EXPECT_EQ(server.requestsTo("/core/room/R3/sensor/settings/enable-follow-up-on").size(), 1u);
  EXPECT_TRUE(r3->followup_enabled());
  // The switch alone brings the dialog back to the spinner; the picture again needs the first
  // delay to pass.
  EXPECT_EQ(shown(dialog, "preview_R3"), "waiting");
  EXPECT_EQ(ui::test::find<Gtk::Label>(dialog, "followUpSwitchLabel").get_text(), "common.dialog.disable_follow_up");

  scheduler.advance(SensorStore::kFirstDelay);
  ASSERT_TRUE(settle([&] { return sensor.previewImage() != nullptr; }));
  EXPECT_EQ(shown(dialog, "preview_R3"), "picture");

  // Switching off, and the dialogs going while the request runs: the answer still switches the room, and
  // starts no preview for a dialog that is gone.
  server.route("POST", "/core/room/R3/sensor/settings/enable-follow-up-off",
               Reply::json(R"({"data":true})").after(Millis(150)));
  ui::test::find<Gtk::Button>(dialog, "followUpSwitchButton").clicked();
  settle([&] { return host->dialogCount() == 2; });
  ui::test::find<Gtk::Button>(*host->dialogFrame(1), "followUpActivationConfirm").clicked();
  // Called straight after the confirm, while the 150 ms answer is still outstanding, so the switch
  // has to finish without its dialogs.
  host->closeAllDialogs();
  ASSERT_TRUE(settle([&] { return opened.isReady() && !followUpStore.isFollowUpSwitching(); }));
  EXPECT_FALSE(r3->followup_enabled());
  EXPECT_FALSE(sensor.isGettingImage());
}

// A personal login empties the fleet and loads it anew. When the login ends before the first answer is merged,
// the grid shows no room yet and the room tapped is no longer the store's: the dialog waits for the grid's room
// and switches that one, which the card shows, never the one tapped.
TEST_F(FollowUpViewTest, AfterAPersonalLoginTheDialogSwitchesTheRoomTheGridShowsOnceItIsBack) {
  // Stands for what the grid shows: null while the fleet is being reloaded, then the new room
  // object.
  base::rx::Observable<RoomPtr> gridRoom{nullptr, "gridRoom"};
  auto f = flow();
  f.checkRights = []() -> base::async::Task<bool> { co_return true; };
  // Gives the room only when the oid matches, so a different room in the grid would count as not
  // back yet.
  f.currentRoom = [&](const std::string& oid) -> RoomPtr {
    auto r = gridRoom.get();
    return r && r->oid() == oid ? r : nullptr;
  };
  auto tapped = room("R3", false);
  auto opened = openRoomFollowUp(*host, tapped, f);
  settle([] { return false; }, Millis(100));
  EXPECT_EQ(host->dialogCount(), 0) << "opened before the grid shows the room again";

  // Same oid as the tapped room but another object, which lets the checks below tell which of the
  // two was switched.
  auto reloaded = room("R3", false);
  gridRoom.set(reloaded);
  ASSERT_TRUE(settle([&] { return host->dialogCount() == 1; }));
  ui::test::find<Gtk::Button>(*host->dialogFrame(0), "followUpSwitchButton").clicked();
  ASSERT_TRUE(settle([&] { return host->dialogCount() == 2; }));
  ui::test::find<Gtk::Button>(*host->dialogFrame(1), "followUpActivationConfirm").clicked();
  ASSERT_TRUE(settle([&] { return host->dialogCount() == 1 && !followUpStore.isFollowUpSwitching(); }));
  EXPECT_TRUE(reloaded->followup_enabled());
  EXPECT_FALSE(tapped->followup_enabled());
  host->closeAllDialogs();
  ASSERT_TRUE(settle([&] { return opened.isReady(); }));

  // A room that does not come back (another account's care unit): nothing opens once the wait is over.
  gridRoom.set(nullptr);
  auto gone = openRoomFollowUp(*host, tapped, f);
  // Checks the limit to the millisecond: one short of it the flow still waits, and the next
  // millisecond ends it without a dialog.
  scheduler.advance(kRoomReturnLimit - Millis(1));
  settle([] { return false; }, Millis(50));
  EXPECT_FALSE(gone.isReady());
  scheduler.advance(Millis(1));
  ASSERT_TRUE(settle([&] { return gone.isReady(); }));
  EXPECT_EQ(host->dialogCount(), 0);
  EXPECT_FALSE(sensor.isGettingImage());
}

TEST_F(FollowUpViewTest, FloatingViewsShowTheImageOrTheLockAndStopWhenFollowUpGoesOff) {
  auto r1 = room("R1", true), r2 = room("R2", true);
  multi.watch(r1);
  multi.watch(r2);
  // A factory that builds the view for an oid and its title; it yields null for a room the store
  // does not watch, so both rooms are watched first.
  auto content = floatingFollowUpContent(multi);
  EXPECT_EQ(content("R9", ""), nullptr) << "not watched: no content";
  auto v1 = content("R1", "Room R1"), v2 = content("R2", "Room R2");
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  box->pack_start(*v1, Gtk::PACK_EXPAND_WIDGET);
  box->pack_start(*v2, Gtk::PACK_EXPAND_WIDGET);
  host->setContent(std::unique_ptr<Gtk::Widget>(box));
  box->show_all();
  EXPECT_EQ(shown(*v1, "preview_R1"), "waiting");

  // Both outcomes are awaited together, because the picture of R1 and the refusal of R2 may come
  // on different ticks.
  ASSERT_TRUE(tickUntil([&] { return multi.frame("R1") && multi.accessDenied("R2"); }));
  EXPECT_EQ(shown(*v1, "preview_R1"), "picture");
  EXPECT_EQ(shown(*v2, "preview_R2"), "refused");
  EXPECT_EQ(paintedFrames(ui::test::find<Gtk::Widget>(*v1, "preview_R1")).top, multi.frame("R1").get());
  // One 403 is enough: the store does not ask a refused room again, and the count is still 1 after
  // the later ticks.
  EXPECT_EQ(previewRequests("R2"), 1u);
  shot("floating_follow_up_views.png");

  // Switched off on the server: the notice shows and no further frame is asked.
  auto off = r1->disableFollowUp();
  ASSERT_TRUE(settle([&] { return off.isReady(); }));
  ASSERT_TRUE(off.get());
  EXPECT_NO_THROW(ui::test::find<Gtk::Widget>(*v1, "disabledFollowUpPreview"));
  const auto asked = previewRequests("R1");
  int ticks = 0;
  // The counter reaches 9 on the ninth check, after eight ticks have run, which is time enough for
  // R1 to be asked again if its chain were still alive.
  tickUntil([&] { return ++ticks > 8; });
  EXPECT_EQ(previewRequests("R1"), asked);
  EXPECT_EQ(previewRequests("R2"), 1u);
  // Takes the views down before the rooms and the factory they were made from leave scope.
  host->setContent(nullptr);
}

TEST_F(FollowUpViewTest, TheFlowRefusesAdminsAndOpensFloatingWindowsWhileOneIsOpen) {
  ulvi::FloatingWindowService windows(nullptr, scheduler);
  auto f = flow();
  f.windows = &windows;
  f.multiAvailable = [] { return true; };
  // The hooks below capture these flags by reference, so changing one changes what the same flow
  // answers on its next call.
  bool admin = true, allowed = true;
  f.isAdmin = [&] { return admin; };
  f.checkRights = [&]() -> base::async::Task<bool> { co_return allowed; };
  auto r1 = room("R1", true), r2 = room("R2", true);

  // Refused rights: nothing at all; the admin role: the red snack bar and no preview.
  allowed = false;
  auto refused = openRoomFollowUp(*host, r1, f);
  ASSERT_TRUE(refused.isReady());
  // `admin` is still true here, so the missing snack bar also shows that refused rights end the
  // flow before the role is considered.
  EXPECT_EQ(host->snackBar(), nullptr);
  allowed = true;
  auto forAdmin = openRoomFollowUp(*host, r1, f);
  ASSERT_TRUE(forAdmin.isReady());
  ASSERT_NE(host->snackBar(), nullptr);
  EXPECT_EQ(host->dialogCount(), 0);
  EXPECT_FALSE(sensor.isGettingImage());

  // The dialog's detach button moves the room to a floating window; from then on rooms open there.
  admin = false;
  // Floating windows are available, but none is open yet, so the room still opens in the dialog.
  auto opened = openRoomFollowUp(*host, r1, f);
  settle([&] { return host->dialogCount() == 1; });
  EXPECT_TRUE(sensor.isGettingImage());
  ui::test::find<Gtk::Button>(*host->dialogFrame(0), "followUpDetachButton").clicked();
  ASSERT_TRUE(settle([&] { return opened.isReady(); }));
  EXPECT_FALSE(sensor.isGettingImage());
  EXPECT_EQ(multi.watchedOids(), std::vector<std::string>{"R1"});
  ASSERT_TRUE(windows.isOpen("R1"));
  EXPECT_EQ(windows.window("R1").title, " / Room R1");

  // R1's window is open now, so R2 goes straight to a window and the call is ready without any
  // pumping.
  auto second = openRoomFollowUp(*host, r2, f);
  ASSERT_TRUE(second.isReady());
  EXPECT_EQ(host->dialogCount(), 0);
  EXPECT_EQ(multi.watchedOids(), (std::vector<std::string>{"R1", "R2"}));
  EXPECT_TRUE(windows.isOpen("R2"));

  // The kiosk view's end and its next start: the windows come back with the saved selection.
  const auto file = std::filesystem::path(::testing::TempDir()) / "follow_up_flow_prefs.json";
  // The temporary directory can outlive a run, and a selection saved earlier would spoil the
  // restore below.
  std::filesystem::remove(file);
  MultiFollowUpStore saving{{.preferences = std::make_shared<ulvi::SharedPreferenceHelper>(
                                 std::make_shared<base::storage::PreferencesFile>(file)),
                             .scheduler = &scheduler}};
  multi.unwatchAll();
  f.multi = &saving;
  // Watched in the opposite order to the list given to the restore, so the expected R2, R1 can
  // only come from the saved selection.
  saving.watch(r2);
  saving.watch(r1);
  closeFloatingFollowUps(f);
  EXPECT_FALSE(windows.hasAny());
  // Closing empties the watch list but must leave the saved selection alone, or the restore would
  // find nothing.
  EXPECT_EQ(saving.watchedCount(), 0u);
  auto restored = restoreFloatingFollowUps(f, {r1, r2});
  ASSERT_TRUE(settle([&] { return restored.isReady(); }));
  EXPECT_EQ(saving.watchedOids(), (std::vector<std::string>{"R2", "R1"}));
  ASSERT_EQ(windows.windows().size(), 2u);
  // A restored window carries the plain room label, without the " / " that the title had when the
  // dialog was detached.
  EXPECT_EQ(windows.windows()[0].title, "Room R2");
  saving.unwatchAll();
}

TEST_F(FollowUpViewTest, HeaderAndButtonsFollowTheScreenWidthAndTheDetachAction) {
  struct Case {
    bool narrow;
    bool detach;
  };
  auto r1 = room("R1", true);
  // All four combinations, since width and detach are independent: width decides between cross and
  // close button, and a set `onDetach` alone adds the detach button.
  for (const Case c : {Case{false, false}, Case{false, true}, Case{true, false}, Case{true, true}}) {
    // A failure is tagged with both flags, for example "10" for narrow without detach.
    SCOPED_TRACE(std::to_string(c.narrow) + std::to_string(c.detach));
    RoomFollowUpDialogOptions o;
    o.narrow = c.narrow;
    if (c.detach) o.onDetach = [] {};
    auto dialog = makeRoomFollowUpDialog(
        r1, {.host = host.get(), .sensor = &sensor, .multi = &multi, .followUp = &followUpStore}, o);
    EXPECT_EQ(ui::test::findAll(*dialog, "followUpCloseCross").size(), c.narrow ? 1u : 0u);
    EXPECT_EQ(ui::test::findAll(*dialog, "followUpCloseButton").size(), c.narrow ? 0u : 1u);
    EXPECT_EQ(ui::test::findAll(*dialog, "followUpDetachButton").size(), c.detach ? 1u : 0u);
  }
  // 9 h 5 min 3 s local time.
  const auto now = clock.now();
  const auto t = base::sys::localTimeOfDay(now);
  // Taking away the local time of day leads back to local midnight, and 9:05:03 is added from
  // there. At 14:20:10 that means minus 14 h 20 min 10 s first, so the result holds in any time
  // zone.
  const auto nine = now - std::chrono::hours(t.hour) - std::chrono::minutes(t.minute) - std::chrono::seconds(t.second) +
                    std::chrono::hours(9) + std::chrono::minutes(5) + std::chrono::seconds(3);
  EXPECT_EQ(followUpTimeText(nine), "09:05:03");
  // No time gives an empty text, which is why the label ends after the colon before the first
  // frame.
  EXPECT_EQ(followUpTimeText(std::nullopt), "");
}

}  // namespace
}  // namespace tevra::kiosk::follow_up
