/*
 * Lays out the row from a small table of caption, widget name and value, making one box of two
 * labels per entry.
 */
#include "tevra/presentation/features/insights/date_time_alert_row.h"

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include "ulvi_common/presentation/ui/named.h"

namespace tevra::insights {

Gtk::Widget* dateTimeAlertRow(const std::string& date, const std::string& time, const std::string& alertType) {
  auto* row = ui::named<Gtk::Box>("dateTimeAlertRow", Gtk::ORIENTATION_HORIZONTAL, 16);
  row->get_style_context()->add_class("date-time-alert-row");
  // Pointers to the caller's strings suffice, because the labels copy their text before this
  // function returns.
  const std::pair<const char*, std::pair<const char*, const std::string*>> parts[] = {
      {"Date: ", {"dateTimeAlertDate", &date}},
      {"Time: ", {"dateTimeAlertTime", &time}},
      {"Alert Type: ", {"dateTimeAlertType", &alertType}}};
  for (const auto& [caption, value] : parts) {
    // No spacing here: the gap before the value is the caption's trailing space.
    auto* pair = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
    auto* c = Gtk::make_managed<Gtk::Label>(caption);
    c->get_style_context()->add_class("dim-label");
    pair->pack_start(*c, Gtk::PACK_SHRINK);
    pair->pack_start(*ui::named<Gtk::Label>(value.first, *value.second), Gtk::PACK_SHRINK);
    row->pack_start(*pair, Gtk::PACK_SHRINK);
  }
  return row;
}

}  // namespace tevra::insights
