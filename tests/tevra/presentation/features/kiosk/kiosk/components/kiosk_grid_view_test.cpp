// The kiosk grid and its cards on the display: the column count at a full-HD body, one room's change
// redrawing one card, taking in charge with a refusal, snoozing, the offline look, and the help card
// surviving another card's end. Screenshots of the grid go to KIOSK_SHOTS when it is set.
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <cstdlib>

#include "base/async/completer.h"
#include "base/async/manual_scheduler.h"
#include "tests/support/drive.h"
#include "tests/tevra/support/ui_test.h"
#include "tevra/presentation/features/kiosk/kiosk/components/kiosk_grid.h"
#include "tevra/presentation/features/kiosk/kiosk/components/sensor_card.h"
#include "tevra/presentation/features/kiosk/kiosk/components/sensor_tooltip_service.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/panel_controller.h"

namespace tevra::kiosk {
namespace {

using FS = ulvicore::FrontState;
using Params = ulvi::usecase::TakeInChargeAlertUseCaseParams;

enum class Look { sleeping, fall, bedExit, offline, disabled, burst };

RoomPtr room(const std::string& label, Look look) {
  auto r = std::make_shared<ulvi::ObservableRoom>();
  ulvicore::Room rec;
  rec.label = label;
  rec.sensor = ulvicore::RoomSensor{};
  rec.sensor->isOnline = look == Look::offline ? -1 : 1;
  rec.sensor->settings = ulvicore::RoomSensorSettings{.enableFallDetection = look != Look::disabled};
  rec.frontstate = look == Look::fall || look == Look::burst ? FS::value_2
                   : look == Look::bedExit                   ? FS::value_9
                                                             : FS::value_6;
  r->SourceDTO_Rooms().set("core", rec);
  if (look == Look::burst) r->markAlertHandledOptimistically();
  return r;
}

// Every request waits until the test answers it.
struct FakeRequests {
  std::vector<Params> sent;
  std::optional<base::async::Completer<bool>> pending;
  SensorCardActions::Call call() {
    return [this](Params p) {
      sent.push_back(std::move(p));
      pending.emplace();
      return pending->future();
    };
  }
};

struct Fixture : ::testing::Test {
  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler installed{scheduler};
  ui::PanelController panel;
  Gtk::Window window;
  ui::OverlayHost* host = nullptr;
  std::unique_ptr<ui::OverlayHost> hostOwned = std::make_unique<ui::OverlayHost>(panel, scheduler);
  FakeRequests requests;
  std::vector<ulvi::RoomGroupData> groups;

  void show(std::unique_ptr<Gtk::Widget> content, int width = 1920, int height = 1080) {
    host = hostOwned.get();
    host->setContent(std::move(content));
    window.set_default_size(width, height);
    window.add(*host);
    window.show_all();
    settle([&] { return host->get_allocated_width() == width; });
    EXPECT_EQ(host->get_allocated_width(), width);
  }
  template <class Done>
  void settle(Done done) {
    // The dialogs and snack bars run on the manual scheduler: drain what is due at each turn.
    (void)tevra::test::pumpGlib(
        [&] {
          scheduler.runUntilIdle();
          return done();
        },
        base::async::Millis(20000));
    ui::test::flush();
  }
  SensorCardOptions cardOptions() {
    SensorCardOptions o;
    o.actions.takeInCharge = o.actions.snooze = o.actions.unsnooze = requests.call();
    o.context = [](const ulvi::ObservableRoom&) { return SensorCardContext{.organizationSet = true}; };
    return o;
  }
  Gtk::Widget& grid() { return *host->content(); }
  Gtk::Widget& cardOf(const RoomPtr& r) { return *kioskGridCard(grid(), *r); }
  std::string statusText(const RoomPtr& r) {
    return ui::test::find<Gtk::Label>(cardOf(r), "sensorStatusText").get_text();
  }
  void shot(const char* name) {
    if (const char* dir = std::getenv("KIOSK_SHOTS")) ui::test::saveScreenshot(window, std::string(dir) + "/" + name);
  }
  void showGrid() {
    const Look looks[] = {Look::sleeping, Look::fall, Look::bedExit, Look::offline, Look::disabled, Look::burst};
    ulvi::RoomGroupData a{"A", {}}, b{"B", {}};
    for (int i = 0; i < 16; ++i) (i < 10 ? a : b).rooms.push_back(room(std::to_string(100 + i), looks[i % 6]));
    groups = {a, b};
    KioskGridOptions o;
    o.groups = [this] { return groups; };
    auto card = cardOptions();
    o.actions = card.actions;
    o.context = card.context;
    o.bodyHeight = [] { return 1080.0; };
    show(makeKioskGrid(std::move(o)));
    settle([&] { return kioskGridColumns(grid()) == 5; });
  }
  ~Fixture() override {
    window.remove();
    hostOwned.reset();
    scheduler.runUntilIdle();
  }
};

TEST_F(Fixture, SixteenRoomsGiveFiveColumnsAndOneChangeRedrawsOneCard) {
  showGrid();
  EXPECT_EQ(kioskGridColumns(grid()), 5);
  shot("kiosk_grid.png");
  const auto& rooms = groups[0].rooms;
  std::vector<int> before;
  for (const auto& r : rooms) before.push_back(sensorCardBuilds(cardOf(r)));
  ulvicore::Room rec = std::get<ulvicore::Room>(*rooms[0]->getBest().room);
  rec.frontstate = FS::value_2;
  rooms[0]->SourceDTO_Rooms().set("core", rec);
  EXPECT_EQ(statusText(rooms[0]), "kiosk.alert.type.fall_in_progress");
  EXPECT_EQ(sensorCardBuilds(cardOf(rooms[0])), before[0] + 1);
  for (std::size_t i = 1; i < rooms.size(); ++i) EXPECT_EQ(sensorCardBuilds(cardOf(rooms[i])), before[i]) << i;
  EXPECT_EQ(cardOf(rooms[0]).get_name(), "sensor_card_100");
}

TEST_F(Fixture, TakeInChargeShowsOnlineAtOnceAndARefusalBringsTheAlertBack) {
  showGrid();
  const auto fall = groups[0].rooms[1];
  ui::test::find<Gtk::Button>(cardOf(fall), "acknowledgeButton").clicked();
  settle([&] { return host->dialogCount() == 1; });
  ui::test::find<Gtk::Button>(*host, "confirmButton").clicked();
  settle([&] { return !requests.sent.empty(); });
  ASSERT_EQ(requests.sent.size(), 1u);
  EXPECT_EQ(requests.sent[0].roomApiInstanceType, ulvi::ApiType::ulvicore);
  EXPECT_EQ(fall->getAlertStatus(), ulvi::AlertStatus::sensorOnline);
  EXPECT_EQ(statusText(fall), "tevra.sensor_online");
  shot("kiosk_grid_taken_in_charge.png");

  requests.pending->complete(false);  // what the use case answers on a 500
  settle([&] { return host->snackBar() != nullptr; });
  EXPECT_EQ(statusText(fall), "kiosk.alert.type.fall_in_progress");
  ASSERT_NE(host->snackBar(), nullptr);
  EXPECT_TRUE(host->snackBar()->get_style_context()->has_class("error"));
  EXPECT_EQ(ui::test::find<Gtk::Label>(*host->snackBar(), "snackBarMessage").get_text(),
            "kiosk.alert.acknowledge.error");
}

TEST_F(Fixture, CancelSendsNothingAndSnoozeSwitchesTheIndicator) {
  showGrid();
  const auto fall = groups[0].rooms[1];
  ui::test::find<Gtk::Button>(cardOf(fall), "acknowledgeButton").clicked();
  settle([&] { return host->dialogCount() == 1; });
  ui::test::find<Gtk::Button>(*host, "cancelButton").clicked();
  settle([&] { return host->dialogCount() == 0; });
  EXPECT_TRUE(requests.sent.empty());
  EXPECT_EQ(statusText(fall), "kiosk.alert.type.fall_in_progress");

  const auto burst = groups[0].rooms[5];
  auto& indicator = ui::test::find<Gtk::Button>(cardOf(burst), "burstIndicator");
  EXPECT_EQ(ui::test::findAll(cardOf(burst), "burstPhoneOn").size(), 1u);
  indicator.clicked();
  ASSERT_EQ(requests.sent.size(), 1u);
  requests.pending->complete(true);
  settle([&] { return ui::test::findAll(cardOf(burst), "burstPhoneOff").size() == 1; });
  EXPECT_TRUE(burst->burstSnoozed());
  EXPECT_EQ(ui::test::findAll(cardOf(burst), "burstPhoneOff").size(), 1u);
  EXPECT_EQ(ui::test::find<Gtk::Label>(*host->snackBar(), "snackBarMessage").get_text(), "kiosk.alert.snooze.success");
  shot("kiosk_grid_snoozed.png");
}

TEST_F(Fixture, AnAnswerAfterTheGridWentClearsTheMarkAndShowsNothing) {
  showGrid();
  const auto fall = groups[0].rooms[1];
  ui::test::find<Gtk::Button>(cardOf(fall), "acknowledgeButton").clicked();
  settle([&] { return host->dialogCount() == 1; });
  ui::test::find<Gtk::Button>(*host, "confirmButton").clicked();
  settle([&] { return !requests.sent.empty(); });
  host->setContent(std::make_unique<Gtk::Box>());  // the page goes while the server thinks
  requests.pending->complete(false);
  settle([] { return true; });
  EXPECT_EQ(fall->getAlertStatus(), ulvi::AlertStatus::fallAlert);
  EXPECT_EQ(host->snackBar(), nullptr);
}

void pressAt(Gtk::Widget& w, double x, double y) {
  GdkEvent* e = gdk_event_new(GDK_BUTTON_PRESS);
  e->button.window = GDK_WINDOW(g_object_ref(w.get_window()->gobj()));
  e->button.button = 1;
  e->button.x_root = x;
  e->button.y_root = y;
  gdk_event_set_device(e, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
  gtk_widget_event(w.gobj(), e);
  gdk_event_free(e);
}

TEST_F(Fixture, OfflineRoomsShowTheQuestionMarkAndHelpOutlivesOtherCards) {
  auto box = std::make_unique<Gtk::Box>();
  const auto first = room("1", Look::offline), second = room("2", Look::offline);
  auto cardA = makeSensorCard(first, cardOptions());
  auto cardB = makeSensorCard(second, cardOptions());
  box->pack_start(*cardA, Gtk::PACK_SHRINK);
  box->pack_start(*cardB, Gtk::PACK_SHRINK);
  show(std::move(box));
  EXPECT_EQ(ui::test::find<Gtk::Label>(*cardA, "sensorStatusText").get_text(), "tevra.sensor_offline");
  auto& service = SensorTooltipService::instance();
  EXPECT_FALSE(service.shown());

  pressAt(ui::test::find<Gtk::EventBox>(*cardA, "sensorHelpButton"), 500, 300);
  ASSERT_TRUE(service.shown());
  EXPECT_EQ(ui::test::find<Gtk::Label>(*service.card(), "sensorHelpTitle").get_text(), "tevra.sensor_offline");
  EXPECT_EQ(ui::test::find<Gtk::Label>(*service.card(), "sensorHelpRoom").get_text(), "1");
  cardB.reset();  // another card goes: the help card stays
  EXPECT_TRUE(service.shown());
  cardA.reset();  // the card that opened it goes: so does the help card
  EXPECT_FALSE(service.shown());

  auto cardC = makeSensorCard(second, cardOptions());
  auto cardD = makeSensorCard(first, cardOptions());
  auto& page = dynamic_cast<Gtk::Box&>(*host->content());
  page.pack_start(*cardC, Gtk::PACK_SHRINK);
  page.pack_start(*cardD, Gtk::PACK_SHRINK);
  page.show_all();
  ui::test::flush();
  cardD.reset();
  pressAt(ui::test::find<Gtk::EventBox>(*cardC, "sensorHelpButton"), 1900, 1000);
  EXPECT_TRUE(service.shown()) << "a live card's help works after another card ended";
  service.hideTooltip();
}

TEST(SensorTooltipPlacement, StaysOnScreen) {
  EXPECT_EQ(placeTooltip(1820, 100, 1920, 1080), (TooltipPlacement{1640, 92}));
  EXPECT_EQ(placeTooltip(500, 100, 1920, 1080), (TooltipPlacement{492, 92}));
  EXPECT_EQ(placeTooltip(500, 1000, 1920, 1080), (TooltipPlacement{492, 730}));
}

}  // namespace
}  // namespace tevra::kiosk
