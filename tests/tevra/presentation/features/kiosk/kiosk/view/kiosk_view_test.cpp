/*
 * Drives KioskViewModel and the GTK page made by makeKioskView, first over hand-set cells and then
 * over a real fleet store. A test writes the cells, advances the ManualScheduler, and compares the
 * body, the render phase, the empty state and the recorded calls. Waits such as the 30-second
 * grace pass in virtual time. The model and the view read the cells through callbacks, so the
 * cells have to stay alive until the page is gone.
 */
#include "tevra/presentation/features/kiosk/kiosk/view/kiosk_view.h"

#include <gtest/gtest.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/stack.h>
#include <gtkmm/window.h>

#include "base/async/manual_scheduler.h"
#include "base/rx/batch.h"
#include "base/rx/observable.h"
#include "tests/support/drive.h"
#include "tests/support/source_dir.h"
#include "tests/tevra/presentation/features/kiosk/kiosk/support/kiosk_org_fixture.h"
#include "tests/tevra/support/ui_test.h"
#include "ulvi_common/core/localization/karvo_localization_service.h"
#include "ulvi_common/core/localization/language_store.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/presentation/ui/karvo_scaffold.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/panel_controller.h"
#include "ulvi_common/presentation/ui/styles.h"

namespace {

using base::async::Millis;
using tevra::kiosk::KioskBody;
using tevra::kiosk::KioskEmptyKind;
using tevra::kiosk::KioskViewModel;

// The stores the page reads, as plain cells, and what it did.
struct FakeFleet {
  base::rx::Observable<bool> polling{false};
  base::rx::Observable<bool> initialized{false};
  base::rx::Observable<std::size_t> groups{0};
  base::rx::Observable<std::vector<std::string>> careUnits{{}};
  base::rx::Observable<bool> neverLoaded{false};
  base::rx::Observable<bool> dataFault{false};
  base::rx::Observable<std::vector<std::string>> unreadUnits{{}};
  bool linuxKiosk = false;

  std::vector<std::string> calls;
  int messageFetches = 0;
  std::vector<std::string> perf;

  // The callbacks capture this and read the cells when called, so later writes reach the model.
  // The linuxKiosk flag is copied here instead, so a test must set it before it calls facts().
  tevra::kiosk::KioskViewFacts facts() {
    tevra::kiosk::KioskViewFacts f;
    f.polling = [this] { return polling.get(); };
    f.initialized = [this] { return initialized.get(); };
    f.groupCount = [this] { return groups.get(); };
    f.organizationLabel = [] { return std::string("tilleuls"); };
    f.visibleCareUnits = [this] { return careUnits.get(); };
    f.fleetNeverLoaded = [this] { return neverLoaded.get(); };
    f.fleetDataFault = [this] { return dataFault.get(); };
    f.unreadCareUnits = [this] { return unreadUnits.get(); };
    f.linuxKiosk = linuxKiosk;
    return f;
  }
  // Most actions append to the one calls list, so a test can check their order across different
  // actions. Message fetches and performance lines are kept apart so that they don't disturb those
  // comparisons.
  tevra::kiosk::KioskViewActions actions() {
    tevra::kiosk::KioskViewActions a;
    a.startAlertMonitor = [this] { calls.push_back("monitor on"); };
    a.stopAlertMonitor = [this] { calls.push_back("monitor off"); };
    a.fetchMessages = [this]() -> base::async::Task<void> {
      ++messageFetches;
      co_return;
    };
    a.selectCareUnit = [this](const std::string& unit) {
      calls.push_back("select " + unit);
      // Each selected unit adds one group, which is what lets the body leave the empty state for
      // the grid.
      groups.set(groups.peek() + 1);
    };
    a.restartSyncers = [this]() -> base::async::Task<void> {
      calls.push_back("restart");
      // The co_return makes this lambda a coroutine, so the exception travels through the task to
      // whoever awaits it instead of leaving the call itself.
      throw std::runtime_error("still offline");
      co_return;
    };
    a.closeFloatingWindows = [this] { calls.push_back("windows closed"); };
    a.logPerf = [this](const std::string& line) { perf.push_back(line); };
    a.logSyncerError = [this](const std::string& line) { calls.push_back(line); };
    return a;
  }
  void set(base::rx::Observable<bool>& cell, bool v) {
    base::rx::action("test", [&] { cell.set(v); });
  }
};

class KioskPage : public ::testing::Test {
 protected:
  // Members are destroyed in reverse order: the fleet goes first, then the scoped installation,
  // then the scheduler it refers to. Models are locals of the test bodies and are gone before any
  // of these.
  base::async::ManualScheduler scheduler_;
  base::async::ScopedScheduler scoped_{scheduler_};
  FakeFleet fleet_;
};

TEST_F(KioskPage, TheBodyGoesFromSpinnerToGridOrThroughTheGraceToAnEmptyState) {
  KioskViewModel model(fleet_.facts(), fleet_.actions(), scheduler_);
  model.start();
  EXPECT_EQ(model.body(), KioskBody::spinner);
  EXPECT_EQ(model.renderPhase(), "spinner-loading");

  // Loaded with nothing to show: the spinner stays 30 s after the fleet became loaded.
  scheduler_.advance(Millis(20'000));
  fleet_.set(fleet_.initialized, true);
  scheduler_.runUntilIdle();
  EXPECT_EQ(model.renderPhase(), "spinner-grace");
  // The 20 s spent before the fleet was initialized don't count: 29 s after that point the spinner
  // still shows, and the next second completes the 30.
  scheduler_.advance(Millis(29'000));
  EXPECT_EQ(model.body(), KioskBody::spinner);
  scheduler_.advance(Millis(1'000));
  EXPECT_EQ(model.body(), KioskBody::empty);
  EXPECT_EQ(model.renderPhase(), "empty-state");

  // A poll that starts while rooms show keeps the grid; the log names the poll.
  base::rx::action("test", [&] { fleet_.groups.set(2); });
  fleet_.set(fleet_.polling, true);
  scheduler_.runUntilIdle();
  EXPECT_EQ(model.body(), KioskBody::grid);
  EXPECT_EQ(model.renderPhase(), "spinner-loading");
  ASSERT_FALSE(fleet_.perf.empty());
  EXPECT_EQ(fleet_.perf.back(),
            "🕳️ PERF: kiosk render phase → spinner-loading (sp_loading=true, initialized=true, roomGroups=2)");
  // Logged on changes only.
  const auto logged = fleet_.perf.size();
  base::rx::action("test", [&] { fleet_.groups.set(3); });
  scheduler_.runUntilIdle();
  EXPECT_EQ(fleet_.perf.size(), logged);
}

// The rows fix an order of precedence. Visible units give noSelection even when neverLoaded is
// true, neverLoaded gives loadFailed even on a kiosk, and the kiosk flag separates the last two
// kinds. A data fault changes the title but neither the kind nor the button. An empty button key
// stands for a state without a button.
TEST_F(KioskPage, EachEmptyStateAndItsButton) {
  struct Case {
    std::vector<std::string> units;
    bool neverLoaded;
    bool kiosk;
    KioskEmptyKind kind;
    const char* title;
    const char* button;
    bool dataFault = false;
  };
  const Case cases[] = {
      {{"Aile Nord", "Aile Sud"},
       true,
       true,
       KioskEmptyKind::noSelection,
       "tevra.rooms_empty.no_selection_title",
       "tevra.select_all"},
      {{}, true, true, KioskEmptyKind::loadFailed, "tevra.rooms_empty.load_failed_title", "tevra.try_again"},
      // The server answered with data the kiosk cannot read: the page does not send the carer to the network.
      {{}, true, true, KioskEmptyKind::loadFailed, "tevra.rooms_empty.data_fault_title", "tevra.try_again", true},
      {{}, false, true, KioskEmptyKind::kioskNoRooms, "tevra.rooms_empty.kiosk_title", ""},
      {{}, false, false, KioskEmptyKind::noRooms, "tevra.rooms_empty.no_rooms_title", ""},
      // Loaded, but every unit was left out: the page names the data fault, not a missing set-up.
      {{}, false, true, KioskEmptyKind::kioskNoRooms, "tevra.rooms_empty.data_fault_title", "", true},
      {{}, false, false, KioskEmptyKind::noRooms, "tevra.rooms_empty.data_fault_title", "", true},
  };
  for (const auto& c : cases) {
    // A fresh fleet for each row keeps the cells of one case from leaking into the next.
    FakeFleet fleet;
    base::rx::action("test", [&] {
      fleet.careUnits.set(c.units);
      fleet.neverLoaded.set(c.neverLoaded);
      fleet.dataFault.set(c.dataFault);
    });
    fleet.linuxKiosk = c.kiosk;
    // The model is never started here: emptyState() is worked out from the facts alone, without
    // the grace timer.
    KioskViewModel model(fleet.facts(), fleet.actions(), scheduler_);
    const auto state = model.emptyState();
    EXPECT_EQ(state.kind, c.kind) << c.title;
    EXPECT_EQ(state.titleKey, c.title);
    EXPECT_EQ(state.buttonKey, c.button);
    EXPECT_EQ(state.organizationLabel, "tilleuls");
  }
}

// A care unit left out of the answers is said for as long as it lasts, unless its held rooms are still on the grid.
TEST_F(KioskPage, AnUnreadCareUnitWithoutRoomsOnTheGridIsSaid) {
  KioskViewModel model(fleet_.facts(), fleet_.actions(), scheduler_);
  EXPECT_TRUE(model.unreadCareUnits().empty());
  base::rx::action("test", [&] {
    fleet_.careUnits.set({"Aile Nord"});
    // Aile Nord is both unread and visible, so it is filtered out; Unité Iris has no visible unit
    // and remains.
    fleet_.unreadUnits.set({"Aile Nord", "Unité Iris"});
  });
  EXPECT_EQ(model.unreadCareUnits(), std::vector<std::string>{"Unité Iris"});
  base::rx::action("test", [&] { fleet_.unreadUnits.set({}); });
  EXPECT_TRUE(model.unreadCareUnits().empty());
}

TEST_F(KioskPage, SelectAllPicksEachCareUnitOnceAndTryAgainRestartsTheSyncersWithANewGrace) {
  base::rx::action("test", [&] {
    fleet_.careUnits.set({"Aile Nord", "Aile Sud"});
    fleet_.initialized.set(true);
  });
  KioskViewModel model(fleet_.facts(), fleet_.actions(), scheduler_);
  model.start();
  // The fleet was initialized before start(), so one full grace from here is enough to reach the
  // empty state.
  scheduler_.advance(KioskViewModel::kEmptyStateGrace);
  ASSERT_EQ(model.body(), KioskBody::empty);
  model.pressEmptyStateButton();
  EXPECT_EQ(model.body(), KioskBody::grid);
  EXPECT_EQ(fleet_.calls, (std::vector<std::string>{"monitor on", "select Aile Nord", "select Aile Sud"}));

  // Clearing the units matters as much as neverLoaded: with units still listed the state would be
  // noSelection, and the button would select them again instead of restarting the syncers.
  base::rx::action("test", [&] {
    fleet_.groups.set(0);
    fleet_.careUnits.set({});
    fleet_.neverLoaded.set(true);
  });
  scheduler_.advance(KioskViewModel::kEmptyStateGrace);
  ASSERT_EQ(model.emptyState().kind, KioskEmptyKind::loadFailed);
  // Drops the calls of the first half, so the next comparison sees nothing but the retry.
  fleet_.calls.clear();
  model.pressEmptyStateButton();
  // Lets the restart task run and fail, so that its log line is there to compare. Virtual time
  // does not move, so the new grace is still whole.
  scheduler_.runUntilIdle();
  // A failing restart is only logged; the spinner is back for another grace.
  EXPECT_EQ(fleet_.calls, (std::vector<std::string>{"restart", "KioskView: retry fleet load failed: still offline"}));
  EXPECT_EQ(model.body(), KioskBody::spinner);
  scheduler_.advance(KioskViewModel::kEmptyStateGrace);
  EXPECT_EQ(model.body(), KioskBody::empty);
}

TEST_F(KioskPage, MessagesAreFetchedAtStartAndEvery900SecondsUntilThePageLeaves) {
  {
    // The inner block ends the model's life before the test does; its destruction is what records
    // the last two calls.
    KioskViewModel model(fleet_.facts(), fleet_.actions(), scheduler_);
    model.start();
    scheduler_.runUntilIdle();
    EXPECT_EQ(fleet_.messageFetches, 1);
    scheduler_.advance(KioskViewModel::kMessagesRefresh * 2);
    // One fetch at the start and one for each of the two periods passed make 3.
    EXPECT_EQ(fleet_.messageFetches, 3);
  }
  // Leaving stops the monitor (and its sound) and closes the floating windows; no timer outlives the page.
  EXPECT_EQ(fleet_.calls, (std::vector<std::string>{"monitor on", "monitor off", "windows closed"}));
  // A timer left behind by the destroyed model would fire twice in this stretch and raise the
  // count to 5.
  scheduler_.advance(KioskViewModel::kMessagesRefresh * 2);
  EXPECT_EQ(fleet_.messageFetches, 3);
}

// Follows the real widgets through spinner, empty state and grid. This test installs no
// localization service, and the labels are expected to show the bare keys.
TEST_F(KioskPage, TheViewShowsWhatTheModelDecides) {
  Gtk::Window window;
  tevra::kiosk::KioskViewOptions options;
  options.facts = fleet_.facts();
  options.actions = fleet_.actions();
  options.scheduler = &scheduler_;
  base::rx::action("test", [&] {
    fleet_.careUnits.set({"Aile Nord"});
    fleet_.initialized.set(true);
  });
  auto view = tevra::kiosk::makeKioskView(std::move(options));
  // The page's root is a Gtk::Stack whose visible child name tells the body shown. The cast to a
  // reference throws if the root is of another type, so the test fails here and not on a null
  // pointer later.
  auto& stack = dynamic_cast<Gtk::Stack&>(*view);
  window.add(*view);
  window.show_all();
  ui::test::flush();
  EXPECT_EQ(stack.get_visible_child_name(), "spinner");
  // Advancing the scheduler updates the model; the flush that follows lets GTK catch up before the
  // widgets are read.
  scheduler_.advance(KioskViewModel::kEmptyStateGrace);
  ui::test::flush();
  EXPECT_EQ(stack.get_visible_child_name(), "empty");
  EXPECT_EQ(ui::test::find<Gtk::Label>(*view, "kioskEmptyTitle").get_text(), "tevra.rooms_empty.no_selection_title");
  EXPECT_EQ(ui::test::find<Gtk::Label>(*view, "kioskEmptyOrganization").get_text(),
            "tevra.rooms_empty.organization : tilleuls");
  // The click selects Aile Nord, which raises the group count from 0 to 1, hence the grid.
  ui::test::find<Gtk::Button>(*view, "kioskEmptyButton").clicked();
  ui::test::flush();
  EXPECT_EQ(stack.get_visible_child_name(), "grid");
  EXPECT_EQ(ui::test::find<Gtk::Label>(*view, "kioskRoomsHeading").get_text(), "tevra.rooms_under_monitoring");
}

// The rooms' heading follows a switch of language made while the grid shows.
TEST_F(KioskPage, TheHeadingFollowsASwitchOfLanguage) {
  // The scoped objects are declared after what they install, so they are destroyed first and the
  // installed service and locator outlive their registration.
  ulvi::KarvoLocalizationService translations{
      {{"packages/ulvi_common/assets/lang", std::filesystem::path(TEVRA_SOURCE_DIR) / "ulvi_common/assets/lang"}}};
  ulvi::ScopedLocalizationService scopedTranslations{translations};
  ulvi::di::ServiceLocator locator;
  ulvi::di::ScopedServiceLocator scopedLocator{locator};
  auto language = std::make_shared<ulvi::LanguageStore>();
  locator.registerSingleton(language);
  // Both tables are loaded before the view exists, so the later switch to French has its texts
  // ready. The task stays in a local while the loop runs both GLib and the virtual scheduler. The
  // pump's result is dropped because a missing table would show in the heading checks.
  for (const char* locale : {"en", "fr"}) {
    auto loading = translations.loadTranslations(locale);
    (void)tevra::test::pumpGlib([&] {
      scheduler_.runUntilIdle();
      return translations.hasTable(locale) && !translations.isLoadingLocale(locale);
    });
  }
  Gtk::Window window;
  tevra::kiosk::KioskViewOptions options;
  options.facts = fleet_.facts();
  options.actions = fleet_.actions();
  options.scheduler = &scheduler_;
  auto view = tevra::kiosk::makeKioskView(std::move(options));
  window.add(*view);
  window.show_all();
  ui::test::flush();
  // The same label is read before and after the switch, so its text has to change in place,
  // without the page being rebuilt.
  auto& heading = ui::test::find<Gtk::Label>(*view, "kioskRoomsHeading");
  EXPECT_EQ(heading.get_text(), "Rooms under monitoring");
  language->setLocale("fr");
  ui::test::flush();
  EXPECT_EQ(heading.get_text(), "Chambres sous surveillance");
}

// The page scrolls over every care unit: at a laptop's and a full-HD screen's size, the last room of the last
// unit lies inside the scrolled content and scrolling to the end brings it into view.
TEST(KioskPageScroll, TheLastRoomOfTheLastCareUnitCanBeScrolledIntoView) {
  // Each size gets its own world, window and page, so no allocation or scroll position carries
  // over.
  for (const auto& [width, height] : {std::pair{1280, 800}, std::pair{1920, 1080}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    tevra::kiosk::test::KioskOrgWorld world;
    // Unit C joins the selected A and B with rooms 300 to 309, which makes the three groups
    // asserted below; the hidden unit is not selected. After the loop, last is room 309.
    auto c = world.roomset(*world.care, "rsC", "C");
    ulvi::RoomPtr last;
    for (int i = 0; i < 10; ++i) {
      last = world.room(*world.care, c.get(), std::to_string(300 + i), i + 1);
      world.setLook(last, tevra::kiosk::test::Look::sleeping);
    }
    world.store().selectRoomset(c);
    world.settle();
    ASSERT_EQ(world.store().roomsGroupedByRoomset().size(), 3u);

    ui::loadStyles();
    ui::PanelController panel;
    Gtk::Window window;
    auto host = std::make_unique<ui::OverlayHost>(panel, world.scheduler);
    tevra::kiosk::KioskViewOptions options;
    options.facts.polling = [] { return false; };
    options.facts.initialized = [] { return true; };
    // The rooms come once the page shows, as they do from the server.
    base::rx::Observable<bool> loaded{false};
    // Reads the cell before the store, so setting it makes the page ask for its groups again. The
    // closure holds references to the cell and the world, and both must outlive the view.
    auto groups = [&] {
      return loaded.get() ? world.store().roomsGroupedByRoomset() : std::vector<ulvi::RoomGroupData>{};
    };
    options.facts.groupCount = [groups] { return groups().size(); };
    options.grid.groups = groups;
    options.scheduler = &world.scheduler;
    auto view = tevra::kiosk::makeKioskView(std::move(options));
    // Ownership moves into the scaffold just below; this plain pointer stays for looking up
    // widgets and is valid as long as the host keeps its content.
    Gtk::Widget* page = view.get();
    host->setContent(
        ui::makeKarvoScaffold(std::move(view), {.title = "tevra.page.title.kiosk", .backgroundClass = ""}));
    window.set_default_size(width, height);
    window.add(*host);
    window.show_all();
    ui::test::flush();
    base::rx::action("test", [&] { loaded.set(true); });
    auto& scroll = ui::test::find<Gtk::ScrolledWindow>(*page, "kioskGridScroll");
    Gtk::Widget& grid = ui::test::find<Gtk::Widget>(*page, "kioskGrid");
    auto cardOf = [&](const ulvi::RoomPtr& r) -> Gtk::Widget* { return tevra::kiosk::kioskGridCard(grid, *r); };
    // The columns follow the first allocation; the cards are placed on the next one.
    (void)tevra::test::pumpGlib([&] {
      world.scheduler.runUntilIdle();
      // GTK 3 reports a height of 1 for a widget that has not been allocated yet, so a card that
      // merely exists is not enough to measure.
      return cardOf(last) && cardOf(last)->get_allocated_height() > 1 && scroll.get_allocated_height() > 1;
    });
    ui::test::flush();
    // If the window came out at another width, the columns would differ and the measurements would
    // not be about the intended screen.
    ASSERT_EQ(host->get_allocated_width(), width);
    ASSERT_NE(cardOf(last), nullptr);

    // The scrolled window's viewport holds the page's column.
    Gtk::Widget& content = *dynamic_cast<Gtk::Bin&>(*scroll.get_child()).get_child();
    auto adjustment = scroll.get_vadjustment();
    int x = 0, top = 0;
    // Measured against the content, not the window, so the position does not depend on how far the
    // page is scrolled.
    ASSERT_TRUE(cardOf(last)->translate_coordinates(content, 0, 0, x, top));
    const int bottom = top + cardOf(last)->get_allocated_height();
    EXPECT_LE(bottom, content.get_allocated_height()) << "the last card lies outside the scrolled content";
    EXPECT_GE(adjustment->get_upper(), bottom) << "the scroll range ends before the last card";

    // The highest value of an adjustment is its upper bound less one page: with a range of 2000
    // and a page of 700, the end is at 1300.
    adjustment->set_value(adjustment->get_upper() - adjustment->get_page_size());
    ui::test::flush();
    // Now measured against the scrolled window: a top of at least 0 and a bottom within its height
    // mean that the whole card is in view.
    ASSERT_TRUE(cardOf(last)->translate_coordinates(scroll, 0, 0, x, top));
    EXPECT_GE(top, 0);
    EXPECT_LE(top + cardOf(last)->get_allocated_height(), scroll.get_allocated_height())
        << "scrolled to the end, the last card is still out of view";
    ui::test::shotIfAsked(window, "KIOSK_SHOTS", "kiosk_page_scrolled_" + std::to_string(width) + ".png");
    // The page goes before the locals its callbacks refer to: the loaded cell is declared after
    // the window and the host, so it would otherwise be destroyed while the page could still read
    // it. The last settle runs what is left while the world exists.
    window.remove();
    host.reset();
    world.settle();
  }
}

}  // namespace
