// The kiosk grid over a fixture organization held by the real fleet store, on the display: the column count
// at a full-HD body, one room's change redrawing one card, taking in charge with a refusal, snoozing, the
// offline look of an unknown online value, every icon drawn, and the help card surviving another card's end.
// Screenshots of the grid in each state go to KIOSK_SHOTS when it is set (CTest sets build/screenshots/kiosk).
#include <atk/atk.h>
#include <atkmm/object.h>
#include <cairomm/context.h>
#include <cairomm/surface.h>
#include <gdkmm/general.h>
#include <gtest/gtest.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/grid.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/window.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>

#include "base/async/completer.h"
#include "base/rx/batch.h"
#include "base/rx/observable.h"
#include "base/rx/reaction.h"
#include "tests/support/drive.h"
#include "tests/support/source_dir.h"
#include "tests/tevra/presentation/features/kiosk/kiosk/support/kiosk_org_fixture.h"
#include "tests/tevra/support/ui_test.h"
#include "tevra/presentation/features/kiosk/kiosk/components/event_chips.h"
#include "tevra/presentation/features/kiosk/kiosk/components/kiosk_grid.h"
#include "tevra/presentation/features/kiosk/kiosk/components/kiosk_page_facts.h"
#include "tevra/presentation/features/kiosk/kiosk/components/new_events_row.h"
#include "tevra/presentation/features/kiosk/kiosk/components/sensor_card.h"
#include "tevra/presentation/features/kiosk/kiosk/components/sensor_card_sections.h"
#include "tevra/presentation/features/kiosk/kiosk/components/sensor_tooltip_service.h"
#include "ulvi_common/core/localization/karvo_localization_service.h"
#include "ulvi_common/core/localization/language_store.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/core/models/observables/observable_roomset_records.h"
#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/panel_controller.h"
#include "ulvi_common/presentation/ui/styles.h"

namespace tevra::kiosk {
namespace {

using Params = ulvi::usecase::TakeInChargeAlertUseCaseParams;
using test::Look;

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
  // A take-in-charge: false answers as a connection the servers refused.
  SensorCardActions::Attempt attempt() {
    return [this](Params p) -> base::async::Task<ulvi::ChangeOutcome> {
      sent.push_back(std::move(p));
      pending.emplace();
      auto answer = pending->future();
      const bool ok = co_await std::move(answer);
      if (ok) co_return true;
      co_return ulvi::RequestFailure{.cause = ulvi::FailureCause::unreachable};
    };
  }
};

// What `widget` shows, drawn off screen at its allocated size (the test display is smaller than the body).
// Some pixel of the picture is not transparent: the placeholder of a missing icon is.
bool drawsSomething(const Glib::RefPtr<Gdk::Pixbuf>& p) {
  if (!p || !p->get_has_alpha()) return static_cast<bool>(p);
  const auto* pixels = p->get_pixels();
  for (int y = 0; y < p->get_height(); ++y)
    for (int x = 0; x < p->get_width(); ++x)
      if (pixels[y * p->get_rowstride() + x * p->get_n_channels() + 3] != 0) return true;
  return false;
}

struct Fixture : ::testing::Test {
  test::KioskOrgWorld world;
  base::async::ManualScheduler& scheduler = world.scheduler;
  ui::PanelController panel;
  Gtk::Window window;
  ui::OverlayHost* host = nullptr;
  std::unique_ptr<ui::OverlayHost> hostOwned = std::make_unique<ui::OverlayHost>(panel, scheduler);
  FakeRequests requests;

  Fixture() { ui::loadStyles(); }

  void show(std::unique_ptr<Gtk::Widget> content, int width = 1920, int height = 1080) {
    host = hostOwned.get();
    host->setContent(std::move(content));
    window.set_default_size(width, height);
    window.add(*host);
    window.show_all();
    settle([&] { return host->get_allocated_width() == width; });
    EXPECT_EQ(host->get_allocated_width(), width);
  }
  // The grid in a scrolled window 200 px high: most of its rows off screen.
  Gtk::Widget* showScrolledGrid(KioskGridOptions o) {
    o.bodyHeight = [] { return 200.0; };
    auto scroll = std::make_unique<Gtk::ScrolledWindow>();
    scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    auto* gridWidget = Gtk::manage(makeKioskGrid(std::move(o)).release());
    scroll->add(*gridWidget);
    show(std::move(scroll), 1280, 200);
    return gridWidget;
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
  std::int64_t nowMicros() const {
    return std::chrono::duration_cast<std::chrono::microseconds>(world.clock.now().time_since_epoch()).count();
  }
  SensorCardOptions cardOptions() {
    SensorCardOptions o;
    o.actions.snooze = o.actions.unsnooze = requests.call();
    o.actions.takeInCharge = requests.attempt();
    // As on a kiosk: no current organization, so the rooms' own servers are what lets a burst be snoozed.
    o.context = cardContextOf({.organizationSet = [] { return false; }});
    o.nowMicros = [this] { return nowMicros(); };
    return o;
  }
  // The world's rooms by care unit, with the cards' actions and clock.
  KioskGridOptions gridOptions() {
    KioskGridOptions o;
    o.groups = [this] { return world.store().roomsGroupedByRoomset(); };
    auto card = cardOptions();
    o.actions = card.actions;
    o.context = card.context;
    o.nowMicros = card.nowMicros;
    return o;
  }
  Gtk::Widget& grid() { return *host->content(); }
  Gtk::Widget& cardOf(const ulvi::RoomPtr& r) { return *kioskGridCard(grid(), *r); }
  ulvi::RoomPtr room(const char* label) { return world.roomNamed(label); }
  std::string statusText(const ulvi::RoomPtr& r) {
    return ui::test::find<Gtk::Label>(cardOf(r), "sensorStatusText").get_text();
  }
  void shot(const char* name) { ui::test::shotIfAsked(window, "KIOSK_SHOTS", name); }
  void showGrid(int width = 1920, int height = 1080, std::function<void(const ulvi::RoomPtr&)> onTap = {}) {
    auto o = gridOptions();
    o.onRoomTap = std::move(onTap);
    o.bodyHeight = [height] { return static_cast<double>(height); };
    show(makeKioskGrid(std::move(o)), width, height);
    const int columns = width < 600 ? 2 : width < 1500 ? 4 : 5;
    // The columns change after an allocation, and the cards are laid out on the next one.
    settle([&] { return kioskGridColumns(grid()) == columns && cardOf(room("100")).get_allocated_height() > 1; });
  }
  ~Fixture() override {
    window.remove();
    hostOwned.reset();
    scheduler.runUntilIdle();
  }
};

TEST_F(Fixture, SixteenShownRoomsGiveFiveColumnsAndOneChangeRedrawsOneCard) {
  showGrid();
  EXPECT_EQ(kioskGridColumns(grid()), 5);
  EXPECT_TRUE(ui::test::findAll(grid(), "groupHeader__hidden").empty());
  EXPECT_EQ(kioskGridCard(grid(), *world.roomNamed("900")), nullptr);
  shot("kiosk_grid.png");

  const auto groups = world.store().roomsGroupedByRoomset();
  std::vector<int> before;
  for (const auto& g : groups)
    for (const auto& r : g.rooms) before.push_back(sensorCardBuilds(cardOf(r)));
  const auto sleeping = room("100");
  world.setLook(sleeping, Look::fall);
  EXPECT_EQ(statusText(sleeping), "kiosk.alert.type.fall_in_progress");
  std::size_t i = 0;
  for (const auto& g : groups)
    for (const auto& r : g.rooms) {
      EXPECT_EQ(sensorCardBuilds(cardOf(r)), before[i] + (r == sleeping ? 1 : 0)) << *r->label();
      ++i;
    }
  EXPECT_EQ(ui::keyOf(cardOf(sleeping)), "sensor_card_100");
}

// The card's main action is never cut: on a kiosk's small tiles a text longer than the pill's line (here the key
// itself, longer than any translation) goes on more lines.
TEST_F(Fixture, TheTakeInChargeTextIsNeverCut) {
  ui::setKioskPresentation(window, true);  // the kiosk's larger touch targets
  showGrid(1280, 800);
  auto& text = ui::test::find<Gtk::Label>(cardOf(room("101")), "acknowledgeText");
  EXPECT_FALSE(text.get_layout()->is_ellipsized()) << text.get_allocated_width() << " px";
}

// The page's facts reach the cards: the red counter of a room's messages, and no eye for an administrator.
TEST_F(Fixture, MessageCountsAndTheAdministratorsFollowUp) {
  base::rx::Observable<bool> admin{false};
  std::map<std::string, std::int64_t> counts{{"100", 12}};
  KioskGridOptions o;
  o.groups = [this] { return world.store().roomsGroupedByRoomset(); };
  o.context = cardContextOf({.adminLoggedIn = [&] { return admin.get(); },
                             .organizationSet = [] { return true; },
                             .roomMessageCount = [&](const std::string& oid) { return counts[oid]; }});
  o.onFollowUp = [](const ulvi::RoomPtr&) {};
  o.bodyHeight = [] { return 1080.0; };
  // The follow-up is offered in a care unit that has it, for a room online now.
  world.a->SourceDTO_Roomset().set(ulvi::test::kLogistic,
                                   ulvicore::Roomset{.label = "A", .featureCloseFollowUpEnabled = true, .oid = "rsA"});
  show(makeKioskGrid(std::move(o)));
  settle([&] { return kioskGridColumns(grid()) == 5 && cardOf(room("100")).get_allocated_height() > 1; });
  EXPECT_EQ(ui::test::find<Gtk::Label>(cardOf(room("100")), "notificationChip").get_text(), "12");
  EXPECT_TRUE(ui::test::findAll(cardOf(room("108")), "notificationChip").empty());
  EXPECT_EQ(ui::test::findAll(cardOf(room("100")), "followUpButton").size(), 1u);
  EXPECT_TRUE(ui::test::findAll(cardOf(room("103")), "followUpButton").empty()) << "offline";
  EXPECT_TRUE(ui::test::findAll(cardOf(room("201")), "followUpButton").empty()) << "a care unit without follow-up";
  shot("kiosk_grid_messages.png");
  admin.set(true);
  EXPECT_TRUE(ui::test::findAll(cardOf(room("100")), "followUpButton").empty());
}

TEST_F(Fixture, TakeInChargeShowsOnlineAtOnceAndARefusalBringsTheAlertBack) {
  showGrid();
  const auto fall = room("101");
  ui::test::find<Gtk::Button>(cardOf(fall), "acknowledgeButton").clicked();
  settle([&] { return host->dialogCount() == 1; });
  ui::test::find<Gtk::Button>(*host, "confirmButton").clicked();
  settle([&] { return !requests.sent.empty(); });
  ASSERT_EQ(requests.sent.size(), 1u);
  EXPECT_EQ(requests.sent[0].roomOid, "101");
  EXPECT_EQ(requests.sent[0].roomApiInstanceType, ulvi::ApiType::ulvicore);
  EXPECT_EQ(requests.sent[0].roomApiInstanceUrl, ulvi::test::kLogistic);
  EXPECT_EQ(fall->getAlertStatus(), ulvi::AlertStatus::sensorOnline);
  EXPECT_EQ(statusText(fall), "tevra.sensor_online");
  EXPECT_TRUE(ui::test::findAll(cardOf(fall), "acknowledgeButton").empty());
  shot("kiosk_grid_taken_in_charge.png");

  requests.pending->complete(false);  // the servers do not answer
  settle([&] { return host->snackBar() != nullptr; });
  EXPECT_EQ(statusText(fall), "kiosk.alert.type.fall_in_progress");
  EXPECT_EQ(ui::test::findAll(cardOf(fall), "acknowledgeButton").size(), 1u);
  ASSERT_NE(host->snackBar(), nullptr);
  EXPECT_TRUE(host->snackBar()->get_style_context()->has_class("error"));
  // Once, with its cause (the texts are their keys here).
  EXPECT_EQ(ui::test::find<Gtk::Label>(*host->snackBar(), "snackBarMessage").get_text(),
            "kiosk.alert.acknowledge.not_done common.failure.unreachable");
  EXPECT_EQ(host->toastCount(), 0);
  shot("kiosk_grid_take_in_charge_refused.png");
}

TEST_F(Fixture, CancelSendsNothingAndSnoozeSwitchesTheIndicator) {
  showGrid();
  const auto fall = room("101");
  ui::test::find<Gtk::Button>(cardOf(fall), "acknowledgeButton").clicked();
  settle([&] { return host->dialogCount() == 1; });
  shot("kiosk_grid_confirm.png");
  ui::test::find<Gtk::Button>(*host, "cancelButton").clicked();
  settle([&] { return host->dialogCount() == 0; });
  EXPECT_TRUE(requests.sent.empty());
  EXPECT_EQ(statusText(fall), "kiosk.alert.type.fall_in_progress");

  const auto burst = room("105");
  EXPECT_TRUE(sensorCardSurface(cardOf(burst))->get_style_context()->has_class("burst-outline-rose"));
  EXPECT_EQ(ui::test::find<Gtk::Label>(cardOf(burst), "burstMinutes").get_text(), "2 min");
  ui::test::find<Gtk::Button>(cardOf(burst), "burstIndicator").clicked();
  ASSERT_EQ(requests.sent.size(), 1u);
  EXPECT_EQ(ui::test::findAll(cardOf(burst), "burstPhoneOn").size(), 1u) << "nothing changes before the answer";
  requests.pending->complete(true);
  settle([&] { return ui::test::findAll(cardOf(burst), "burstPhoneOff").size() == 1; });
  EXPECT_TRUE(burst->burstSnoozed());
  EXPECT_EQ(ui::test::findAll(cardOf(burst), "burstPhoneOff").size(), 1u);
  EXPECT_FALSE(ui::test::find<Gtk::Label>(cardOf(burst), "burstMinutes").get_visible());
  EXPECT_EQ(ui::test::find<Gtk::Label>(*host->snackBar(), "snackBarMessage").get_text(), "kiosk.alert.snooze.success");
  shot("kiosk_grid_snoozed.png");

  // Resuming goes to the other request; a refusal leaves the indicator as it was.
  ui::test::find<Gtk::Button>(cardOf(burst), "burstIndicator").clicked();
  ASSERT_EQ(requests.sent.size(), 2u);
  requests.pending->complete(false);
  settle([&] {
    return host->snackBar() &&
           ui::test::find<Gtk::Label>(*host->snackBar(), "snackBarMessage").get_text() == "kiosk.alert.unsnooze.error";
  });
  EXPECT_TRUE(burst->burstSnoozed());
}

// Presses go through GTK as the display sends them: a press and release on a control inside a card is that
// control's action alone, and one on the card itself is the card's tap.
TEST_F(Fixture, OnePressIsOneAction) {
  std::vector<std::string> taps;
  showGrid(1920, 1080, [&](const ulvi::RoomPtr& r) { taps.push_back(*r->label()); });
  ui::test::press(ui::test::find<Gtk::Button>(cardOf(room("101")), "acknowledgeButton"));
  // Laid out before it is pressed: a press on a button the frame clock has not placed yet misses it.
  settle([&] {
    if (host->dialogCount() != 1) return false;
    auto buttons = ui::test::findAll(*host, "cancelButton");
    return !buttons.empty() && buttons.front()->get_mapped() && buttons.front()->get_allocated_width() > 1;
  });
  EXPECT_EQ(host->dialogCount(), 1);
  EXPECT_TRUE(taps.empty()) << "the take-in-charge pill also opened the room";
  ui::test::press(ui::test::find<Gtk::Button>(*host, "cancelButton"));
  settle([&] { return host->dialogCount() == 0; });
  EXPECT_EQ(host->dialogCount(), 0) << "the press on Cancel missed it";
  EXPECT_TRUE(requests.sent.empty());

  ui::test::press(ui::test::find<Gtk::Button>(cardOf(room("105")), "burstIndicator"));
  ASSERT_EQ(requests.sent.size(), 1u);
  // Answered, so that the card's request ends with the test (a request left waiting holds its room).
  requests.pending->complete(true);
  settle([&] { return host->snackBar() != nullptr; });
  ui::test::press(ui::test::find<Gtk::EventBox>(cardOf(room("103")), "sensorHelpButton"));
  EXPECT_TRUE(SensorTooltipService::instance().shown());
  SensorTooltipService::instance().hideTooltip();
  EXPECT_TRUE(taps.empty());

  // The card itself, and its status area (no control of its own on a big tile).
  ui::test::press(*sensorCardSurface(cardOf(room("100"))));
  ui::test::press(ui::test::find<Gtk::Widget>(cardOf(room("102")), "sensorStatusArea"));
  EXPECT_EQ(taps, (std::vector<std::string>{"100", "102"}));
}

// A desktop window stands anywhere on the screen: the help card goes by the point tapped (its screen
// coordinates, as a press gives them), not by as far from the screen's corner.
TEST_F(Fixture, TheHelpCardStandsByTheTappedPointWhereverTheWindowIs) {
  showGrid();
  window.move(240, 130);
  int ox = 0, oy = 0;
  settle([&] {
    window.get_window()->get_origin(ox, oy);
    return ox > 0 && oy > 0;
  });
  ASSERT_TRUE(ox > 0 && oy > 0) << "the window stayed in the screen's corner";
  auto& help = ui::test::find<Gtk::EventBox>(cardOf(room("103")), "sensorHelpButton");
  int hx = 0, hy = 0;
  ASSERT_TRUE(help.translate_coordinates(*host, 5, 5, hx, hy));
  SensorTooltipService::instance().showTooltip(room("103")->getAlertStatus(), ox + hx, oy + hy, room("103"), help);
  settle([] {
    auto* shown = SensorTooltipService::instance().card();
    return shown && shown->get_allocated_width() > 1;
  });
  auto* card = SensorTooltipService::instance().card();
  ASSERT_NE(card, nullptr);
  int cx = 0, cy = 0;
  ASSERT_TRUE(card->translate_coordinates(*host, 0, 0, cx, cy));
  const auto expected = placeTooltip(hx, hy, host->get_allocated_width(), host->get_allocated_height());
  EXPECT_EQ(cx, expected.left);
  EXPECT_EQ(cy, expected.top);
  SensorTooltipService::instance().hideTooltip();
}

// The question is as large as its texts and buttons, in the middle of the window, and Enter confirms it.
TEST_F(Fixture, TheConfirmationFitsItsContentAndEnterConfirms) {
  showGrid();
  ui::test::find<Gtk::Button>(cardOf(room("101")), "acknowledgeButton").clicked();
  settle([&] { return host->dialogCount() == 1 && host->dialogFrame(0)->get_allocated_width() > 1; });
  Gtk::Widget& frame = *host->dialogFrame(0);
  int minimum = 0, natural = 0;
  frame.get_preferred_width(minimum, natural);
  auto box = frame.get_allocation();  // within the overlay's own window for it: placed through the host
  int x = 0, y = 0;
  ASSERT_TRUE(frame.translate_coordinates(*host, 0, 0, x, y));
  box.set_x(x);
  box.set_y(y);
  EXPECT_NEAR(box.get_width(), natural, 2);
  frame.get_preferred_height_for_width(box.get_width(), minimum, natural);
  EXPECT_NEAR(box.get_height(), natural, 2);
  EXPECT_LT(box.get_width(), 600);
  EXPECT_LT(box.get_height(), 300);
  EXPECT_NEAR(box.get_x(), (1920 - box.get_width()) / 2, 1);
  EXPECT_NEAR(box.get_y(), (1080 - box.get_height()) / 2, 1);
  shot("kiosk_grid_confirm_fitted.png");

  ui::test::sendKey(window, GDK_KEY_Return);
  settle([&] { return !requests.sent.empty(); });
  ASSERT_EQ(requests.sent.size(), 1u);
  EXPECT_EQ(requests.sent[0].roomOid, "101");
  requests.pending->complete(true);
  settle([&] { return host->snackBar() != nullptr; });
}

// What a screen reader finds: every control a person presses is a push button with a name, and a card is
// named after its room with its state as the description.
TEST_F(Fixture, EveryControlHasARoleAndAName) {
  showGrid();
  SensorCardModel eye;
  eye.roomName = "eye";
  eye.enabledSensors = {ulvi::SensorType::bedExit};
  auto info = std::unique_ptr<Gtk::Widget>(makeRoomInfoSection(eye, false, {.onFollowUp = [] {}}));
  auto events = std::unique_ptr<Gtk::Widget>(
      makeNewEventsCard({.title = "Visit", .description = "Today", .onTap = [] {}, .onDismiss = [] {}}));
  ui::test::find<Gtk::Button>(cardOf(room("101")), "acknowledgeButton").clicked();
  settle([&] { return host->dialogCount() == 1; });

  struct Case {
    Gtk::Widget& widget;
    const char* name;
  };
  const Case cases[] = {
      {cardOf(room("101")), "101"},
      {ui::test::find<Gtk::Widget>(cardOf(room("101")), "acknowledgeButton"), "kiosk.alert.acknowledge.named"},
      {ui::test::find<Gtk::Widget>(cardOf(room("103")), "sensorHelpButton"), "kiosk.sensor.help"},
      {ui::test::find<Gtk::Widget>(cardOf(room("105")), "burstIndicator"), "kiosk.alert.snooze.confirm"},
      {ui::test::find<Gtk::Widget>(*info, "followUpButton"), "common.dialog.follow_up"},
      {*events, "Visit"},
      {ui::test::find<Gtk::Widget>(*events, "newEventsDismiss"), "common.dismiss"},
      {ui::test::find<Gtk::Widget>(*host, "confirmButton"), "kiosk.alert.acknowledge.confirm"},
      {ui::test::find<Gtk::Widget>(*host, "cancelButton"), "common.cancel"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto accessible = c.widget.get_accessible();
    EXPECT_EQ(accessible->get_role(), Atk::ROLE_PUSH_BUTTON);
    EXPECT_EQ(accessible->get_name(), c.name);
  }
  EXPECT_EQ(cardOf(room("101")).get_accessible()->get_description().substr(0, 33), "kiosk.alert.type.fall_in_progress");
  EXPECT_EQ(ui::test::find<Gtk::Widget>(*info, "detectionIcon_bedExit").get_accessible()->get_name(),
            "common.sensor.enabled_on_room");
}

// A change of the room's state alone is drawn in the card's status area, in place: the card then shows what a
// card made afresh shows, once, and its help mark still answers.
// A switch of language while the grid shows: every card says its texts in the new language at once, its
// "Take in charge" included, though no room changed.
TEST_F(Fixture, ASwitchOfLanguageRewritesEveryCardAtOnce) {
  ulvi::KarvoLocalizationService translations{
      {{"packages/ulvi_common/assets/lang", std::filesystem::path(TEVRA_SOURCE_DIR) / "ulvi_common/assets/lang"}}};
  ulvi::ScopedLocalizationService scopedTranslations{translations};
  auto language = std::make_shared<ulvi::LanguageStore>();
  world.locator.registerSingleton(language);
  for (const char* locale : {"en", "fr"}) {
    auto loading = translations.loadTranslations(locale);
    settle([&] { return translations.hasTable(locale) && !translations.isLoadingLocale(locale); });
  }
  showGrid();
  const auto fall = room("101");
  const auto acknowledge = [&] { return ui::test::find<Gtk::Label>(cardOf(fall), "acknowledgeText").get_text(); };
  EXPECT_EQ(acknowledge(), "Take in charge");
  const auto quiet = statusText(room("100"));
  language->setLocale("fr");
  ui::test::flush();
  EXPECT_EQ(acknowledge(), "Prendre en charge");
  EXPECT_NE(statusText(room("100")), quiet);
  language->setLocale("en");
  ui::test::flush();
  EXPECT_EQ(acknowledge(), "Take in charge");
  EXPECT_EQ(statusText(room("100")), quiet);
}

TEST_F(Fixture, AStateChangeRedrawsTheStatusAreaAsAFreshCardWould) {
  showGrid();
  const auto r = room("100");
  const auto shows = [&] {
    auto& card = cardOf(r);
    std::vector<std::string> out{statusText(r)};
    for (const char* key : {"sensorStatusArea", "sensorStatusText", "sensorStatusIcon", "sensorStateAge",
                            "sensorHelpButton", "roomName", "cardChevron"})
      out.push_back(key + std::string(" ×") + std::to_string(ui::test::findAll(card, key).size()));
    for (const char* key : {"sensorStatusArea", "sensorStatusText", "sensorStateAge"})
      for (auto* w : ui::test::findAll(card, key))
        for (const auto& c : w->get_style_context()->list_classes()) out.push_back(key + std::string(" .") + c);
    for (auto* age : ui::test::findAll(card, "sensorStateAge"))
      out.push_back(static_cast<Gtk::Label*>(age)->get_text());
    out.push_back(std::to_string(
        reinterpret_cast<std::uintptr_t>(ui::shownPixbuf(ui::test::find<Gtk::Image>(card, "sensorStatusIcon")).get())));
    return out;
  };
  Gtk::Widget* name = &ui::test::find<Gtk::Label>(cardOf(r), "roomName");
  for (Look look : {Look::stale, Look::offline, Look::sleeping, Look::offline}) {
    SCOPED_TRACE(static_cast<int>(look));
    const int before = sensorCardBuilds(cardOf(r));
    Gtk::Widget* text = &ui::test::find<Gtk::Label>(cardOf(r), "sensorStatusText");
    world.setLook(r, look);
    EXPECT_EQ(sensorCardBuilds(cardOf(r)), before + 1);
    // The status area's own widgets stay too: only what differs is changed.
    EXPECT_EQ(&ui::test::find<Gtk::Label>(cardOf(r), "sensorStatusText"), text) << "not in place";
    const auto drawn = shows();
    if (look == Look::stale) {
      EXPECT_EQ(&ui::test::find<Gtk::Label>(cardOf(r), "roomName"), name) << "not in place";
    }
    setSensorCardLive(cardOf(r), false);
    setSensorCardLive(cardOf(r), true);
    EXPECT_EQ(shows(), drawn);
  }
  world.setLook(r, Look::stale);
  world.setLook(r, Look::offline);
  ui::test::press(ui::test::find<Gtk::EventBox>(cardOf(r), "sensorHelpButton"));
  EXPECT_TRUE(SensorTooltipService::instance().shown());
  SensorTooltipService::instance().hideTooltip();
}

TEST_F(Fixture, AnUnknownOnlineValueShowsOfflineWhateverTheFrontState) {
  showGrid();
  for (const char* label : {"107", "205", "103"}) {  // -1 with a sleeping front state, twice; none reported
    const auto r = room(label);
    SCOPED_TRACE(label);
    EXPECT_EQ(statusText(r), "tevra.sensor_offline");
    EXPECT_EQ(ui::test::findAll(cardOf(r), "sensorHelpButton").size(), 1u);
    EXPECT_TRUE(ui::test::findAll(cardOf(r), "sensorStateAge").empty());
    // The card's icon is the cached rendering of the offline asset.
    EXPECT_EQ(ui::shownPixbuf(ui::test::find<Gtk::Image>(cardOf(r), "sensorStatusIcon")),
              ui::CachedSvgIcons::instance().pixbuf("assets/icons/v2/sensor-offline.svg", 46));
  }
  // An online room asleep for longer than 720 minutes: the plain online look and no age.
  EXPECT_EQ(statusText(room("106")), "tevra.sensor_online");
  EXPECT_TRUE(ui::test::findAll(cardOf(room("106")), "sensorStateAge").empty());
  EXPECT_EQ(ui::test::findAll(cardOf(room("100")), "sensorStateAge").size(), 1u);
}

// Every icon of every look, the eye in both states, the snoozed phone and the set-up reminder: none is the
// transparent placeholder of an asset that failed to load.
TEST_F(Fixture, EveryIconIsDrawn) {
  auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  for (bool on : {true, false}) {
    SensorCardModel m;
    m.roomName = "eye";
    m.followUpEnabled = on;
    m.enabledSensors = {ulvi::SensorType::bedExit, ulvi::SensorType::noBedReturn, ulvi::SensorType::longTermMissing};
    box->pack_start(*makeRoomInfoSection(m, false, {.onFollowUp = [] {}}), Gtk::PACK_SHRINK);
  }
  SensorCardModel snoozed;
  snoozed.burstOngoing = snoozed.burstSnoozed = true;
  box->pack_start(*makeRoomInfoSection(snoozed, true, {}), Gtk::PACK_SHRINK);
  box->pack_start(*makeSetupReminderCard(*setupReminder({.isKarvoAdmin = true}), [] {}), Gtk::PACK_SHRINK);
  auto* page = box.get();
  KioskGridOptions o;
  o.groups = [this] { return world.store().roomsGroupedByRoomset(); };
  o.context = cardOptions().context;
  o.bodyHeight = [] { return 1080.0; };
  auto gridOwned = makeKioskGrid(std::move(o));
  page->pack_start(*gridOwned, Gtk::PACK_SHRINK);
  show(std::move(box));
  settle([&] { return kioskGridColumns(*gridOwned) == 5; });

  int images = 0;
  std::function<void(Gtk::Widget&)> walk = [&](Gtk::Widget& w) {
    if (auto* image = dynamic_cast<Gtk::Image*>(&w)) {
      ++images;
      EXPECT_TRUE(drawsSomething(ui::shownPixbuf(*image))) << "an empty picture under " << w.get_parent()->get_name();
    }
    if (auto* c = dynamic_cast<Gtk::Container*>(&w)) c->forall([&](Gtk::Widget& child) { walk(child); });
  };
  walk(*page);
  EXPECT_GT(images, 40);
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

TEST_F(Fixture, HelpCardAtTheTapAndOutlivingOtherCards) {
  showGrid();
  auto& service = SensorTooltipService::instance();
  EXPECT_FALSE(service.shown());
  pressAt(ui::test::find<Gtk::EventBox>(cardOf(room("104")), "sensorHelpButton"), 1820, 100);
  ASSERT_TRUE(service.shown());
  EXPECT_EQ(ui::test::find<Gtk::Label>(*service.card(), "sensorHelpTitle").get_text(), "tevra.sensor_disabled");
  EXPECT_EQ(ui::test::find<Gtk::Label>(*service.card(), "sensorHelpRoom").get_text(), "104");
  shot("kiosk_grid_help.png");
  service.hideTooltip();

  auto box = std::make_unique<Gtk::Box>();
  const auto first = room("103"), second = room("107");
  auto cardA = makeSensorCard(first, cardOptions());
  auto cardB = makeSensorCard(second, cardOptions());
  box->pack_start(*cardA, Gtk::PACK_SHRINK);
  box->pack_start(*cardB, Gtk::PACK_SHRINK);
  host->setContent(std::move(box));
  window.show_all();
  ui::test::flush();

  pressAt(ui::test::find<Gtk::EventBox>(*cardA, "sensorHelpButton"), 500, 300);
  ASSERT_TRUE(service.shown());
  EXPECT_EQ(ui::test::find<Gtk::Label>(*service.card(), "sensorHelpTitle").get_text(), "tevra.sensor_offline");
  EXPECT_EQ(ui::test::find<Gtk::Label>(*service.card(), "sensorHelpRoom").get_text(), "103");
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

TEST_F(Fixture, SmallWindowsUseSmallTiles) {
  showGrid(520, 900);
  EXPECT_EQ(kioskGridColumns(grid()), 2);
  EXPECT_EQ(cardOf(room("101")).get_allocated_height(), 143);
  shot("kiosk_grid_small.png");
}

// What a screen reader finds of a unit's rooms: the unit grid's accessible children, in the page's order.
std::vector<AtkObject*> roomObjects(Gtk::Widget& unitGrid) {
  AtkObject* unit = unitGrid.get_accessible()->gobj();
  std::vector<AtkObject*> rooms;
  for (int i = 0; i < atk_object_get_n_accessible_children(unit); ++i) {
    AtkObject* child = atk_object_ref_accessible_child(unit, i);
    rooms.push_back(child);
    g_object_unref(child);  // the grid keeps it
  }
  return rooms;
}
struct Extents {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const Extents&, const Extents&) = default;
};
Extents extentsOf(AtkObject* object) {
  Extents e;
  atk_component_get_extents(ATK_COMPONENT(object), &e.x, &e.y, &e.width, &e.height, ATK_XY_WINDOW);
  return e;
}
bool hasState(AtkObject* object, AtkStateType state) {
  AtkStateSet* states = atk_object_ref_state_set(object);
  const bool has = atk_state_set_contains_state(states, state);
  g_object_unref(states);
  return has;
}
std::string nameOf(AtkObject* object) { return atk_object_get_name(object) ? atk_object_get_name(object) : ""; }
std::string descriptionOf(AtkObject* object) {
  return atk_object_get_description(object) ? atk_object_get_description(object) : "";
}

// The page never stops with an alert card's "Take in charge" cut by its edge: laid out with the pill half below
// the page, and scrolled by hand to cut it at the top, it moves by what the pill needs once it is still.
TEST_F(Fixture, ThePageNeverStopsWithATakeInChargeCut) {
  auto o = gridOptions();
  o.bodyHeight = [] { return 200.0; };
  auto scroll = std::make_unique<Gtk::ScrolledWindow>();
  scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  auto* gridWidget = Gtk::manage(makeKioskGrid(std::move(o)).release());
  scroll->add(*gridWidget);
  auto* scrolled = scroll.get();
  show(std::move(scroll), 1280, 200);
  auto adjustment = scrolled->get_vadjustment();
  const auto fall = room("101");
  auto pillPlace = [&]() -> std::optional<std::pair<int, int>> {
    auto* c = kioskGridCard(*gridWidget, *fall);
    auto pills = c ? ui::test::findAll(*c, "acknowledgeButton") : std::vector<Gtk::Widget*>{};
    int x = 0, y = 0;
    if (pills.size() != 1 || !pills[0]->get_mapped() || !pills[0]->translate_coordinates(*scrolled, 0, 0, x, y))
      return std::nullopt;
    return std::pair{y, y + pills[0]->get_allocated_height()};
  };
  auto whole = [&] {
    const auto p = pillPlace();
    return p && p->first >= 0 && p->second <= scrolled->get_allocated_height();
  };
  settle([&] { return kioskGridColumns(*gridWidget) == 4 && adjustment->get_upper() > 1100 && pillPlace(); });
  ASSERT_TRUE(pillPlace());
  settle([&] {
    scheduler.advance(base::async::Millis(300));
    return whole();
  });
  EXPECT_TRUE(whole()) << "laid out: the pill at " << pillPlace()->first << ".." << pillPlace()->second;
  EXPECT_GT(adjustment->get_value(), 0.0);

  adjustment->set_value(adjustment->get_value() + pillPlace()->first + 10);  // its top 10 px above the page
  settle([&] { return pillPlace() && pillPlace()->first < 0; });
  settle([&] {
    scheduler.advance(base::async::Millis(300));
    return whole();
  });
  EXPECT_TRUE(whole()) << "scrolled: the pill at " << pillPlace()->first << ".." << pillPlace()->second;
}

// In a scrolled page only the cards on screen or near it are built, and those scrolled far away are let go; a
// screen reader still finds every room, named, in its cell and with its state while built, and the same object
// stands for a room while its card comes and goes. A change of column count moves the cards without making
// them again.
TEST_F(Fixture, AScrolledGridBuildsOnlyTheCardsNearTheScreenAndAScreenReaderFindsEveryRoom) {
  auto o = gridOptions();
  o.bodyHeight = [] { return 200.0; };
  auto scroll = std::make_unique<Gtk::ScrolledWindow>();
  scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  auto* gridWidget = Gtk::manage(makeKioskGrid(std::move(o)).release());
  scroll->add(*gridWidget);
  auto* scrolled = scroll.get();
  show(std::move(scroll), 1280, 200);
  std::vector<ulvi::RoomPtr> shown;
  std::vector<std::string> units;
  for (const auto& g : world.store().roomsGroupedByRoomset()) {
    units.push_back(g.roomsetLabel);
    for (const auto& r : g.rooms) shown.push_back(r);
  }
  ASSERT_EQ(shown.size(), 16u);
  // Cards found by their keys: asking the grid for a card would build it.
  auto built = [&](const ulvi::RoomPtr& r) -> Gtk::Widget* {
    auto found = ui::test::findAll(*gridWidget, "sensor_card_" + *r->label());
    return found.size() == 1 ? found.front() : nullptr;
  };
  auto builtCount = [&] {
    int n = 0;
    for (const auto& r : shown) n += built(r) ? 1 : 0;
    return n;
  };
  auto adjustment = scrolled->get_vadjustment();
  // Four columns: five rows of 225 and the units' headings, the page as tall as with every card.
  settle([&] {
    return kioskGridColumns(*gridWidget) == 4 && adjustment->get_upper() > 1100 && built(shown.front()) &&
           built(shown.front())->get_allocated_height() == 225;
  });
  ASSERT_TRUE(built(shown.front()));
  EXPECT_FALSE(built(shown.back())) << "a card four screens down was built";
  EXPECT_LT(builtCount(), 16);

  std::vector<AtkObject*> rooms;
  for (const auto& unit : units) {
    auto inUnit = roomObjects(ui::test::find<Gtk::Widget>(*gridWidget, "unitGrid_" + unit));
    for (std::size_t i = 0; i < inUnit.size(); ++i) {
      EXPECT_EQ(atk_object_get_index_in_parent(inUnit[i]), static_cast<int>(i));
      rooms.push_back(inUnit[i]);
    }
  }
  ASSERT_EQ(rooms.size(), shown.size());
  for (std::size_t i = 0; i < rooms.size(); ++i) {
    EXPECT_EQ(nameOf(rooms[i]), *shown[i]->label());
    EXPECT_EQ(atk_object_get_role(rooms[i]), ATK_ROLE_PUSH_BUTTON);
  }
  AtkObject* first = rooms.front();
  AtkObject* last = rooms.back();
  // A built room: where its card is, its state read, the card's content inside it.
  EXPECT_EQ(extentsOf(first), extentsOf(built(shown.front())->get_accessible()->gobj()));
  EXPECT_TRUE(hasState(first, ATK_STATE_SHOWING));
  ASSERT_EQ(atk_object_get_n_accessible_children(first), 1);
  AtkObject* content = atk_object_ref_accessible_child(first, 0);
  EXPECT_EQ(atk_object_get_parent(content), first);
  g_object_unref(content);
  world.setLook(shown.front(), Look::fall);
  settle([&] { return descriptionOf(first).starts_with("kiosk.alert.type.fall_in_progress"); });
  EXPECT_TRUE(descriptionOf(first).starts_with("kiosk.alert.type.fall_in_progress")) << descriptionOf(first);
  // A room without its card: its cell below the screen, nothing inside.
  const Extents away = extentsOf(last);
  const int awayScroll = static_cast<int>(adjustment->get_value());
  EXPECT_FALSE(hasState(last, ATK_STATE_SHOWING));
  EXPECT_EQ(atk_object_get_n_accessible_children(last), 0);
  EXPECT_GT(away.y, 200);
  EXPECT_EQ(away.height, 225);

  int told = 0;
  g_signal_connect(last, "children-changed::add",
                   G_CALLBACK(+[](AtkObject*, guint, gpointer, gpointer count) { ++*static_cast<int*>(count); }),
                   &told);
  const double bottom = adjustment->get_upper() - adjustment->get_page_size();
  adjustment->set_value(bottom);
  settle([&] { return built(shown.back()) && !built(shown.front()); });
  ASSERT_TRUE(built(shown.back()));
  EXPECT_FALSE(built(shown.front())) << "a card scrolled far away was kept";
  EXPECT_EQ(ui::test::findAll(*built(shown.back()), "sensorStatusArea").size(), 1u);
  // The same objects: the last room now where its card is, as its cell said, with the card inside; the first
  // without its card, named after its room again.
  const Extents here = extentsOf(built(shown.back())->get_accessible()->gobj());
  EXPECT_EQ(extentsOf(last), here);
  const int scrolledBy = static_cast<int>(adjustment->get_value());
  EXPECT_EQ((Extents{away.x, away.y - (scrolledBy - awayScroll), away.width, away.height}), here);
  EXPECT_TRUE(hasState(last, ATK_STATE_SHOWING));
  EXPECT_EQ(atk_object_get_n_accessible_children(last), 1);
  EXPECT_EQ(told, 1);
  EXPECT_FALSE(descriptionOf(last).empty());
  EXPECT_EQ(atk_object_get_n_accessible_children(first), 0);
  EXPECT_EQ(nameOf(first), *shown.front()->label());
  EXPECT_EQ(descriptionOf(first), "");
  EXPECT_EQ(roomObjects(ui::test::find<Gtk::Widget>(*gridWidget, "unitGrid_" + units.front())).front(), first);
  // A change of what a released card shows is drawn when it comes back.
  world.setLook(shown.front(), Look::offline);
  adjustment->set_value(0);
  settle([&] { return built(shown.front()) != nullptr; });
  ASSERT_TRUE(built(shown.front()));
  EXPECT_EQ(ui::test::find<Gtk::Label>(*built(shown.front()), "sensorStatusText").get_text(), "tevra.sensor_offline");

  // More columns on a wider window: the same cards in their new cells.
  std::map<std::string, std::pair<Gtk::Widget*, int>> before;
  for (const auto& r : shown)
    if (auto* c = built(r)) before[*r->label()] = {c, sensorCardBuilds(*c)};
  window.resize(1920, 200);
  settle([&] { return kioskGridColumns(*gridWidget) == 7; });
  ASSERT_EQ(kioskGridColumns(*gridWidget), 7);
  for (const auto& r : shown) {
    auto it = before.find(*r->label());
    if (it == before.end() || !built(r)) continue;
    EXPECT_EQ(built(r), it->second.first) << *r->label();
    EXPECT_EQ(sensorCardBuilds(*built(r)), it->second.second) << *r->label();
  }
  settle([&] { return built(shown[1]) && built(shown[1])->get_allocated_width() < 300; });
  // Every card laid out fills its tile at the narrower columns, whatever its state (none reaches into the row below).
  for (const auto& r : shown)
    if (auto* c = built(r); c && c->get_allocated_height() > 1) {
      EXPECT_EQ(c->get_allocated_height(), 225) << *r->label();
    }

  int left = 0, top = 0;
  ASSERT_TRUE(built(shown[1])->translate_coordinates(*built(shown[0]), 0, 0, left, top));
  EXPECT_EQ(top, 0);
  EXPECT_GT(left, 0) << "the second room is not beside the first";
}

// The page makes the grid inside its own reaction, so the grid's rooms come after it is in its window: its first
// painted frame is already at the window's columns, with every card on screen built once and none below it
// (the page's height is not known before that frame).
TEST_F(Fixture, TheFirstFrameOfAPageMadeInAReactionHasItsColumnsAndOnlyTheCardsOnScreen) {
  auto holder = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  auto* box = holder.get();
  show(std::move(holder), 1280, 300);
  std::vector<ulvi::RoomPtr> shown;
  for (const auto& g : world.store().roomsGroupedByRoomset())
    for (const auto& r : g.rooms) shown.push_back(r);
  ASSERT_EQ(shown.size(), 16u);
  Gtk::Widget* gridWidget = nullptr;
  Gtk::ScrolledWindow* scroll = nullptr;
  auto built = [&](const ulvi::RoomPtr& r) -> Gtk::Widget* {
    auto found = ui::test::findAll(*gridWidget, "sensor_card_" + *r->label());
    return found.size() == 1 ? found.front() : nullptr;
  };
  struct AtPaint {
    int columns = 0;
    std::vector<std::string> built, onScreen;
  };
  std::optional<AtPaint> first;
  auto atPaint = [&] {
    if (first || !gridWidget->get_mapped()) return;
    AtPaint seen{kioskGridColumns(*gridWidget), {}, {}};
    for (const auto& r : shown) {
      auto* card = built(r);
      if (!card) continue;
      seen.built.push_back(*r->label());
      int x = 0, y = 0;
      if (card->get_allocated_height() > 1 && card->translate_coordinates(*scroll, 0, 0, x, y) &&
          y < scroll->get_allocated_height() && y + card->get_allocated_height() > 0)
        seen.onScreen.push_back(*r->label());
    }
    first = seen;
  };
  using AtPaintFn = decltype(atPaint);
  GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(window.gobj()));
  ASSERT_NE(clock, nullptr);
  const gulong painted = g_signal_connect(
      clock, "after-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer f) { (*static_cast<AtPaintFn*>(f))(); }), &atPaint);
  auto making = base::rx::autorun([&] {
    base::rx::untracked([&] {
      auto o = gridOptions();
      // As the page's: not known before its first allocation.
      auto* page = Gtk::make_managed<Gtk::ScrolledWindow>();
      o.bodyHeight = [page] { return static_cast<double>(page->get_allocated_height()); };
      page->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
      gridWidget = Gtk::manage(makeKioskGrid(std::move(o)).release());
      page->add(*gridWidget);
      box->pack_start(*page, Gtk::PACK_EXPAND_WIDGET);
      page->show_all();
      scroll = page;
    });
  });
  settle([&] { return first.has_value(); });
  g_signal_handler_disconnect(clock, painted);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->columns, 4);
  // Four rooms a row: the first unit's first two rows reach into the 300 px page, under its heading.
  EXPECT_EQ(first->onScreen, (std::vector<std::string>{"100", "101", "102", "103", "104", "105", "106", "107"}));
  EXPECT_EQ(first->built, first->onScreen);
  for (const auto& label : first->built) EXPECT_EQ(sensorCardBuilds(*built(room(label.c_str()))), 1) << label;
}

// A screen reader that read the units keeps its objects: a room renamed is read under its new name, its card
// built or not; a room that leaves its unit is gone from it and says so; the rows stay in their places.
TEST_F(Fixture, TheRoomsObjectsFollowRenamesAndRegroupings) {
  auto makeRoom = [](const std::string& label) {
    auto room = std::make_shared<ulvi::ObservableRoom>();
    ulvicore::Room r;
    r.label = label;
    room->SourceDTO_Rooms().set(ulvi::test::kLogistic, r);
    return room;
  };
  std::vector<ulvi::RoomGroupData> start;
  for (int g = 0; g < 2; ++g) {
    ulvi::RoomGroupData group{"Unit " + std::to_string(g), {}};
    for (int i = 0; i < 60; ++i) group.rooms.push_back(makeRoom(std::to_string(g * 100 + i)));
    start.push_back(std::move(group));
  }
  base::rx::Observable<std::vector<ulvi::RoomGroupData>> groups{start};
  KioskGridOptions o;
  o.groups = [&groups] { return groups.get(); };
  auto* gridWidget = showScrolledGrid(std::move(o));
  auto& unit0 = ui::test::find<Gtk::Widget>(*gridWidget, "unitGrid_Unit 0");
  auto& unit1 = ui::test::find<Gtk::Widget>(*gridWidget, "unitGrid_Unit 1");
  settle([&] { return unit1.get_allocated_height() > 1000; });
  auto rooms0 = roomObjects(unit0), rooms1 = roomObjects(unit1);
  ASSERT_EQ(rooms0.size(), 60u);
  ASSERT_EQ(rooms1.size(), 60u);
  EXPECT_EQ(nameOf(rooms1[59]), "159");
  // The rows: the 60th room of a unit 59 / columns rows of 225 and 3 below its first.
  const int columns = kioskGridColumns(*gridWidget);
  EXPECT_EQ(extentsOf(rooms1[59]).y - extentsOf(rooms1[0]).y, (59 / columns) * 228) << columns << " columns";
  EXPECT_EQ(extentsOf(rooms1[columns]).x, extentsOf(rooms1[0]).x);

  // Renamed: the first room's card is built, the last's is not.
  Gtk::Widget& firstCard = *kioskGridCard(*gridWidget, *start[0].rooms[0]);
  EXPECT_TRUE(ui::test::findAll(*gridWidget, "sensor_card_159").empty());
  for (auto [room, object, after] :
       {std::tuple{start[1].rooms[59], rooms1[59], "159b"}, std::tuple{start[0].rooms[0], rooms0[0], "0b"}}) {
    ulvicore::Room r;
    r.label = after;
    room->SourceDTO_Rooms().set(ulvi::test::kLogistic, r);
    settle([&, object = object, after = after] { return nameOf(object) == after; });
    EXPECT_EQ(nameOf(object), after);
  }
  EXPECT_EQ(ui::test::findAll(*gridWidget, "sensor_card_0b").front(), &firstCard);

  // A room leaves unit 1: the unit lists 59 rooms and tells its readers; the room's object is gone.
  int removed = 0, added = 0;
  AtkObject* unitObject = unit1.get_accessible()->gobj();
  auto count = +[](AtkObject*, guint, gpointer, gpointer n) { ++*static_cast<int*>(n); };
  g_signal_connect(unitObject, "children-changed::remove", G_CALLBACK(count), &removed);
  g_signal_connect(unitObject, "children-changed::add", G_CALLBACK(count), &added);
  AtkObject* leaving = rooms1[10];
  g_object_ref(leaving);
  auto next = start;
  next[1].rooms.erase(next[1].rooms.begin() + 10);
  groups.set(next);
  settle([&] { return atk_object_get_n_accessible_children(unitObject) == 59; });
  EXPECT_EQ(atk_object_get_n_accessible_children(unitObject), 59);
  EXPECT_TRUE(hasState(leaving, ATK_STATE_DEFUNCT));
  g_object_unref(leaving);
  EXPECT_EQ(removed, 60);
  EXPECT_EQ(added, 59);
  auto after = roomObjects(unit1);
  EXPECT_EQ(after[10], rooms1[11]) << "the next room keeps its object";
  EXPECT_EQ(atk_object_get_index_in_parent(after[10]), 10);
  EXPECT_EQ(roomObjects(unit0), rooms0) << "a unit whose rooms stayed keeps its objects";

  // Every room goes, held by nothing else (the stores emptied at a login): the units go, the objects say so.
  AtkObject* gone = rooms0[0];
  g_object_ref(gone);
  start.clear();
  next.clear();
  groups.set({});
  settle([&] { return ui::test::findAll(*gridWidget, "unitGrid_Unit 0").empty(); });
  EXPECT_TRUE(ui::test::findAll(*gridWidget, "unitGrid_Unit 0").empty());
  EXPECT_TRUE(hasState(gone, ATK_STATE_DEFUNCT));
  EXPECT_EQ(atk_object_get_n_accessible_children(gone), 0);
  g_object_unref(gone);
}

// The page goes (a navigation): every room's object answers as gone at once, and all are let go over the next
// idle turns, not in the turn that let the page go.
TEST_F(Fixture, TheRoomsObjectsGoAfterTheGrid) {
  std::vector<ulvi::RoomGroupData> start;
  for (int g = 0; g < 3; ++g) {
    ulvi::RoomGroupData group{"Unit " + std::to_string(g), {}};
    for (int i = 0; i < 90; ++i) {
      auto room = std::make_shared<ulvi::ObservableRoom>();
      ulvicore::Room r;
      r.label = std::to_string(g * 100 + i);
      room->SourceDTO_Rooms().set(ulvi::test::kLogistic, r);
      group.rooms.push_back(std::move(room));
    }
    start.push_back(std::move(group));
  }
  KioskGridOptions o;
  o.groups = [&start] { return start; };
  auto* gridWidget = showScrolledGrid(std::move(o));
  auto& last = ui::test::find<Gtk::Widget>(*gridWidget, "unitGrid_Unit 2");
  settle([&] { return last.get_allocated_height() > 1000; });
  std::vector<AtkObject*> objects;
  for (int g = 0; g < 3; ++g) {
    auto inUnit = roomObjects(ui::test::find<Gtk::Widget>(*gridWidget, "unitGrid_Unit " + std::to_string(g)));
    objects.insert(objects.end(), inUnit.begin(), inUnit.end());
  }
  ASSERT_EQ(objects.size(), 270u);
  Gtk::Widget* card = kioskGridCard(*gridWidget, *start[0].rooms[0]);  // its content inside its room's object
  ASSERT_TRUE(card);
  const auto rename = [&](const std::string& label) {
    ulvicore::Room r;
    r.label = label;
    start[0].rooms[0]->SourceDTO_Rooms().set(ulvi::test::kLogistic, r);
  };
  int builds = sensorCardBuilds(*card);
  rename("0b");
  ASSERT_GT(sensorCardBuilds(*card), builds) << "a shown card follows its room";
  builds = sensorCardBuilds(*card);
  int finalized = 0, cardsGone = 0;
  const auto count = +[](gpointer n, GObject*) { ++*static_cast<int*>(n); };
  for (auto* object : objects) g_object_weak_ref(G_OBJECT(object), count, &finalized);
  g_object_weak_ref(G_OBJECT(card->gobj()), count, &cardsGone);
  AtkObject* held = objects[0];
  g_object_ref(held);

  host->setContent(nullptr);
  EXPECT_TRUE(hasState(held, ATK_STATE_DEFUNCT));
  EXPECT_EQ(atk_object_get_n_accessible_children(held), 0);
  EXPECT_EQ(finalized + cardsGone, 0) << "let go after the page's turn";
  rename("0c");
  EXPECT_EQ(sensorCardBuilds(*card), builds) << "a card of a page that went follows nothing";
  settle([&] { return finalized == 269 && cardsGone == 1; });
  EXPECT_EQ(cardsGone, 1);
  EXPECT_EQ(finalized, 269) << "every object the grid held is let go";
  g_object_unref(held);
  EXPECT_EQ(finalized, 270);
}

TEST(SensorTooltipPlacement, StaysOnScreen) {
  EXPECT_EQ(placeTooltip(1820, 100, 1920, 1080), (TooltipPlacement{1640, 92}));
  EXPECT_EQ(placeTooltip(500, 100, 1920, 1080), (TooltipPlacement{492, 92}));
  EXPECT_EQ(placeTooltip(500, 1000, 1920, 1080), (TooltipPlacement{492, 730}));
}

}  // namespace
}  // namespace tevra::kiosk
