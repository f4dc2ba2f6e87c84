/*
 * Builds a language row as a flat button around a label, styled through the "language-option"
 * class; an empty `onTap` leaves it without a handler.
 */
#include "tevra/presentation/my_app/language_option.h"

#include <gtkmm/button.h>
#include <gtkmm/label.h>

namespace tevra::presentation::my_app {

std::unique_ptr<Gtk::Widget> makeLanguageOption(const std::string& name, std::function<void()> onTap) {
  auto row = std::make_unique<Gtk::Button>();
  row->set_name("languageOption");
  row->set_relief(Gtk::RELIEF_NONE);
  row->get_style_context()->add_class("language-option");
  auto* text = Gtk::make_managed<Gtk::Label>(name);
  text->set_halign(Gtk::ALIGN_START);
  row->add(*text);
  // The row owns its handler: nothing outlives it.
  if (onTap) row->signal_clicked().connect(std::move(onTap));
  // Widgets start hidden: this shows the label too, so the caller only places the row.
  row->show_all();
  return row;
}

}  // namespace tevra::presentation::my_app
