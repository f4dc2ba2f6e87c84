#include "ulvi_common/services/debug_overlay/debug_overlay_builders.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>

#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"

namespace ulvi::debug_overlay {

namespace {

const char* toneClass(Tone tone) {
  switch (tone) {
    case Tone::success:
      return "debug-tone-success";
    case Tone::error:
      return "debug-tone-error";
    case Tone::muted:
      return "debug-tone-muted";
    case Tone::warning:
      return "debug-tone-warning";
    case Tone::accent:
      return "debug-tone-accent";
    case Tone::info:
      return "debug-tone-blue";
    case Tone::plain:
      break;
  }
  return nullptr;
}

Gtk::Label* boldLabel(std::string_view text) {
  auto* label = Gtk::make_managed<Gtk::Label>(std::string(text));
  label->set_xalign(0);
  label->get_style_context()->add_class("debug-title");
  return label;
}

void fillButton(Gtk::Button& button, std::string_view label, std::string_view iconName, bool busy) {
  // A removed managed child is not deleted by its container.
  if (auto* old = button.get_child()) {
    button.remove();
    delete old;
  }
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  box->set_halign(Gtk::ALIGN_CENTER);
  if (busy) {
    auto* spinner = Gtk::make_managed<Gtk::Spinner>();
    spinner->start();
    box->pack_start(*spinner, Gtk::PACK_SHRINK);
  } else if (!iconName.empty()) {
    box->pack_start(*Gtk::make_managed<Gtk::Image>(std::string(iconName), Gtk::ICON_SIZE_BUTTON), Gtk::PACK_SHRINK);
  }
  box->pack_start(*Gtk::make_managed<Gtk::Label>(std::string(label)), Gtk::PACK_SHRINK);
  box->show_all();
  button.add(*box);
  button.get_accessible()->set_name(std::string(label));
}

}  // namespace

ui::Observer* observedPart(std::string_view key, std::function<Gtk::Widget*()> build) {
  auto* o = Gtk::make_managed<ui::Observer>([build = std::move(build)]() -> std::unique_ptr<Gtk::Widget> {
    // The observer deletes what it holds: an owned box, so the managed part goes with it exactly once.
    auto holder = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    holder->pack_start(*build(), Gtk::PACK_EXPAND_WIDGET);
    holder->show_all();
    return holder;
  });
  o->set_name(std::string(key));
  return o;
}

Gtk::Box* buildSection(std::string_view title, Gtk::Widget& rows) {
  auto* section = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  section->get_style_context()->add_class("debug-section");
  section->pack_start(*boldLabel(title), Gtk::PACK_SHRINK);
  section->pack_start(rows, Gtk::PACK_SHRINK);
  return section;
}

Gtk::Box* buildRows(const InfoRows& rows) {
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  for (const auto& row : rows) column->pack_start(*buildInfoRow(row), Gtk::PACK_SHRINK);
  return column;
}

Gtk::Widget* buildInfoRow(const InfoRow& row) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* label = Gtk::make_managed<Gtk::Label>(row.label + ":");
  label->set_xalign(0);
  label->set_size_request(200, -1);
  label->get_style_context()->add_class("debug-row-label");
  auto* value = Gtk::make_managed<Gtk::Label>(row.value);
  value->set_xalign(0);
  value->set_line_wrap(true);
  value->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  value->set_selectable(true);
  value->set_can_focus(false);
  value->get_style_context()->add_class("debug-mono");
  if (const char* cls = toneClass(row.tone)) value->get_style_context()->add_class(cls);
  box->pack_start(*label, Gtk::PACK_SHRINK);
  box->pack_start(*value, Gtk::PACK_EXPAND_WIDGET);
  return box;
}

Gtk::Box* buildInfoCard(std::string_view title, std::string_view iconName, std::string_view tint, Gtk::Widget& body) {
  auto* card = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  card->get_style_context()->add_class("debug-card");
  card->get_style_context()->add_class("debug-card-" + std::string(tint));
  auto* head = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  head->pack_start(*Gtk::make_managed<Gtk::Image>(std::string(iconName), Gtk::ICON_SIZE_LARGE_TOOLBAR),
                   Gtk::PACK_SHRINK);
  head->pack_start(*boldLabel(title), Gtk::PACK_SHRINK);
  card->pack_start(*head, Gtk::PACK_SHRINK);
  card->pack_start(body, Gtk::PACK_SHRINK);
  return card;
}

Gtk::Button* iconTextButton(std::string_view key, std::string_view label, std::string_view iconName) {
  auto* button = ui::named<Gtk::Button>(key);
  fillButton(*button, label, iconName, false);
  return button;
}

void setIconTextButton(Gtk::Button& button, std::string_view label, std::string_view iconName, bool busy) {
  fillButton(button, label, iconName, busy);
}

Gtk::Button* iconButton(std::string_view key, std::string_view iconName, std::string_view tooltip) {
  auto* button = ui::named<Gtk::Button>(key);
  button->set_image_from_icon_name(std::string(iconName), Gtk::ICON_SIZE_BUTTON);
  button->set_tooltip_text(std::string(tooltip));
  button->get_accessible()->set_name(std::string(tooltip));
  return button;
}

void setIconButtonBusy(Gtk::Button& button, std::string_view iconName, bool busy) {
  if (busy) {
    auto* spinner = Gtk::make_managed<Gtk::Spinner>();
    spinner->start();
    spinner->show();
    button.set_image(*spinner);
  } else {
    button.set_image_from_icon_name(std::string(iconName), Gtk::ICON_SIZE_BUTTON);
  }
  button.set_sensitive(!busy);
}

}  // namespace ulvi::debug_overlay
