/*
 * Stacks a title, an optional subtitle and the caller's content in a vertical box, and leaves the
 * look to style classes.
 */
#include "tevra/presentation/features/admin/user/section_card.h"

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include "ulvi_common/presentation/ui/named.h"

namespace tevra::admin::user {

Gtk::Widget* sectionCard(std::string_view key, const std::string& title, const std::optional<std::string>& subtitle,
                         Gtk::Widget& child) {
  auto* card = ui::named<Gtk::Box>(key, Gtk::ORIENTATION_VERTICAL, 8);
  card->get_style_context()->add_class("section-card");
  card->set_hexpand(true);
  auto* heading = Gtk::make_managed<Gtk::Label>(title);
  // Labels centre their text by default, which would show once the card expands; 0 moves it to the
  // left edge.
  heading->set_xalign(0);
  heading->set_line_wrap(true);
  heading->get_style_context()->add_class("section-card-title");
  card->pack_start(*heading, Gtk::PACK_SHRINK);
  // Only an absent subtitle is left out; an empty string still adds a label and its spacing.
  if (subtitle) {
    auto* below = Gtk::make_managed<Gtk::Label>(*subtitle);
    below->set_xalign(0);
    below->set_line_wrap(true);
    below->get_style_context()->add_class("section-card-subtitle");
    below->get_style_context()->add_class("dim-label");
    card->pack_start(*below, Gtk::PACK_SHRINK);
  }
  card->pack_start(child, Gtk::PACK_SHRINK);
  return card;
}

}  // namespace tevra::admin::user
