// The room summary on the display, over the real alert, filter and fleet stores: 35 events shown 10, 30 and
// 35 at a time, the tiles and the video buttons' counts, the loading states at both widths, and "See All".
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <cstdlib>

#include "tests/support/drive.h"
#include "tests/tevra/support/ui_test.h"
#include "tests/ulvi_common/domain/store/alert/alert_fixture.h"
#include "tevra/presentation/features/kiosk/room_summary/summary_section.h"
#include "ulvi_common/presentation/ui/styles.h"

namespace tevra::kiosk::summary {
namespace {

using namespace std::chrono_literals;
using ulvi::AlertType;
using ulvi::test::A;

struct SummaryViewTest : ::testing::Test {
  ulvi::test::AlertWorld world;
  std::shared_ptr<ulvi::ObservableOrganization> care = world.careWithWing();
  std::shared_ptr<ulvi::ObservableRoom> r1 = care->allRooms().peek().front();
  std::vector<std::string> navigated;
  std::vector<AlertItemModel> videos;
  Gtk::Window window;
  std::unique_ptr<Gtk::Widget> section;

  std::shared_ptr<ulvi::ObservableAlert> add(const std::string& id, std::chrono::seconds ago,
                                             AlertType type = AlertType::fall) {
    auto alert = ulvi::test::AlertWorld::alert(A{.id = id, .type = type, .at = world.clock.now() - ago});
    world.alerts->updateAlertsFromSP({alert});
    return alert;
  }
  void show(double width) {
    SummarySectionOptions o;
    o.services.alerts = world.alerts;
    o.services.filters = world.filters;
    o.services.fleet = world.fleet;
    o.services.navigate = [this](const std::string& path) { navigated.push_back(path); };
    o.services.timeZone = "UTC";
    // A whole load before (unless the test shows one under way): the room's alerts are in.
    if (!world.alerts->isLoading()) {
      world.alerts->setLoadingState(true, "test");
      world.alerts->setLoadingState(false, "test");
    }
    o.openVideo = [this](Gtk::Widget&, const AlertPtr&, const AlertItemModel& item) { videos.push_back(item); };
    o.width = [width] { return width; };
    section = makeSummarySection(r1, std::move(o));
    window.set_default_size(static_cast<int>(width), 900);
    window.add(*section);
    ui::loadStyles();  // the production look (and screenshots of it)
    window.show_all();
    ui::test::flush();
  }
  // The handlers act on the next turn of the loop (the manual scheduler's).
  void settle() {
    world.scheduler.runUntilIdle();
    ui::test::flush();
  }
  std::size_t rows() { return ui::test::findAll(*section, "summaryEventRow").size(); }
  std::vector<std::string> counts() {
    std::vector<std::string> out;
    for (auto* w : ui::test::findAll(*section, "eventSummaryCount"))
      out.push_back(static_cast<Gtk::Label*>(w)->get_text());
    return out;
  }
  // Screenshots for a look by hand, when KIOSK_SHOTS names a folder.
  void shot(const char* name) { ui::test::shotIfAsked(window, "KIOSK_SHOTS", name); }
  ~SummaryViewTest() override {
    window.remove();
    section.reset();
    world.scheduler.runUntilIdle();
  }
};

TEST_F(SummaryViewTest, ThirtyFiveEventsShowTenThenThirtyThenAll) {
  auto grouped = add("a0", 1h);
  grouped->setChildren(ulvi::AlertList{ulvi::test::AlertWorld::alert(A{.id = "c1", .at = world.clock.now()}),
                                       ulvi::test::AlertWorld::alert(A{.id = "c2", .at = world.clock.now()})});
  for (int i = 1; i < 35; ++i)
    add("a" + std::to_string(i), std::chrono::hours(i + 1), i % 5 ? AlertType::fall : AlertType::bedExit);
  show(1280);

  EXPECT_EQ(rows(), 10u);
  shot("room_summary.png");
  EXPECT_EQ(counts(), (std::vector<std::string>{"29", "6", "0", "0"}));
  EXPECT_EQ(ui::test::findAll(*section, "summaryColumnHeadings").size(), 1u);
  // The newest row is the grouped one: three videos; the next has none to count.
  auto labels = ui::test::findAll(*section, "watchVideoCount");
  ASSERT_EQ(labels.size(), 10u);
  EXPECT_EQ(static_cast<Gtk::Label*>(labels[0])->get_text(), "3");
  EXPECT_EQ(static_cast<Gtk::Label*>(labels[1])->get_text(), "");
  EXPECT_EQ(static_cast<Gtk::Label*>(ui::test::findAll(*section, "watchVideoLabel")[0])->get_text(),
            "tevra.watch_video");

  auto& more = ui::test::find<Gtk::Button>(*section, "summaryShowMore");
  EXPECT_EQ(more.get_label(), "tevra.summary.show_more");  // no tables in tests: the key
  more.clicked();
  settle();
  EXPECT_EQ(rows(), 30u);
  ui::test::find<Gtk::Button>(*section, "summaryShowMore").clicked();
  settle();
  EXPECT_EQ(rows(), 35u);
  EXPECT_TRUE(ui::test::findAll(*section, "summaryShowMore").empty());

  ui::test::press(*ui::test::findAll(*section, "watchVideoButton")[0]);
  ASSERT_EQ(videos.size(), 1u);
  EXPECT_EQ(videos[0].videoCount, 3);
  EXPECT_EQ(videos[0].careUnit, "Wing");
  EXPECT_EQ(videos[0].room, "r1");
}

TEST_F(SummaryViewTest, SeeAllOpensTheAlertListOnThisRoomAndPeriod) {
  add("ten", 10 * 24h);
  show(1280);
  ui::test::press(ui::test::find<Gtk::EventBox>(*section, "summarySeeAll"));
  EXPECT_TRUE(navigated.empty()) << "on the next turn of the loop";
  settle();
  EXPECT_EQ(navigated, (std::vector<std::string>{"/insights/alert-list"}));
  EXPECT_EQ(world.filters->selectedRooms().values(), (std::vector<std::string>{"r1"}));
  EXPECT_EQ(world.filters->selectedDateOption(), "insights.time.last_30_days");
}

TEST_F(SummaryViewTest, WhileLoadingNarrowTilesSpinAndWideOnesCount) {
  world.alerts->setLoadingState(true, "test");
  show(800);
  EXPECT_EQ(ui::test::findAll(*section, "summaryLoading").size(), 1u);
  EXPECT_EQ(ui::test::findAll(*section, "eventSummarySpinner").size(), 4u);
  EXPECT_TRUE(counts().empty());
}

TEST_F(SummaryViewTest, AWideEmptyPeriodShowsNumbersAndThenThePicture) {
  world.alerts->setLoadingState(true, "test");
  show(1280);
  EXPECT_EQ(counts(), (std::vector<std::string>{"0", "0", "0", "0"}));
  EXPECT_EQ(ui::test::findAll(*section, "summaryLoading").size(), 1u);
  // No period until the load ends: the adaptive one would change under the eye.
  EXPECT_EQ(ui::test::findAll(*section, "summaryPeriodLoading").size(), 1u);
  EXPECT_TRUE(ui::test::findAll(*section, "summaryPeriodChooser").empty());
  world.alerts->setLoadingState(false, "test");
  settle();
  EXPECT_TRUE(ui::test::findAll(*section, "summaryLoading").empty());
  EXPECT_TRUE(ui::test::findAll(*section, "summaryPeriodLoading").empty());
  EXPECT_EQ(ui::test::findAll(*section, "summaryEmpty").size(), 1u);
  EXPECT_TRUE(ui::test::findAll(*section, "summaryColumnHeadings").empty());
}

}  // namespace
}  // namespace tevra::kiosk::summary
