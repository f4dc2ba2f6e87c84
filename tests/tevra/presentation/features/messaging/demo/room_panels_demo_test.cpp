// The room details' panels against the demonstration server in-process, with the carer signed in on the
// broker: the sleep card shows the server's latest night of an analysed room (and the failure card for a room
// never analysed), and the notification preferences panel saves a switch the server keeps, shown again when
// the panel opens anew.
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/switch.h>
#include <gtkmm/window.h>

#include "base/json/json.h"
#include "tests/faults/support/demo_carer.h"
#include "tests/faults/support/kiosk_demo_fixture.h"
#include "tests/support/demo/demo_server.h"
#include "tests/support/net/fake_server.h"
#include "tests/tevra/support/ui_test.h"
#include "tevra/presentation/features/messaging/notification_preferences_view.h"
#include "tevra/presentation/features/sleep/latest_night_summary.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::faults {
namespace {

using RoomPanelsDemoTest = KioskDemoTest;

std::string text(Gtk::Widget& root, std::string_view key) { return ui::test::find<Gtk::Label>(root, key).get_text(); }

// A tilleuls room the server analysed (`analysed`), or one it never did.
std::shared_ptr<ulvi::ObservableRoom> roomOf(KioskDemoTest& t, tevra::demo::DemoServer& server, ulvi::FleetStore& fleet,
                                             bool analysed) {
  for (const auto& room : fleet.allRooms()) {
    const auto* served = room->oid() ? server.state().room(*room->oid()) : nullptr;
    if (served && served->organizationLabel == "tilleuls" && (served->position % 5 != 4) == analysed) return room;
  }
  (void)t;
  return nullptr;
}

TEST_F(RoomPanelsDemoTest, TheSleepCardShowsTheLatestNightTheServerAnalysed) {
  signInAndPoll();
  sleep::LatestNightServices services{.brokerUrl = [this] { return server->brokerUrl(); },
                                      .tokens = tokens,
                                      .http = loopbackHttp(),
                                      .scheduler = &scheduler_};
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  window->add(*column);
  window->set_default_size(1280, 800);

  const auto room = roomOf(*this, *server, *fleet, true);
  ASSERT_TRUE(room);
  auto summary = sleep::makeLatestNightSummary(room, services);
  column->pack_start(*summary, Gtk::PACK_SHRINK);
  window->show_all();
  pumpUntil([&] { return !ui::test::findAll(*summary, "sleepNightCard").empty(); });
  // The latest of the three nights is listed second: 0.856, 425 minutes, one bed exit and one fall.
  EXPECT_EQ(text(*summary, "sleepScorePercent"), "86");
  EXPECT_EQ(text(*summary, "sleepQualityLabel"), " " + ui::tr("tevra.sleep.quality.good") + " ");
  std::vector<std::string> values;
  for (auto* v : ui::test::findAll(*summary, "sleepTileValue"))
    values.push_back(static_cast<Gtk::Label*>(v)->get_text());
  EXPECT_EQ(values, (std::vector<std::string>{"7h 05m", "3", "1", "1"}));
  EXPECT_EQ(ui::test::findAll(*summary, "sleepChronogram").size(), 1u);
  EXPECT_EQ(ui::test::findAll(*summary, "sleepLegend").size(), 1u);

  const auto never = roomOf(*this, *server, *fleet, false);
  ASSERT_TRUE(never);
  auto failed = sleep::makeLatestNightSummary(never, services);
  column->pack_start(*failed, Gtk::PACK_SHRINK);
  failed->show();
  // A room the server has analysed no night of (it answers 404): no data yet, not a failure.
  pumpUntil([&] { return !ui::test::findAll(*failed, "sleepNoData").empty(); });
  EXPECT_TRUE(ui::test::findAll(*failed, "sleepFailed").empty());
}

// The "/notification-preferences" page sits in the shell's frame like the other pages, with the same content.
TEST_F(RoomPanelsDemoTest, ThePreferencesPageIsFramedByTheShell) {
  signInAndPoll();
  host->setContent(messaging::makeNotificationPreferencesScreen({.api = apiService, .fleet = fleet}));
  window->set_default_size(1280, 800);
  window->add(*host);
  window->show_all();
  auto& frame = ui::test::find<Gtk::Widget>(*host, "karvoScaffold");
  ui::test::find<Gtk::Widget>(frame, "notificationPreferencesScreen");
  pumpUntil([&] { return !ui::test::findAll(frame, "preferencesEmailSwitch").empty(); });
  EXPECT_EQ(text(frame, "preferencesOrganizationLabel"), "tilleuls");
}

TEST_F(RoomPanelsDemoTest, SwitchingEmailOffAndSavingReachesTheServerAndAReopeningShowsIt) {
  signInAndPoll();
  const messaging::NotificationPreferencesServices services{.api = apiService, .fleet = fleet};
  auto* context = Gtk::make_managed<Gtk::Box>();
  host->setContent(std::unique_ptr<Gtk::Widget>(context));
  window->set_default_size(1280, 800);
  window->add(*host);
  window->show_all();

  messaging::openNotificationPreferencesPanel(*context, services);
  pumpUntil([&] { return !ui::test::findAll(*host, "preferencesEmailSwitch").empty(); });
  auto& email = ui::test::find<Gtk::Switch>(*host, "preferencesEmailSwitch");
  // No record on the server yet: both on, nothing to save.
  EXPECT_TRUE(email.get_active());
  EXPECT_TRUE(ui::test::find<Gtk::Switch>(*host, "preferencesPushSwitch").get_active());
  EXPECT_FALSE(ui::test::find<Gtk::Button>(*host, "preferencesSave").get_sensitive());
  EXPECT_EQ(text(*host, "preferencesOrganizationLabel"), "tilleuls");

  email.set_active(false);
  pumpUntil([&] { return !ui::test::findAll(*host, "preferencesUnsavedNotice").empty(); });
  auto& save = ui::test::find<Gtk::Button>(*host, "preferencesSave");
  ASSERT_TRUE(save.get_sensitive());
  save.clicked();
  pumpUntil([&] { return snackBarKey() == "messaging.preferences_saved"; });
  EXPECT_TRUE(ui::test::findAll(*host, "preferencesUnsavedNotice").empty());
  EXPECT_FALSE(ui::test::find<Gtk::Button>(*host, "preferencesSave").get_sensitive());

  const auto& requests = server->brokerServer().requests();
  const auto put = std::find_if(requests.rbegin(), requests.rend(), [](const auto& r) { return r.method == "PUT"; });
  ASSERT_NE(put, requests.rend());
  EXPECT_EQ(put->path, "/user/notification-preferences/tilleuls");
  EXPECT_EQ(base::json::parseJsonLenient(put->body),
            base::json::parseJsonLenient(R"({"EnableEmailNotifications":false,"EnablePushNotifications":true})"));

  ui::test::find<Gtk::Button>(*host, "preferencesClose").clicked();
  ASSERT_TRUE(waitVirtual([&] { return host->dialogCount() == 0; }, base::async::Millis(5'000)));
  messaging::openNotificationPreferencesPanel(*context, services);
  pumpUntil([&] { return !ui::test::findAll(*host, "preferencesEmailSwitch").empty(); });
  EXPECT_FALSE(ui::test::find<Gtk::Switch>(*host, "preferencesEmailSwitch").get_active());
  EXPECT_TRUE(ui::test::find<Gtk::Switch>(*host, "preferencesPushSwitch").get_active());
}

}  // namespace
}  // namespace tevra::faults
