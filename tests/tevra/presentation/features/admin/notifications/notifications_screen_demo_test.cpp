// The notifications screen over the demonstration server: an administrator of "tilleuls" sees the seeded
// channels and the coverage banner, one of "beaulieu" the open API's notification users; the search narrows the list; a
// deletion goes to the server and leaves the list; a refused one keeps the channel and the dialog. The layouts by width
// and the banner's expansion are checked on the same stores.
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <set>

#include "base/json/json.h"
#include "tests/support/demo/demo_faults.h"
#include "tests/support/demo/demo_server.h"
#include "tests/tevra/presentation/features/admin/support/admin_demo_fixture.h"
#include "tests/tevra/support/ui_test.h"
#include "tevra/presentation/features/admin/notifications/model/notifications_screen_model.h"
#include "tevra/presentation/features/admin/notifications/notifications_screen.h"
#include "ulvi_common/core/models/coverage/notification_coverage.h"
#include "ulvi_common/core/models/observables/observable_notification_channel.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/domain/store/notificationChannel/notification_channel_store.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::admin::test {
namespace {

using ulvi::ChannelPtr;

class NotificationsScreenDemoTest : public AdminDemoTest {
 protected:
  void open(int width = 1280, int height = 800) {
    notifications::NotificationsScreenOptions o;
    o.scheduler = &scheduler_;
    o.log = [this](const std::string& line) { lines.push_back(line); };
    show(notifications::makeNotificationsScreen(locator, o), width, height);
    settle();
  }
  void settle() {
    scheduler_.runUntilIdle();
    ui::test::flush();
    scheduler_.runUntilIdle();
    ui::test::flush();
  }
  Gtk::Widget& page() { return *host->content(); }

  std::vector<Gtk::Widget*> visible(const std::string& key) {
    std::vector<Gtk::Widget*> out;
    for (auto* w : ui::test::findAll(page(), key))
      if (w->is_visible() && w->get_mapped()) out.push_back(w);
    return out;
  }
  // The names the list shows, in its order (rows or cards).
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (auto* item : ui::test::findAll(page(), "notificationName"))
      if (item->get_mapped()) out.push_back(static_cast<Gtk::Label*>(item)->get_text());
    return out;
  }
  int shown(const std::string& label) {
    const auto all = names();
    return static_cast<int>(std::count(all.begin(), all.end(), label));
  }
  Gtk::Widget* itemOf(const std::string& label, const char* key = "NotificationRow") {
    for (auto* item : ui::test::findAll(page(), key))
      if (item->get_accessible()->get_name() == label) return item;
    return nullptr;
  }
  std::vector<ChannelPtr> tilleulsChannels() {
    std::vector<ChannelPtr> out;
    for (const auto& c : channels->observableNotificationChannels())
      if (c->organizationLabel() == "tilleuls") out.push_back(c);
    return out;
  }
  bool onServer(const std::string& label) {
    for (const auto& c : server->state().channels)
      if (c.organizationLabel == "tilleuls" && c.label == label) return true;
    return false;
  }
  void pressDelete(const std::string& label) {
    auto* row = itemOf(label);
    ASSERT_TRUE(row) << label;
    ui::test::find<Gtk::Button>(*row, "notificationDeleteButton").clicked();
    pumpUntil([&] { return host->dialogCount() == 1; });
    settle();
  }

  std::vector<std::string> lines;
};

TEST_F(NotificationsScreenDemoTest, TheSeededChannelsAndTheBannersRoomCount) {
  signInAdmin();
  const auto seeded = tilleulsChannels();
  ASSERT_EQ(seeded.size(), 5u);
  // What the server wrote reads back as the channels' scopes, switches and schedules.
  for (const auto& c : seeded) {
    SCOPED_TRACE(c->label());
    EXPECT_TRUE(c->enableFallNotification());
    EXPECT_TRUE(c->enableLongTermExitNotification());
    EXPECT_FALSE(c->enableNoBedReturnNotification());
    EXPECT_EQ(c->roomsetScopes().empty(), c->label() == "Appel direction");
    const bool scheduled = c->label() != "Appel direction" && c->label().rfind("SMS", 0) != 0;
    EXPECT_EQ(c->notifScheduleList().size(), scheduled ? 1u : 0u);
  }

  open();
  EXPECT_EQ(names(), (std::vector<std::string>{"Appel de nuit", "Appel direction", "E-mail équipe de jour",
                                               "SMS Aile Sud", "Webhook astreinte"}));
  auto* call = itemOf("Appel de nuit");
  ASSERT_TRUE(call);
  EXPECT_EQ(ui::test::find<Gtk::Label>(*call, "notificationPhone").get_text(), "+32470000001");
  EXPECT_EQ(ui::test::find<Gtk::Label>(*call, "notificationType").get_text(), "Call");
  EXPECT_EQ(
      ui::test::find<Gtk::Label>(*ui::test::findAll(page(), "NotificationRow")[1], "notificationStatusText").get_text(),
      ui::tr("admin.channel.disabled"));
  EXPECT_TRUE(std::count(lines.begin(), lines.end(), "NotificationsScreen: Found 5 notification channels") == 1);

  // The banner: the third care unit by day and half of the second by night are uncovered.
  const auto gaps = ulvi::computeCoverageGaps(seeded, fleet->allRooms());
  ASSERT_FALSE(gaps.empty());
  std::set<std::string> units;
  for (const auto& gap : gaps)
    for (const auto& room : gap.rooms)
      for (const auto& rs : server->state().roomsets)
        if (std::find(rs.roomOids.begin(), rs.roomOids.end(), room->roomOid().value_or("")) != rs.roomOids.end())
          units.insert(rs.label);
  EXPECT_EQ(units, (std::set<std::string>{"Aile Sud", "Unité Iris"}));
  const std::string summary = ui::test::find<Gtk::Label>(page(), "coverageBannerSummary").get_text();
  EXPECT_EQ(summary, notifications::bannerSummary(notifications::coverageRoomCount(gaps),
                                                  [](std::string_view k) { return ui::tr(k); }));
  EXPECT_TRUE(ui::test::findAll(page(), "coverageBannerGaps").empty());

  // Expanded, a line per gap; collapsed again, none. The search leaves the banner as it is.
  ui::test::find<Gtk::Button>(page(), "coverageBannerHeader").clicked();
  settle();
  ASSERT_EQ(ui::test::findAll(page(), "coverageBannerGaps").size(), 1u);
  EXPECT_EQ(ui::test::findAll(page(), "coverageGapKind").size(), gaps.size());
  // The gaps scroll within the banner: all of them would push the list and the bottom bar past the window.
  int linesMinimum = 0, linesNatural = 0, paneMinimum = 0, paneNatural = 0;
  ui::test::find<Gtk::Widget>(page(), "coverageBannerGaps").get_preferred_height(linesMinimum, linesNatural);
  ui::test::find<Gtk::Widget>(page(), "coverageBannerGapsPane").get_preferred_height(paneMinimum, paneNatural);
  EXPECT_GT(linesNatural, 220);
  EXPECT_LE(paneNatural, 220);
  ui::test::shotIfAsked(*window, "TEVRA_ARTIFACTS_DIR", "notifications-banner-expanded.png");
  ui::test::find<Gtk::Entry>(page(), "notificationsSearchField").set_text("sms");
  settle();
  EXPECT_EQ(names(), std::vector<std::string>{"SMS Aile Sud"});
  EXPECT_EQ(channels->searchQuery(), "sms");
  EXPECT_EQ(ui::test::find<Gtk::Label>(page(), "coverageBannerSummary").get_text(), summary);
  EXPECT_EQ(ui::test::findAll(page(), "coverageGapKind").size(), gaps.size());
  ui::test::find<Gtk::Button>(page(), "coverageBannerHeader").clicked();
  settle();
  EXPECT_TRUE(ui::test::findAll(page(), "coverageBannerGaps").empty());

  // Nothing matches: the empty body.
  ui::test::find<Gtk::Entry>(page(), "notificationsSearchField").set_text("nobody");
  settle();
  EXPECT_TRUE(names().empty());
  EXPECT_EQ(visible("EmptyNotificationsBody").size(), 1u);
}

TEST_F(NotificationsScreenDemoTest, DeletingTheWebhookRemovesItOnTheServerAndFromTheList) {
  signInAdmin();
  open();
  pressDelete("Webhook astreinte");
  EXPECT_NE(ui::test::find<Gtk::Label>(*host, "notificationDeleteMessage").get_text().find("\"Webhook astreinte\""),
            std::string::npos);
  ui::test::find<Gtk::Button>(*host, "notification_delete_confirm_button").clicked();
  pumpUntil([&] { return host->dialogCount() == 0; });
  settle();
  EXPECT_FALSE(onServer("Webhook astreinte"));
  EXPECT_EQ(shown("Webhook astreinte"), 0);
  EXPECT_EQ(names().size(), 4u);
  const auto popup = ui::test::findAll(page(), "tevraPopupMessage");
  ASSERT_EQ(popup.size(), 1u);
  EXPECT_EQ(static_cast<Gtk::Label*>(popup.front())->get_text(), ui::tr("tevra.notification_deleted_successfully"));

  // Cancelled: nothing changes.
  pressDelete("Appel de nuit");
  ui::test::find<Gtk::Button>(*host, "notificationDeleteCancel").clicked();
  pumpUntil([&] { return host->dialogCount() == 0; });
  EXPECT_TRUE(onServer("Appel de nuit"));
  EXPECT_EQ(names().size(), 4u);
}

TEST_F(NotificationsScreenDemoTest, ARefusedDeletionKeepsTheChannelAndTheDialog) {
  signInAdmin();
  open();
  server->applyFault(tevra::demo::DemoFault{.kind = tevra::demo::FaultKind::serverErrors, .server = "broker"});
  pressDelete("Webhook astreinte");
  ui::test::find<Gtk::Button>(*host, "notification_delete_confirm_button").clicked();
  auto& confirm = ui::test::find<Gtk::Button>(*host, "notification_delete_confirm_button");
  pumpUntil([&] { return confirm.get_sensitive(); });  // the answer came
  settle();
  EXPECT_EQ(host->dialogCount(), 1);
  EXPECT_TRUE(onServer("Webhook astreinte"));
  EXPECT_EQ(shown("Webhook astreinte"), 1);
  server->liftFaults();
}

TEST_F(NotificationsScreenDemoTest, OpenApiNotificationUsersAreListedAndDeletedOnTheOpenApi) {
  signInAdmin("beaulieu");
  open();
  EXPECT_EQ(names(), (std::vector<std::string>{"Garde de nuit", "SMS de jour"}));  // the rows: first names
  std::vector<std::string> types;
  for (auto* row : ui::test::findAll(page(), "NotificationRow"))
    types.push_back(ui::test::find<Gtk::Label>(*row, "notificationType").get_text());
  EXPECT_EQ(types, (std::vector<std::string>{"Call", "SMS"}));

  Gtk::Widget* sms = nullptr;
  for (auto* row : ui::test::findAll(page(), "NotificationRow"))
    if (ui::test::find<Gtk::Label>(*row, "notificationName").get_text() == "SMS de jour") sms = row;
  ASSERT_TRUE(sms);
  pressDelete(sms->get_accessible()->get_name());
  ui::test::find<Gtk::Button>(*host, "notification_delete_confirm_button").clicked();
  pumpUntil([&] { return host->dialogCount() == 0; });
  settle();
  EXPECT_EQ(names(), std::vector<std::string>{"Garde de nuit"});
  EXPECT_FALSE(server->state().user("sms-jour@notifications.beaulieu.demo.example"));
  EXPECT_TRUE(server->state().user("garde-nuit@notifications.beaulieu.demo.example"));
}

TEST_F(NotificationsScreenDemoTest, TheLayoutFollowsTheWindowsWidth) {
  signInAdmin();
  // A channel of another organization joins the store.
  auto other = std::make_shared<ulvi::ObservableNotificationChannel>();
  other->updateSourceDTONotificationChannel(
      server->brokerUrl(),
      base::json::Json{{"id", "ch-other"}, {"label", "Ailleurs"}, {"organizationLabel", "beaulieu"}});
  channels->observableNotificationChannels().push_back(other);

  open(599, 800);
  EXPECT_EQ(visible("NotificationCard").size(), 5u);
  EXPECT_TRUE(visible("NotificationRow").empty());
  EXPECT_EQ(visible("notificationsNarrowHeader").size(), 1u);
  EXPECT_TRUE(visible("notificationsTableHeader").empty());
  EXPECT_EQ(shown("Ailleurs"), 0);  // only the current organization's

  resize(600, 800);
  settle();
  EXPECT_EQ(visible("NotificationRow").size(), 5u);
  EXPECT_TRUE(visible("notificationsNarrowHeader").empty());
  EXPECT_EQ(visible("notificationsTableHeader").size(), 1u);
  // Rows at odd positions are tinted.
  const auto rows = ui::test::findAll(page(), "NotificationRow");
  for (std::size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(rows[i]->get_parent()->get_style_context()->has_class("notification-row-tinted"), i % 2 == 1) << i;

  resize(999, 800);
  settle();
  for (auto* button : visible("notificationDeleteButton"))
    EXPECT_TRUE(static_cast<Gtk::Button*>(button)->get_label().empty());
  resize(1000, 800);
  settle();
  const auto buttons = visible("notificationDeleteButton");
  ASSERT_EQ(buttons.size(), 5u);
  for (auto* button : buttons) EXPECT_EQ(static_cast<Gtk::Button*>(button)->get_label(), ui::tr("tevra.delete"));

  // Narrower again: the labelled actions do not hold the window at their width.
  resize(700, 800);
  settle();
  ASSERT_EQ(visible("notificationDeleteButton").size(), 5u);
  for (auto* button : visible("notificationDeleteButton"))
    EXPECT_TRUE(static_cast<Gtk::Button*>(button)->get_label().empty());
  resize(500, 800);
  settle();
  EXPECT_EQ(visible("NotificationCard").size(), 5u);
}

}  // namespace
}  // namespace tevra::admin::test
