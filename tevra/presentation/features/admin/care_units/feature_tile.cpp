/*
 * Builds one row as a horizontal box, with the wrapped texts taking the free width and a switch
 * packed at the end. The shorter overload forwards to the longer one, which wraps the caller's
 * callback so that a press first informs the owner and then updates the switch.
 */
#include "tevra/presentation/features/admin/care_units/feature_tile.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <memory>
#include <utility>

#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/ui_kit.h"

namespace tevra::admin::care_units {

Gtk::Widget* featureTile(std::string_view key, const std::string& title, const std::optional<std::string>& hint,
                         bool value, std::function<void(bool)> onChanged) {
  return featureTile(key, title, hint, value, std::move(onChanged), nullptr);
}

Gtk::Widget* featureTile(std::string_view key, const std::string& title, const std::optional<std::string>& hint,
                         bool value, std::function<void(bool)> onChanged, ui::CustomSwitcher** out) {
  const std::string k(key);
  auto* tile = ui::named<Gtk::Box>(k, Gtk::ORIENTATION_HORIZONTAL, 12);
  tile->get_style_context()->add_class("feature-tile");
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  auto* heading = Gtk::make_managed<Gtk::Label>(title);
  heading->set_xalign(0);
  heading->set_line_wrap(true);
  texts->pack_start(*heading, Gtk::PACK_SHRINK);
  if (hint) {
    auto* small = Gtk::make_managed<Gtk::Label>(*hint);
    small->set_xalign(0);
    small->set_line_wrap(true);
    small->get_style_context()->add_class("feature-tile-hint");
    small->get_style_context()->add_class("dim-label");
    texts->pack_start(*small, Gtk::PACK_SHRINK);
  }
  tile->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  // The switch holds no value: with a callback it shows the new one at once (the owner's next build agrees),
  // without one a press changes nothing.
  auto cell = std::make_shared<ui::CustomSwitcher*>(nullptr);
  // The callback has to reach the switch that this very call creates, so it captures a shared cell
  // that is filled right after the call returns. While the cell is still null, the display update
  // is skipped.
  auto* switcher = ui::customSwitcher(k + "Switch", value, [cell, onChanged = std::move(onChanged)](bool next) {
    if (!onChanged) return;
    onChanged(next);
    if (*cell) ui::setSwitcherValue(**cell, next);
  });
  *cell = switcher;
  // Null when the caller came through the shorter overload or does not want the switch.
  if (out) *out = switcher;
  auto& widget = ui::asWidget(*switcher);
  widget.set_valign(Gtk::ALIGN_CENTER);
  // The visible title is a separate label, so the switch is given the same text as its own name
  // for assistive technology.
  widget.get_accessible()->set_name(title);
  tile->pack_end(widget, Gtk::PACK_SHRINK);
  return tile;
}

}  // namespace tevra::admin::care_units
