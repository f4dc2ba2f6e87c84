// A page that leaves: its reactions stop in the turn it goes, the next page shows in that turn, and its lists'
// rows are destroyed on later turns, out of the window; rows that could still act are destroyed at once.
#include "ulvi_common/presentation/ui/let_go_later.h"

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <memory>
#include <string>
#include <vector>

#include "base/async/manual_scheduler.h"
#include "base/rx/observable.h"
#include "tests/tevra/support/ui_test.h"
#include "ulvi_common/presentation/ui/lazy_list.h"
#include "ulvi_common/presentation/ui/navigator.h"
#include "ulvi_common/presentation/ui/panel_controller.h"
#include "ulvi_common/presentation/ui/scope.h"

namespace {

struct Counts {
  int reactions = 0;  // runs of the rows' and the page's reactions
  int stops = 0;
  int destroyed = 0;
};

// A row that follows `value` until it is stopped (it says how), or that never says how (`registered` false).
class Row final : public Gtk::Box {
 public:
  Row(base::rx::Observable<int>& value, Counts& counts, bool registered) : counts_(counts) {
    pack_start(*Gtk::make_managed<Gtk::Label>("row"));
    scope_.react([&value] { return value.get(); }, [this](int) { ++counts_.reactions; });
    if (registered)
      ui::onStop(*this, [this] {
        ++counts_.stops;
        scope_.release();
      });
  }
  ~Row() override { ++counts_.destroyed; }

 private:
  Counts& counts_;
  ui::Scope scope_;
};

// A page: a list of rows under a view that follows `value` itself.
class Page final : public Gtk::Box {
 public:
  Page(base::rx::Observable<int>& value, Counts& counts, int kind) : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
    list_ = Gtk::make_managed<ui::LazyList>([&value, &counts, kind](std::size_t, int) -> std::unique_ptr<Gtk::Widget> {
      if (kind == 0) return std::make_unique<Row>(value, counts, true);
      if (kind == 1) return std::make_unique<Row>(value, counts, false);
      return std::make_unique<Gtk::Label>("plain");
    });
    list_->set_vexpand(true);
    pack_start(*list_, Gtk::PACK_EXPAND_WIDGET);
    list_->setEntries(std::vector<int>(200, 40));
    scope_.react([&value] { return value.get(); }, [&counts](int) { ++counts.reactions; });
  }
  int rows() const { return static_cast<int>(list_->liveWidgets() + list_->spareWidgets()); }

 private:
  ui::LazyList* list_ = nullptr;
  ui::Scope scope_;
};

struct Fixture {
  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler installed{scheduler};
  ui::PanelController panel;
  std::unique_ptr<Gtk::Window> window = std::make_unique<Gtk::Window>();
  ui::OverlayHost host{panel, scheduler};
  ui::Navigator nav{host};
  base::rx::Observable<int> value{0};
  Counts counts;

  explicit Fixture(int kind) {
    window->set_default_size(400, 600);
    nav.addRoute("/page", [this, kind] { return std::make_unique<Page>(value, counts, kind); });
    nav.addRoute("/next", [] { return std::make_unique<Gtk::Label>("next"); });
    window->add(host);
    window->show_all();
    nav.go("/page");
    host.content()->show_all();
    ui::test::flush();  // the rows in sight and their margins built
    counts = {};
  }
  ~Fixture() {
    ui::letGoNow();
    if (window) window->remove();
  }
};

TEST(LetGoLaterTest, ALeavingPagesRowsStopAtOnceAndGoLaterUnlessTheyCouldStillAct) {
  struct Case {
    const char* rows;
    int kind;
    bool later;
  };
  for (const Case& c : {Case{"rows that say how they stop", 0, true}, Case{"rows of ours that do not", 1, false},
                        Case{"plain GTK rows", 2, true}}) {
    SCOPED_TRACE(c.rows);
    Fixture f(c.kind);
    const bool rowsReact = c.kind != 2;
    const int built = dynamic_cast<Page&>(*f.host.content()).rows();
    ASSERT_GT(built, 10);
    // Each row and the page follow the value.
    f.value.set(1);
    EXPECT_EQ(f.counts.reactions, 1 + (rowsReact ? built : 0));
    f.counts = {};

    f.nav.go("/next");
    // The next page shows in the same turn; the old page's own reactions stopped with it.
    ASSERT_NE(f.host.content(), nullptr);
    EXPECT_EQ(f.nav.currentRoute(), "/next");
    f.value.set(2);
    EXPECT_EQ(f.counts.reactions, 0) << "a row or the page still reacted after it left";
    if (c.later) {
      EXPECT_EQ(ui::widgetsLettingGo(), static_cast<std::size_t>(built));
      EXPECT_EQ(f.counts.stops, rowsReact ? built : 0);
      EXPECT_EQ(f.counts.destroyed, 0);
    } else {
      EXPECT_EQ(ui::widgetsLettingGo(), 0u);
      EXPECT_EQ(f.counts.destroyed, built);
    }
    // The rows waiting go a slice per idle turn; a window torn down meanwhile leaves them to go safely.
    f.window->remove();
    f.window.reset();
    ui::test::flush();
    EXPECT_EQ(ui::widgetsLettingGo(), 0u);
    if (rowsReact) EXPECT_EQ(f.counts.destroyed, built);
  }
}

class Gone final : public Gtk::Label {
 public:
  explicit Gone(bool& gone) : Gtk::Label("gone"), gone_(gone) { ui::onStop(*this, {}); }
  ~Gone() override { gone_ = true; }

 private:
  bool& gone_;
};

// A widget handed over waits out of every window until the slices or a drain destroy it.
TEST(LetGoLaterTest, WaitingWidgetsAreOutOfTheirWindowAndADrainDestroysThem) {
  Gtk::Window window;
  Gtk::Box box;
  window.add(box);
  bool gone = false;
  auto label = std::make_unique<Gone>(gone);
  box.pack_start(*label);
  window.show_all();
  ui::test::flush();
  Gtk::Widget* held = label.get();
  ui::letGo(std::move(label));
  EXPECT_EQ(held->get_parent(), nullptr);
  EXPECT_FALSE(held->get_mapped());
  EXPECT_TRUE(box.get_children().empty());
  EXPECT_EQ(ui::widgetsLettingGo(), 1u);
  EXPECT_FALSE(gone);
  ui::letGoNow();
  EXPECT_TRUE(gone);
  EXPECT_EQ(ui::widgetsLettingGo(), 0u);
}

}  // namespace
