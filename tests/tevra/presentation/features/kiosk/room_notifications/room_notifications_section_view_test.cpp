// The room notifications card on the display over a message store of its own: no card without messages,
// the badge, dividers and rows of three messages, and a counter falling to 0 taking its row away.
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include "base/async/manual_scheduler.h"
#include "base/sys/clock.h"
#include "tests/tevra/support/ui_test.h"
#include "tevra/presentation/features/kiosk/room_notifications/room_notifications_section.h"
#include "ulvi_common/core/models/observables/observable_message.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/message.h"
#include "ulvi_common/domain/store/message/message_store.h"

namespace tevra::kiosk::notifications {
namespace {

using namespace std::chrono_literals;

struct RoomNotificationsViewTest : ::testing::Test {
  // Members are built in this order and destroyed in reverse, so the scheduler and the clock are
  // installed before the store exists and stay until it is gone.
  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler installed{scheduler};
  base::sys::FakeClock clock;
  base::sys::ScopedClock scopedClock{clock};
  std::shared_ptr<ulvi::MessageStore> store = std::make_shared<ulvi::MessageStore>(ulvi::MessageStore::Options{});
  std::shared_ptr<ulvi::ObservableRoom> room = std::make_shared<ulvi::ObservableRoom>();
  Gtk::Window window;
  std::unique_ptr<Gtk::Widget> section;
  int preferencesOpened = 0;

  // The oid is all the room gets; it is what ties a message to it, through the message's
  // scopeEntityId.
  RoomNotificationsViewTest() { room->setOid(std::string("room-7")); }

  // Puts a message into the store the way a received one enters it. Calling it again with the same
  // id updates that message, which is how a test changes a counter.
  void message(const std::string& id, std::int64_t severity, std::string category = "info",
               std::optional<std::int64_t> counter = std::nullopt, std::string roomId = "room-7") {
    ulvicore::MessageDto dto;
    dto.id = id;
    dto.title = "Title " + id;
    dto.content = std::string("{count} unwatched");
    dto.severity = severity;
    dto.category = category;
    dto.scopeEntityType = std::string("Room");
    dto.scopeEntityId = roomId;
    dto.counterValue = counter;
    // 90 minutes before the fake clock's now, which the row shows in whole hours as "1 hours ago".
    dto.createdAt = ulvi::wire::DateTime{
        std::chrono::duration_cast<std::chrono::microseconds>((clock.now() - 90min).time_since_epoch()).count(), true};
    store->addOrUpdateMessageFromDto(dto, "https://broker.test");
  }
  // Builds the section over the store as it stands. Later messages reach it through the store,
  // with no second call.
  void show() {
    section = makeRoomNotificationsSection(
        room, {.messages = store, .openPreferences = [this](Gtk::Widget&) { ++preferencesOpened; }});
    window.add(*section);
    window.show_all();
    ui::test::flush();
  }
  ~RoomNotificationsViewTest() override {
    // The section leaves the window before it is destroyed, while both still exist.
    window.remove();
    section.reset();
  }
};

TEST_F(RoomNotificationsViewTest, NoMessageForTheRoomShowsNoCard) {
  // The store is not empty here: its one message belongs to another room and must be filtered out.
  message("elsewhere", 1, "info", std::nullopt, "room-8");
  show();
  EXPECT_TRUE(ui::test::findAll(*section, "roomNotificationsCard").empty());
  // Starting at -1 makes sure that the 0 checked below was really measured.
  int minimum = -1, natural = -1;
  section->get_preferred_height(minimum, natural);
  EXPECT_EQ(natural, 0) << "no space of its own";
}

TEST_F(RoomNotificationsViewTest, ThreeMessagesShowABadgeTwoDividersAndTheirRows) {
  message("m1", 1);
  message("m2", 3);
  message("m3", 0, "CounterInfo", 4);
  show();
  EXPECT_EQ(ui::test::find<Gtk::Label>(*section, "roomNotificationsBadge").get_text(), "3");
  // Dividers stand only between rows, so three rows have two.
  EXPECT_EQ(ui::test::findAll(*section, "roomNotificationsDivider").size(), 2u);
  auto items = ui::test::findAll(*section, "notificationItem");
  // The rows are indexed up to 2 below, so a wrong count has to end the test here.
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(ui::test::find<Gtk::Label>(*items[0], "notificationItemTitle").get_text(), "Title m1");
  EXPECT_EQ(ui::test::find<Gtk::Label>(*items[0], "notificationItemAge").get_text(), "1 hours ago");
  // Both rows have the same content. The "info" row keeps the placeholder as written, while the
  // "CounterInfo" row fills in its 4.
  EXPECT_EQ(ui::test::find<Gtk::Label>(*items[0], "notificationItemText").get_text(), "{count} unwatched");
  EXPECT_EQ(ui::test::find<Gtk::Label>(*items[2], "notificationItemText").get_text(), "4 unwatched");
  EXPECT_TRUE(ui::test::find<Gtk::Widget>(*items[0], "notificationItemIcon")
                  .get_style_context()
                  ->has_class("notification-icon-grey"));
  EXPECT_TRUE(ui::test::find<Gtk::Widget>(*items[1], "notificationItemIcon")
                  .get_style_context()
                  ->has_class("notification-icon-red"));
  EXPECT_EQ(ui::test::findAll(*items[2], "notificationItemPicture:assets/icons/v2/camera_icon.svg").size(), 1u);

  ui::test::find<Gtk::Button>(*section, "roomNotificationsPreferences").clicked();
  EXPECT_EQ(preferencesOpened, 1);

  // A counter at 0 is no longer active.
  message("m3", 0, "CounterInfo", 0);
  ui::test::flush();
  EXPECT_EQ(ui::test::findAll(*section, "notificationItem").size(), 2u);
  EXPECT_EQ(ui::test::find<Gtk::Label>(*section, "roomNotificationsBadge").get_text(), "2");
}

}  // namespace
}  // namespace tevra::kiosk::notifications
