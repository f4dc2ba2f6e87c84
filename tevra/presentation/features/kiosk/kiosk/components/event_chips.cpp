#include "tevra/presentation/features/kiosk/kiosk/components/event_chips.h"

#include <atkmm/object.h>
#include <glibmm/main.h>
#include <glibmm/markup.h>
#include <gtkmm/box.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/utils/label_text.h"

namespace tevra::kiosk {

namespace {

void addClass(Gtk::Widget& w, const char* cls) { w.get_style_context()->add_class(cls); }

// A press that stops here (the dismiss link's tap is not the card's).
template <class F>
void onPress(Gtk::EventBox& box, F f) {
  box.add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK);
  box.signal_button_release_event().connect([f = std::move(f)](GdkEventButton* e) {
    if (e->button == 1) f();
    return true;
  });
}

// For a screen reader a tap target is a push button with a name.
void asButton(Gtk::Widget& w, const Glib::ustring& name, const Glib::ustring& description = {}) {
  auto accessible = w.get_accessible();
  accessible->set_role(Atk::ROLE_PUSH_BUTTON);
  accessible->set_name(name);
  if (!description.empty()) accessible->set_description(description);
}

// A card of the row's width and of its texts' height at that width. A scrolled row asks its cards for a height
// with no width: a wrapping label answers with its height at its narrowest (a word a line), which made the card
// tall and mostly empty; the card answers for its own width instead.
class NewEventsCardBox final : public Gtk::EventBox {
 protected:
  void get_preferred_width_vfunc(int& minimum, int& natural) const override { minimum = natural = kNewEventsCardWidth; }
  // A box lays its children out by their width for its height: the same width.
  void get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const override {
    minimum = natural = kNewEventsCardWidth;
  }
  void get_preferred_height_vfunc(int& minimum, int& natural) const override {
    get_preferred_height_for_width_vfunc(kNewEventsCardWidth, minimum, natural);
  }
};

}  // namespace

Gtk::Widget* makeEventChip(const std::string& label) {
  auto* chip = ui::named<Gtk::Label>("eventChip", ulvi::labelText(label));
  chip->set_ellipsize(Pango::ELLIPSIZE_END);
  addClass(*chip, "event-chip");
  chip->set_halign(Gtk::ALIGN_START);
  return chip;
}

Gtk::Widget* makeNotificationChip(std::int64_t count) {
  auto* chip = ui::named<Gtk::Label>("notificationChip", std::to_string(count));
  addClass(*chip, "notification-chip");
  chip->set_size_request(24, 24);
  return chip;
}

Gtk::Widget* makeNewEventsCard(NewEventsCardOptions o) {
  auto* card = ui::named<NewEventsCardBox>("newEventsCard");
  addClass(*card, "new-events-card");
  if (o.onTap) onPress(*card, o.onTap);
  asButton(*card, o.title, o.description);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
  addClass(*row, "new-events-body");
  row->property_margin() = 12;  // an event box draws no padding of its own
  auto* iconBox = Gtk::make_managed<Gtk::Box>();
  addClass(*iconBox, "new-events-icon");
  iconBox->set_valign(Gtk::ALIGN_START);
  auto* icon = ui::named<Gtk::Image>("newEventsIcon");
  icon->set(ui::CachedSvgIcons::instance().pixbuf(o.iconAsset, 24, o.accentColor));
  iconBox->pack_start(*icon, Gtk::PACK_SHRINK);
  row->pack_start(*iconBox, Gtk::PACK_SHRINK);

  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  if (o.trailing) column->pack_start(*o.trailing, Gtk::PACK_SHRINK);
  auto* title = ui::named<Gtk::Label>("newEventsTitle", o.title);
  addClass(*title, "title-small");
  title->set_xalign(0);
  title->set_line_wrap(true);
  title->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  // At most a few lines each, ellipsized: the card keeps its size whatever the texts, and a wrapping label
  // that ellipsizes is never laid out at its narrowest (a character a line) to learn its least width.
  title->set_lines(kNewEventsTitleLines);
  title->set_ellipsize(Pango::ELLIPSIZE_END);
  column->pack_start(*title, Gtk::PACK_SHRINK);
  auto* description = ui::named<Gtk::Label>("newEventsDescription", o.description);
  addClass(*description, "body-small");
  description->set_xalign(0);
  description->set_line_wrap(true);
  description->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  description->set_lines(kNewEventsDescriptionLines);
  description->set_ellipsize(Pango::ELLIPSIZE_END);
  column->pack_start(*description, Gtk::PACK_SHRINK);

  auto* bottom = ui::named<Gtk::Box>("newEventsBottom", Gtk::ORIENTATION_HORIZONTAL, 6);
  if (o.roomLabel) {
    auto* room = ui::named<Gtk::Label>("newEventsRoom", *o.roomLabel);
    addClass(*room, "new-events-room");
    room->set_ellipsize(Pango::ELLIPSIZE_END);
    room->set_xalign(0);
    bottom->pack_start(*room, Gtk::PACK_EXPAND_WIDGET);
  } else {
    bottom->pack_start(*Gtk::make_managed<Gtk::Box>(), Gtk::PACK_EXPAND_WIDGET);
  }
  auto* action = ui::named<Gtk::Box>("newEventsAction", Gtk::ORIENTATION_HORIZONTAL, 4);
  auto* actionLabel = Gtk::make_managed<Gtk::Label>(o.actionLabel);
  addClass(*actionLabel, "title-small");
  action->pack_start(*actionLabel, Gtk::PACK_SHRINK);
  auto* chevron = Gtk::make_managed<Gtk::Image>(
      ui::CachedSvgIcons::instance().pixbuf(ui::iconAsset("chevron_right"), 16, 0xFFFFFFFF));
  addClass(*chevron, "new-events-chevron");
  action->pack_start(*chevron, Gtk::PACK_SHRINK);
  bottom->pack_start(*action, Gtk::PACK_SHRINK);
  if (o.onDismiss) {
    auto* dismiss = ui::named<Gtk::EventBox>("newEventsDismiss");
    auto* text = Gtk::make_managed<Gtk::Label>();
    text->set_markup("<u>" + Glib::Markup::escape_text(ui::tr("common.dismiss")) + "</u>");
    addClass(*text, "new-events-dismiss");
    dismiss->add(*text);
    onPress(*dismiss, o.onDismiss);
    asButton(*dismiss, ui::tr("common.dismiss"));
    bottom->pack_start(*dismiss, Gtk::PACK_SHRINK);
  }
  column->pack_end(*bottom, Gtk::PACK_SHRINK);
  row->pack_start(*column, Gtk::PACK_EXPAND_WIDGET);
  card->add(*row);
  return card;
}

}  // namespace tevra::kiosk
