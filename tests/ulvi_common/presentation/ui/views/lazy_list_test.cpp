#include "ulvi_common/presentation/ui/lazy_list.h"

#include <gtest/gtest.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/tevra/support/ui_test.h"

namespace {

std::vector<std::string> numberedTexts(const std::string& prefix, std::size_t count) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < count; ++i) out.push_back(prefix + std::to_string(i));
  return out;
}

// New entries for the whole list (a search's key): the widgets in sight and in the margins show the new entries
// at once, in the widgets that stood there, none built; what no entry takes goes from the layout.
TEST(LazyListTest, NewEntriesTakeTheWidgetsOfTheWindowAndItsMarginsAtOnce) {
  Gtk::Window window;
  window.set_default_size(400, 300);
  std::vector<std::string> data = numberedTexts("a", 200);
  int built = 0;
  ui::LazyList list([&](std::size_t i, int) {
    ++built;
    return std::make_unique<Gtk::Label>(data[i]);
  });
  list.setRebinder([&](Gtk::Widget& w, std::size_t i, int) {
    static_cast<Gtk::Label&>(w).set_text(data[i]);
    return true;
  });
  window.add(list);
  window.show_all();
  list.setEntries(std::vector<int>(data.size(), 50));
  ui::test::flush();
  const std::size_t live = list.liveWidgets();
  ASSERT_GT(live, 300u / 50 + 6);  // the window's rows and more of the margin than a turn builds
  std::set<Gtk::Widget*> before;
  for (std::size_t i = 0; i < live; ++i) before.insert(list.widgetAt(i));
  const int builtBefore = built;

  data = numberedTexts("b", 120);
  list.setEntries(std::vector<int>(data.size(), 50));
  EXPECT_EQ(list.liveWidgets(), live);
  EXPECT_EQ(list.spareWidgets(), 0u);
  for (std::size_t i = 0; i < live; ++i) {
    auto* label = dynamic_cast<Gtk::Label*>(list.widgetAt(i));
    ASSERT_TRUE(label) << i;
    EXPECT_EQ(label->get_text(), data[i]);
    EXPECT_TRUE(before.contains(label)) << i;
  }
  ui::test::flush();
  EXPECT_EQ(built, builtBefore);

  data = numberedTexts("c", 3);
  list.setEntries(std::vector<int>(data.size(), 50));
  ui::test::flush();
  EXPECT_EQ(list.liveWidgets(), 3u);
  EXPECT_EQ(static_cast<Gtk::Container&>(list.entries()).get_children().size(), 3u);
  EXPECT_EQ(static_cast<Gtk::Label*>(list.widgetAt(2))->get_text(), "c2");
  window.remove();
}

// A window of new entries with nothing to rebind: at most a screenful's first six built with the entries, then no
// loop turn (an idle fill's, or a frame's layout while the fill runs and the window stays) builds more than two,
// until the window and its margins are built.
TEST(LazyListTest, AWindowOfNewEntriesIsBuiltAFewEntriesALoopTurn) {
  Gtk::Window window;
  window.set_default_size(400, 1000);
  int built = 0;
  ui::LazyList list([&](std::size_t i, int) {
    ++built;
    return std::make_unique<Gtk::Label>(std::to_string(i));
  });
  window.add(list);
  window.show_all();
  ui::test::flush();
  list.setEntries(std::vector<int>(200, 50));
  EXPECT_EQ(built, static_cast<int>(ui::LazyList::kBuildInSight));
  int most = 0;
  while (g_main_context_pending(nullptr)) {
    const int before = built;
    g_main_context_iteration(nullptr, FALSE);
    most = std::max(most, built - before);
  }
  EXPECT_LE(most, static_cast<int>(ui::LazyList::kBuildAfterFrame));
  EXPECT_EQ(list.liveWidgets(), 1000u / 50 + ui::LazyList::kMargin / 50);  // the window and its lower margin

  // A jump while the fill runs: the new window's screenful gets its first six at once, as a scroll bar dragged
  // shows a page of them a frame (the turns above, at one place, built two at most).
  list.get_vadjustment()->set_value(3000);
  ui::test::flush();
  list.setEntries(std::vector<int>(200, 50));
  g_main_context_iteration(nullptr, FALSE);
  const int before = built;
  list.get_vadjustment()->set_value(6000);
  EXPECT_EQ(built - before, static_cast<int>(ui::LazyList::kBuildInSight));
  ui::test::flush();
  window.remove();
}

}  // namespace
