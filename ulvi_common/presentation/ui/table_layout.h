#pragma once

// One table's columns, shared by its header and every row: each row places its cells from the layout alone,
// never from what the cells hold, so a cell always stands under its header, also in lists that build rows
// as they scroll into view (a size group would follow whichever rows happen to be built).
//
// A column is either fixed (`width` px) or takes a share of what the fixed columns and the spacing leave, by
// its `weight`, never less than its `minWidth`: the column that names a row (a room, a serial) gets a
// minimum so that it is the last to be cut.

#include <gtkmm/container.h>

#include <memory>
#include <utility>
#include <vector>

namespace ui {

struct TableColumn {
  double weight = 1;
  int width = 0;     // > 0: a fixed width, the weight is not used
  int minWidth = 0;  // a weighted column's least width
};

struct TableSpan {
  int x = 0;
  int width = 0;
};

struct TableLayout {
  std::vector<TableColumn> columns;
  int spacing = 8;

  // Where each column lies in a row whose cells have `width` px (its padding taken off).
  std::vector<TableSpan> place(int width) const;
  // The least width of the cells: every fixed and least width plus the spacing. Narrower, the least widths
  // shrink alike.
  int minimumWidth() const;
  // The fixed widths and the spacing alone: what a row asks for at least.
  int fixedWidth() const;
  // The width a row asks for when it can have it: weighted columns at 100 px a unit of weight (at least their
  // least width).
  int naturalWidth() const;
};

// A row of a table: a container that places each cell in its columns of the shared layout, vertically as
// the cell's own alignment says. Draws the style's background and frame (rows are shaded by class) and keeps
// its border width as padding on every side.
//
// To a screen reader it is a table row (GTK 3 gives a container no such role) whose cells come in column
// order; a cell GTK gives no role of its own (a box) is a table cell, and a header row's cells are column
// headers. A header row gives every column a cell, empty where the column has no title, so that cell i of
// any row stands under header i.
class TableRow final : public Gtk::Container {
 public:
  explicit TableRow(std::shared_ptr<const TableLayout> layout);
  ~TableRow() override;

  // `cell` in `column`, over `span` columns (its spacing included).
  void attach(Gtk::Widget& cell, int column, int span = 1);
  // The row of the column titles. Columns left without a title get an empty cell.
  void setHeader();
  const TableLayout& layout() const { return *layout_; }

 protected:
  void on_add(Gtk::Widget* child) override;
  void on_remove(Gtk::Widget* child) override;
  void forall_vfunc(gboolean includeInternals, GtkCallback callback, gpointer data) override;
  GType child_type_vfunc() const override;
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_width_for_height_vfunc(int height, int& minimum, int& natural) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  struct Cell {
    Gtk::Widget* widget;
    int column;
    int span;
  };
  // The (x, width) of a cell among `spans`.
  TableSpan spanOf(const Cell& cell, const std::vector<TableSpan>& spans) const;
  int padding() const;
  void dress(Gtk::Widget& cell) const;

  std::shared_ptr<const TableLayout> layout_;
  std::vector<Cell> cells_;
  bool header_ = false;
};

// Marks `container`, what holds a table's header row and its rows, as a table to a screen reader.
void markTable(Gtk::Widget& container);

}  // namespace ui
