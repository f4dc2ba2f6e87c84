/*
 * Tests the column arithmetic of a table layout alone and then on real GTK rows. Widths go into
 * place(), which returns a start and a width for each column; the window test takes that same
 * result as the truth for the cells' allocations, so a row and the arithmetic cannot drift apart
 * unnoticed. The last test leaves geometry aside and reads accessible roles from rows that are
 * never shown.
 */
#include "ulvi_common/presentation/ui/table_layout.h"

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/tevra/support/ui_test.h"

namespace {

// Reduces each placed column to an (x, width) pair, which gtest can compare and print without
// operators on the layout's own type.
std::vector<std::pair<int, int>> spans(const ui::TableLayout& layout, int width) {
  std::vector<std::pair<int, int>> out;
  for (const auto& s : layout.place(width)) out.emplace_back(s.x, s.width);
  return out;
}

TEST(TableLayoutTest, PlacesColumnsByWeightLeastWidthAndFixedWidth) {
  struct Case {
    const char* what;
    ui::TableLayout layout;
    int width;
    std::vector<std::pair<int, int>> expected;
  };
  // The gaps come off first, then the fixed widths, then the weights share the rest. By weight:
  // 420 - 2*10 = 400 over a total weight of 4 gives 200, 100, 100. With a least width: 300 / 4
  // would give the first column 75, so it takes 150 and the other 150 splits 1:2 into 50 and 100.
  // Too narrow: 100 - 40 - 8 leaves 52, less than the 80 asked for, so the plain weighted column
  // gets 0. Whole pixels: edges near 33.3 and 66.7 land on 33 and 67, which makes the middle
  // column 34.
  const Case cases[] = {
      {"shares by weight",
       {.columns = {{.weight = 2}, {.weight = 1}, {.weight = 1}}, .spacing = 10},
       420,
       {{0, 200}, {210, 100}, {320, 100}}},
      {"a fixed column first, the rest shared",
       {.columns = {{.width = 16}, {.weight = 1}, {.weight = 1}}, .spacing = 8},
       232,
       {{0, 16}, {24, 100}, {132, 100}}},
      {"the naming column keeps its least width, the others share what is left",
       {.columns = {{.weight = 1, .minWidth = 150}, {.weight = 1}, {.weight = 2}}, .spacing = 0},
       300,
       {{0, 150}, {150, 50}, {200, 100}}},
      {"too narrow: fixed widths hold, least widths shrink alike, nothing spills past the width",
       {.columns = {{.weight = 1, .minWidth = 80}, {.weight = 1}, {.width = 40}}, .spacing = 4},
       100,
       {{0, 52}, {56, 0}, {60, 40}}},
      {"whole pixels without gaps: the last column ends at the width",
       {.columns = {{.weight = 1}, {.weight = 1}, {.weight = 1}}, .spacing = 0},
       100,
       {{0, 33}, {33, 34}, {67, 33}}},
  };
  for (const auto& c : cases) EXPECT_EQ(spans(c.layout, c.width), c.expected) << c.what;
  const ui::TableLayout layout{.columns = {{.weight = 1, .minWidth = 80}, {.weight = 2}, {.width = 40}}, .spacing = 4};
  // The least width counts 80 for the first column, nothing for a weight without a least width, 40
  // fixed and two gaps of 4.
  EXPECT_EQ(layout.minimumWidth(), 80 + 0 + 40 + 8);
  // Here the weights 1 and 2 count as 100 and 200, the first being above its least width of 80.
  EXPECT_EQ(layout.naturalWidth(), 100 + 200 + 40 + 8);
  EXPECT_EQ(layout.fixedWidth(), 40 + 8);
}

// The header and rows of different contents (a long name, a short one, an empty cell, a button) share one
// layout: each column starts at the same place in every row, whatever its cells ask for.
TEST(TableLayoutTest, EveryRowPutsItsCellsInTheSameColumns) {
  // No spacing is given, so the default applies; the expected places come from the same layout and
  // hold whatever that default is.
  auto layout = std::make_shared<ui::TableLayout>(
      ui::TableLayout{.columns = {{.weight = 2, .minWidth = 120}, {.weight = 1}, {.weight = 1}, {.width = 90}}});
  Gtk::Window window;
  Gtk::Box table(Gtk::ORIENTATION_VERTICAL);
  window.add(table);
  window.set_default_size(700, -1);
  const std::vector<std::vector<std::string>> texts{
      {"Room", "Falls", "Fall rate", ""},
      {"Chambre 201 with a name far longer than its column", "2", "3 d 4 h", "button"},
      {"C", "", "N/A", ""}};
  // Empty cells are kept as null pointers, so that an index in this table stays a column number.
  std::vector<std::vector<Gtk::Widget*>> cells;
  for (const auto& line : texts) {
    auto* row = Gtk::make_managed<ui::TableRow>(layout);
    // The border takes 12 pixels on both sides: the columns share 700 - 24 = 676, and each cell's
    // x is 12 more than its place in the layout.
    row->set_border_width(12);
    cells.emplace_back();
    for (std::size_t i = 0; i < line.size(); ++i) {
      Gtk::Widget* cell = nullptr;
      if (line[i] == "button") {
        cell = Gtk::make_managed<Gtk::Button>("Watch video");
      } else if (!line[i].empty()) {
        auto* label = Gtk::make_managed<Gtk::Label>(line[i]);
        // Ellipsizing lets a label become narrower than its text; without it the long name would
        // ask for its full width.
        label->set_ellipsize(Pango::ELLIPSIZE_END);
        cell = label;
      }
      cells.back().push_back(cell);
      if (cell) row->attach(*cell, static_cast<int>(i));
    }
    table.pack_start(*row, Gtk::PACK_SHRINK);
  }
  window.show_all();
  ui::test::flush();
  // The default size is only a request. The places below are worked out for 700, so any other
  // width would make every comparison meaningless.
  ASSERT_EQ(table.get_allocated_width(), 700);
  const auto expected = layout->place(700 - 24);
  for (std::size_t r = 0; r < cells.size(); ++r)
    for (std::size_t i = 0; i < cells[r].size(); ++i) {
      if (!cells[r][i]) continue;
      EXPECT_EQ(cells[r][i]->get_allocation().get_x(), 12 + expected[i].x) << "row " << r << ", column " << i;
      EXPECT_EQ(cells[r][i]->get_allocated_width(), expected[i].width) << "row " << r << ", column " << i;
    }
  // A cell removed leaves its column empty; the others stay where they were.
  auto* row = static_cast<ui::TableRow*>(cells[1][0]->get_parent());
  row->remove(*cells[1][1]);
  delete cells[1][1];  // removed, a managed widget is the remover's
  // The row lays itself out again in the main loop, so the allocation is read only after a flush.
  ui::test::flush();
  EXPECT_EQ(cells[1][2]->get_allocation().get_x(), 12 + expected[2].x);
  window.remove();
}

// To a screen reader: a table row whose cells come in column order, boxes as table cells (a label keeps its
// role), and a header row with a column header for every column, an empty one where a column has no title.
TEST(TableLayoutTest, RowsAndHeadersCarryTheTableRolesInColumnOrder) {
  auto layout = std::make_shared<ui::TableLayout>(ui::TableLayout{.columns = {{}, {}, {}}});
  ui::TableRow header(layout);
  Gtk::Label room("Room"), falls("Falls");
  // Attached in the order 2, 1, and below in the order 2, 0, 1: the children must come back by
  // column, not by time of attachment.
  header.attach(falls, 2);
  header.attach(room, 1);
  // Column 0 has no title at this point, yet the list expected below has three headers, the first
  // with an empty text.
  header.setHeader();
  ui::TableRow row(layout);
  Gtk::Box handle;
  Gtk::Label name("Chambre 101"), count("2");
  row.attach(count, 2);
  row.attach(handle, 0);
  row.attach(name, 1);

  // Pairs each child's role with its text; a child that is no label, such as the box, gives an
  // empty text.
  auto roles = [](ui::TableRow& r) {
    std::vector<std::pair<AtkRole, std::string>> out;
    for (auto* child : r.get_children()) {
      auto* label = dynamic_cast<Gtk::Label*>(child);
      out.emplace_back(static_cast<AtkRole>(child->get_accessible()->get_role()), label ? label->get_text() : "");
    }
    return out;
  };
  EXPECT_EQ(static_cast<AtkRole>(header.get_accessible()->get_role()), ATK_ROLE_TABLE_ROW);
  const std::vector<std::pair<AtkRole, std::string>> titles{{ATK_ROLE_TABLE_COLUMN_HEADER, ""},
                                                            {ATK_ROLE_TABLE_COLUMN_HEADER, "Room"},
                                                            {ATK_ROLE_TABLE_COLUMN_HEADER, "Falls"}};
  EXPECT_EQ(roles(header), titles);
  const std::vector<std::pair<AtkRole, std::string>> cells{
      {ATK_ROLE_TABLE_CELL, ""}, {ATK_ROLE_LABEL, "Chambre 101"}, {ATK_ROLE_LABEL, "2"}};
  EXPECT_EQ(roles(row), cells);
  // These cells are stack objects and not managed ones, so they are taken out of their rows before
  // their destructors run.
  for (auto* w : std::vector<Gtk::Widget*>{&room, &falls}) header.remove(*w);
  for (auto* w : std::vector<Gtk::Widget*>{&count, &handle, &name}) row.remove(*w);
}

}  // namespace
