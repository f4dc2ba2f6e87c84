// The events screen on the display over the real alert, filter and fleet stores on virtual time: rows from
// 600 px of window and cards below, the windowed list keeping its widgets bounded through 20,000 alerts,
// reusing rows for the alerts a drag brings into sight and rebuilding only what changed, the folded hidden runs
// and the curation bar of edit mode.
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/window.h>

#include <chrono>
#include <map>
#include <set>
#include <string>

#include "tests/tevra/support/ui_test.h"
#include "tests/ulvi_common/domain/store/alert/alert_fixture.h"
#include "tevra/presentation/features/insights/events_screen/events_screen.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/presentation/ui/lazy_list.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/panel_controller.h"

namespace tevra::insights {
namespace {

using namespace std::chrono;
using ulvi::test::A;

struct EventsScreenViewTest : ::testing::Test {
  ulvi::test::AlertWorld world;
  std::shared_ptr<ulvi::ObservableOrganization> care = world.careWithWing();
  ui::PanelController panel;
  Gtk::Window window;
  std::unique_ptr<ui::OverlayHost> host = std::make_unique<ui::OverlayHost>(panel, world.scheduler);

  EventsScreenViewTest() {
    world.locator.registerSingleton<ulvi::AlertStore>(world.alerts);
    world.locator.registerSingleton<ulvi::AlertFilterStore>(world.filters);
    world.filters->setDateRange(std::nullopt);
  }
  ~EventsScreenViewTest() override {
    window.remove();
    host.reset();
  }

  void seed(int count, int hiddenEvery = 0) {
    std::vector<std::shared_ptr<ulvi::ObservableAlert>> batch;
    const auto now = world.clock.now();
    for (int i = 0; i < count; ++i) {
      auto a = ulvi::test::AlertWorld::alert(
          {.id = "a" + std::to_string(i), .at = now - minutes(3 * i), .roomset = "Wing", .org = "care"});
      if (hiddenEvery && i % hiddenEvery == 1) a->setClientHiddenAt(ulvi::wire::DateTime{0, true});
      batch.push_back(a);
    }
    world.alerts->updateAlertsFromSP(batch);
    world.settle();
  }

  Gtk::Widget& show(int width, int height = 800) {
    EventsScreenOptions options;
    options.width = width;
    auto page = makeEventsScreenBody(std::move(options));
    auto& raw = *page;
    host->setContent(std::move(page));
    if (!host->get_parent()) window.add(*host);
    window.set_default_size(width, height);
    window.resize(width, height);
    window.show_all();
    for (int i = 0; i < 5; ++i) {
      world.settle();
      ui::test::flush();
    }
    return raw;
  }
};

TEST_F(EventsScreenViewTest, CardsBelowSixHundredPixelsRowsFromThere) {
  seed(12);
  {
    auto& page = show(599);
    EXPECT_FALSE(ui::test::findAll(page, "fallEventCard").empty());
    EXPECT_TRUE(ui::test::findAll(page, "alertRow").empty());
  }
  window.remove();
  host = std::make_unique<ui::OverlayHost>(panel, world.scheduler);
  auto& page = show(600);
  EXPECT_TRUE(ui::test::findAll(page, "fallEventCard").empty());
  EXPECT_FALSE(ui::test::findAll(page, "alertRow").empty());
  EXPECT_FALSE(ui::test::findAll(page, "alertSectionHeader").empty());
}

TEST_F(EventsScreenViewTest, ScrollingThroughManyAlertsKeepsFewRowWidgets) {
  seed(20'000);
  auto& page = show(1280);
  auto& list = ui::test::find<ui::LazyList>(page, "eventsList");
  ASSERT_GT(list.size(), 20'000u);
  const auto adj = list.get_vadjustment();
  std::size_t most = 0;
  for (double v = 0; v < adj->get_upper(); v += adj->get_page_size() * 7) {
    adj->set_value(v);
    ui::test::flush();
    most = std::max(most, ui::test::findAll(page, "alertRow").size());
  }
  EXPECT_GT(most, 0u);
  EXPECT_LT(most, 200u);
  EXPECT_LT(list.liveWidgets(), 200u);
}

// What each built entry shows: a row's date cell, its name to a screen reader and its shade, or the kind of
// the other entries.
std::map<std::size_t, std::string> shownEntries(ui::LazyList& list) {
  std::map<std::size_t, std::string> shown;
  for (std::size_t i = 0; i < list.size(); ++i) {
    auto* w = list.widgetAt(i);
    if (!w) continue;
    auto dates = ui::test::findAll(*w, "alertCell:date");
    auto rows = ui::test::findAll(*w, "alertRow");
    if (dates.size() != 1 || rows.size() != 1) {
      shown[i] = w->get_name();
      continue;
    }
    shown[i] = static_cast<Gtk::Label*>(dates[0])->get_text() + " | " + rows[0]->get_accessible()->get_name() +
               (rows[0]->get_style_context()->has_class("alert-row-even") ? " | even" : " | odd");
  }
  return shown;
}

// A drag of the scroll bar: the rows that left the window show the alerts coming into it (the widgets are
// reused, not built again), each row the alert a freshly built one shows, among section headers and hidden runs
// that are no rows.
TEST_F(EventsScreenViewTest, DraggedScrollBarReusesRowsForTheAlertsComingIntoSight) {
  seed(3'000, 7);
  auto& page = show(1280);
  auto& list = ui::test::find<ui::LazyList>(page, "eventsList");
  const auto adj = list.get_vadjustment();
  std::size_t reused = 0;
  for (double v = 0; v < adj->get_upper() - adj->get_page_size(); v += adj->get_page_size() * 3.3) {
    std::map<Gtk::Widget*, std::size_t> before;
    for (std::size_t i = 0; i < list.size(); ++i)
      if (auto* w = list.widgetAt(i)) before[w] = i;
    adj->set_value(v);
    ui::test::flush();
    for (std::size_t i = 0; i < list.size(); ++i)
      if (auto* w = list.widgetAt(i); w && before.contains(w) && before[w] != i) ++reused;
    const auto recycled = shownEntries(list);
    ASSERT_FALSE(recycled.empty());
    list.rebuild();
    ui::test::flush();
    ASSERT_EQ(shownEntries(list), recycled) << "at " << v;
  }
  EXPECT_GT(reused, 100u);
  EXPECT_LE(list.spareWidgets(), ui::LazyList::kSpares);
}

// A change of the alerts rebuilds only the entries that changed: the widgets in sight above them stay.
TEST_F(EventsScreenViewTest, NewAlertsRebuildOnlyTheEntriesThatChanged) {
  seed(30);
  auto& page = show(1280);
  auto& list = ui::test::find<ui::LazyList>(page, "eventsList");
  const std::size_t entries = list.size();
  Gtk::Widget* header = list.widgetAt(0);
  Gtk::Widget* firstRow = list.widgetAt(1);
  ASSERT_NE(header, nullptr);
  ASSERT_NE(firstRow, nullptr);

  auto add = [&](std::string id, system_clock::time_point at) {
    world.alerts->updateAlertsFromSP(
        {ulvi::test::AlertWorld::alert({.id = std::move(id), .at = at, .roomset = "Wing", .org = "care"})});
    world.settle();
    ui::test::flush();
  };
  // An older alert: a section of its own after the others.
  add("older", world.clock.now() - days(3));
  EXPECT_EQ(list.size(), entries + 2);
  EXPECT_EQ(list.widgetAt(0), header);
  EXPECT_EQ(list.widgetAt(1), firstRow);

  // The newest alert: today's header stays, the rows from there are built again.
  add("newest", world.clock.now());
  EXPECT_EQ(list.size(), entries + 3);
  EXPECT_EQ(list.widgetAt(0), header);
  EXPECT_NE(list.widgetAt(1), nullptr);
}

// The rows of the entries a change replaced are rebound to the entries now in their place, each showing what a
// freshly built row shows, and none is left behind hidden in the list (a screen reader would find it).
TEST_F(EventsScreenViewTest, ReplacedRowsAreReboundAndNoneIsLeftBehind) {
  seed(30);
  auto& page = show(1280);
  auto& list = ui::test::find<ui::LazyList>(page, "eventsList");
  std::set<Gtk::Widget*> before;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (auto* w = list.widgetAt(i)) before.insert(w);
  const auto spares = list.spareWidgets();
  // The newest alert first, and the oldest ones in a section of their own: every row in sight changes.
  world.alerts->updateAlertsFromSP(
      {ulvi::test::AlertWorld::alert({.id = "newest", .at = world.clock.now(), .roomset = "Wing", .org = "care"}),
       ulvi::test::AlertWorld::alert(
           {.id = "older", .at = world.clock.now() - days(3), .roomset = "Wing", .org = "care"})});
  for (int i = 0; i < 3; ++i) {
    world.settle();
    ui::test::flush();
  }
  std::size_t rebound = 0;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (auto* w = list.widgetAt(i); w && before.contains(w)) ++rebound;
  EXPECT_GT(rebound, 5u);
  EXPECT_EQ(list.spareWidgets(), spares);
  const auto shown = shownEntries(list);
  auto& fresh = ui::test::find<ui::LazyList>(show(1280), "eventsList");
  EXPECT_EQ(shownEntries(fresh), shown);
}

TEST_F(EventsScreenViewTest, HiddenRunsFoldAndUnfold) {
  seed(6, 2);  // alerts 1, 3, 5 hidden: three runs of one
  auto& page = show(1280);
  auto runs = ui::test::findAll(page, "hiddenAlertsGroup");
  ASSERT_EQ(runs.size(), 3u);
  const auto rowsBefore = ui::test::findAll(page, "alertRow").size();
  GdkEventButton e{};
  e.type = GDK_BUTTON_RELEASE;
  e.button = 1;
  e.window = runs[0]->get_window() ? runs[0]->get_window()->gobj() : nullptr;
  runs[0]->event(reinterpret_cast<GdkEvent*>(&e));
  for (int i = 0; i < 3; ++i) {
    world.settle();
    ui::test::flush();
  }
  EXPECT_EQ(ui::test::findAll(page, "alertRow").size(), rowsBefore + 1);
  EXPECT_EQ(ui::test::findAll(page, "alertHiddenMark").size(), 1u);
}

}  // namespace
}  // namespace tevra::insights
