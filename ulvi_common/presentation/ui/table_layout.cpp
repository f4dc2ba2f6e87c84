#include "ulvi_common/presentation/ui/table_layout.h"

#include <gtkmm/label.h>
#include <gtkmm/stylecontext.h>

#include <algorithm>
#include <cmath>

#include "ulvi_common/presentation/ui/let_go_later.h"

namespace ui {

namespace {
constexpr int kNaturalPerWeight = 100;
}

std::vector<TableSpan> TableLayout::place(int width) const {
  const std::size_t n = columns.size();
  std::vector<double> widths(n, 0);
  std::vector<bool> settled(n, false);
  double left = width - spacing * static_cast<double>(n > 0 ? n - 1 : 0);
  for (std::size_t i = 0; i < n; ++i)
    if (columns[i].width > 0) {
      widths[i] = columns[i].width;
      settled[i] = true;
      left -= columns[i].width;
    }
  // Narrower than every least width together: the least widths shrink alike, so that the row never spills.
  double mins = 0;
  for (const auto& c : columns)
    if (c.width <= 0) mins += c.minWidth;
  const double shrink = mins > 0 && left < mins ? std::max(left, 0.0) / mins : 1.0;
  auto least = [&](std::size_t i) { return columns[i].minWidth * shrink; };
  // Shares by weight; a column whose share falls below its least width takes that width and the others
  // share the rest again, until every share holds.
  for (bool again = true; again;) {
    again = false;
    double weights = 0;
    for (std::size_t i = 0; i < n; ++i)
      if (!settled[i]) weights += std::max(columns[i].weight, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
      if (settled[i]) continue;
      const double share = weights > 0 ? std::max(left, 0.0) * std::max(columns[i].weight, 0.0) / weights : 0;
      if (share < least(i)) {
        widths[i] = least(i);
        settled[i] = true;
        left -= least(i);
        again = true;
        break;
      }
      widths[i] = share;
    }
  }
  // Whole pixels from the running sums: no gaps or overlaps from rounding, the same in every row.
  std::vector<TableSpan> spans(n);
  double at = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const int x = static_cast<int>(std::lround(at));
    const int end = static_cast<int>(std::lround(at + widths[i]));
    spans[i] = {x, std::max(end - x, 0)};
    at += widths[i] + spacing;
  }
  return spans;
}

int TableLayout::minimumWidth() const {
  int sum = spacing * static_cast<int>(columns.empty() ? 0 : columns.size() - 1);
  for (const auto& c : columns) sum += c.width > 0 ? c.width : c.minWidth;
  return sum;
}

int TableLayout::fixedWidth() const {
  int sum = spacing * static_cast<int>(columns.empty() ? 0 : columns.size() - 1);
  for (const auto& c : columns) sum += std::max(c.width, 0);
  return sum;
}

int TableLayout::naturalWidth() const {
  int sum = spacing * static_cast<int>(columns.empty() ? 0 : columns.size() - 1);
  for (const auto& c : columns)
    sum += c.width > 0 ? c.width : std::max(c.minWidth, static_cast<int>(std::lround(c.weight * kNaturalPerWeight)));
  return sum;
}

TableRow::TableRow(std::shared_ptr<const TableLayout> layout) : layout_(std::move(layout)) {
  set_has_window(false);
  set_redraw_on_allocate(false);
  get_accessible()->set_role(Atk::ROLE_TABLE_ROW);
  onStop(*this, {});  // a layout only: it follows nothing, so a list's row made of it may be let go later
}

TableRow::~TableRow() {
  // The children go with the row: unparented here, while the row still knows them.
  const auto cells = std::move(cells_);
  for (const auto& c : cells) c.widget->unparent();
}

void TableRow::attach(Gtk::Widget& cell, int column, int span) {
  // In column order: the order a screen reader reads them in, whatever the order they were attached in.
  const auto at =
      std::upper_bound(cells_.begin(), cells_.end(), column, [](int c, const Cell& cell) { return c < cell.column; });
  cells_.insert(at, {&cell, column, std::max(span, 1)});
  cell.set_parent(*this);
  dress(cell);
}

void TableRow::setHeader() {
  header_ = true;
  std::vector<bool> titled(layout_->columns.size(), false);
  for (const auto& c : cells_)
    for (int i = c.column; i < c.column + c.span && i < static_cast<int>(titled.size()); ++i)
      if (i >= 0) titled[i] = true;
  for (std::size_t i = 0; i < titled.size(); ++i)
    if (!titled[i]) {
      auto* blank = Gtk::make_managed<Gtk::Label>();
      blank->show();
      attach(*blank, static_cast<int>(i));
    }
  for (const auto& c : cells_) dress(*c.widget);
}

void TableRow::dress(Gtk::Widget& cell) const {
  auto accessible = cell.get_accessible();
  if (!accessible) return;
  if (header_) {
    accessible->set_role(Atk::ROLE_TABLE_COLUMN_HEADER);
    return;
  }
  const auto role = accessible->get_role();
  if (role == Atk::ROLE_PANEL || role == Atk::ROLE_FILLER || role == Atk::ROLE_UNKNOWN)
    accessible->set_role(Atk::ROLE_TABLE_CELL);
}

void markTable(Gtk::Widget& container) { container.get_accessible()->set_role(Atk::ROLE_TABLE); }

void TableRow::on_add(Gtk::Widget* child) {
  if (child) attach(*child, static_cast<int>(cells_.size()));
}

void TableRow::on_remove(Gtk::Widget* child) {
  const auto it = std::find_if(cells_.begin(), cells_.end(), [child](const Cell& c) { return c.widget == child; });
  if (it == cells_.end()) return;
  const bool visible = child->get_visible();
  cells_.erase(it);
  child->unparent();
  if (visible) queue_resize();
}

void TableRow::forall_vfunc(gboolean, GtkCallback callback, gpointer data) {
  // The callback may remove the child it is given.
  const auto cells = cells_;
  for (const auto& c : cells) callback(c.widget->gobj(), data);
}

GType TableRow::child_type_vfunc() const { return Gtk::Widget::get_base_type(); }

Gtk::SizeRequestMode TableRow::get_request_mode_vfunc() const { return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH; }

int TableRow::padding() const { return static_cast<int>(get_border_width()); }

void TableRow::get_preferred_width_vfunc(int& minimum, int& natural) const {
  // A row may be narrower than its least widths (they then shrink alike): it never widens a panel by itself.
  // A table that must keep them asks for them with a size request.
  minimum = layout_->fixedWidth() + 2 * padding();
  natural = std::max(layout_->minimumWidth(), layout_->naturalWidth()) + 2 * padding();
}

TableSpan TableRow::spanOf(const Cell& cell, const std::vector<TableSpan>& spans) const {
  const int first = std::clamp(cell.column, 0, static_cast<int>(spans.size()) - 1);
  const int last = std::clamp(cell.column + cell.span - 1, first, static_cast<int>(spans.size()) - 1);
  return {spans[first].x, spans[last].x + spans[last].width - spans[first].x};
}

void TableRow::get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const {
  minimum = natural = 0;
  if (!layout_->columns.empty()) {
    const auto spans = layout_->place(width - 2 * padding());
    for (const auto& c : cells_) {
      if (!c.widget->get_visible()) continue;
      int min = 0, nat = 0;
      c.widget->get_preferred_height_for_width(std::max(spanOf(c, spans).width, 1), min, nat);
      minimum = std::max(minimum, min);
      natural = std::max(natural, nat);
    }
  }
  minimum += 2 * padding();
  natural += 2 * padding();
}

void TableRow::get_preferred_height_vfunc(int& minimum, int& natural) const {
  int unused = 0, width = 0;
  get_preferred_width_vfunc(unused, width);
  get_preferred_height_for_width_vfunc(width, minimum, natural);
}

void TableRow::get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const {
  get_preferred_width_vfunc(minimum, natural);
}

void TableRow::on_size_allocate(Gtk::Allocation& allocation) {
  set_allocation(allocation);
  if (layout_->columns.empty()) return;
  const int pad = padding();
  const auto spans = layout_->place(allocation.get_width() - 2 * pad);
  const int height = std::max(allocation.get_height() - 2 * pad, 1);
  for (const auto& c : cells_) {
    if (!c.widget->get_visible()) continue;
    const auto span = spanOf(c, spans);
    // size_allocate places the cell inside its rectangle by the cell's own alignments and margins.
    Gtk::Allocation a(allocation.get_x() + pad + span.x, allocation.get_y() + pad, std::max(span.width, 1), height);
    c.widget->size_allocate(a);
  }
}

bool TableRow::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  auto style = get_style_context();
  const int w = get_allocated_width();
  const int h = get_allocated_height();
  style->render_background(cr, 0, 0, w, h);
  style->render_frame(cr, 0, 0, w, h);
  return Gtk::Container::on_draw(cr);
}

}  // namespace ui
