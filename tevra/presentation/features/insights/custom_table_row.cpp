/*
 * Builds the insights rows in two forms that share one styling step. One form sits on a shared
 * column layout, where a cell's index is its column; the other is a plain horizontal box. Both
 * skip null children.
 */
#include "tevra/presentation/features/insights/custom_table_row.h"

#include <gtkmm/box.h>

#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/table_layout.h"

namespace tevra::insights {

namespace {
void dressed(Gtk::Container& row, const CustomTableRowOptions& o) {
  auto style = row.get_style_context();
  style->add_class("custom-table-row");
  style->add_class(o.backgroundClass);
  // Two radii exist in the stylesheet, so other values fall to one of them: 14 gives "radius-12",
  // 20 gives "radius-16".
  style->add_class(o.cornerRadius >= 16 ? "radius-16" : "radius-12");
  row.set_border_width(static_cast<unsigned>(o.padding));
}
}  // namespace

Gtk::Widget* customTableRow(std::string_view key, std::shared_ptr<const ui::TableLayout> layout,
                            const std::vector<Gtk::Widget*>& cells, const CustomTableRowOptions& o) {
  auto* row = ui::named<ui::TableRow>(std::string(key), std::move(layout));
  dressed(*row, o);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    // A null still uses up its index: in {a, null, c}, c lands in column 2.
    if (!cells[i]) continue;
    cells[i]->set_valign(o.alignCentre ? Gtk::ALIGN_CENTER : Gtk::ALIGN_START);
    row->attach(*cells[i], static_cast<int>(i));
  }
  if (o.header) row->setHeader();
  return row;
}

Gtk::Widget* customTableRow(std::string_view key, const std::vector<Gtk::Widget*>& children,
                            const CustomTableRowOptions& o) {
  auto* row = ui::named<Gtk::Box>(std::string(key), Gtk::ORIENTATION_HORIZONTAL, o.spacing);
  dressed(*row, o);
  // Centring also shrinks the row to its natural width.
  row->set_halign(o.alignStart ? Gtk::ALIGN_FILL : Gtk::ALIGN_CENTER);
  for (Gtk::Widget* child : children) {
    if (!child) continue;
    child->set_valign(o.alignCentre ? Gtk::ALIGN_CENTER : Gtk::ALIGN_START);
    row->pack_start(*child, Gtk::PACK_SHRINK);
  }
  return row;
}

}  // namespace tevra::insights
