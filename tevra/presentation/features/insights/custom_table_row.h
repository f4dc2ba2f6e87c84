#pragma once

// CustomTableRow: the table-row shell of the insights area (alert rows, notification-event rows, room
// statistics rows): its children side by side in a box with a background, rounded corners and padding.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Gtk {
class Widget;
}
namespace ui {
struct TableLayout;
}

namespace tevra::insights {

struct CustomTableRowOptions {
  // The background, a class of the stylesheet ("alert-row", "stat-row", ...).
  std::string backgroundClass = "table-row";
  int cornerRadius = 12;  // 12 or 16: the radii the stylesheet has
  int padding = 12;
  bool alignStart = true;   // main axis: start (else centre)
  bool alignCentre = true;  // cross axis: centre (else start)
  int spacing = 12;
  bool header = false;  // the table's row of column titles (rows over a layout only)
};

// A managed box named `key` holding `children` (managed, taken over) in order.
Gtk::Widget* customTableRow(std::string_view key, const std::vector<Gtk::Widget*>& children,
                            const CustomTableRowOptions& options = {});

// The same shell over a table's shared columns: `cells[i]` (managed, taken over; null leaves the column
// empty) in column i, so that header and rows built on one layout line up.
Gtk::Widget* customTableRow(std::string_view key, std::shared_ptr<const ui::TableLayout> layout,
                            const std::vector<Gtk::Widget*>& cells, const CustomTableRowOptions& options = {});

}  // namespace tevra::insights
