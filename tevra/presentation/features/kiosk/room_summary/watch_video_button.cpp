/*
 * Builds the video button of an event row from plain options, with the width class settling both
 * the text and its size. An event box catches the click, and an overlay inside it carries the
 * outlined box and, above that, the unwatched dot.
 */
#include "tevra/presentation/features/kiosk/room_summary/watch_video_button.h"

#include <gtkmm/box.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>

#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/styles.h"

namespace tevra::kiosk::summary {

Gtk::Widget* makeWatchVideoButton(WatchVideoButtonOptions o) {
  const bool wide = ui::widthClass(o.width) >= ui::WidthClass::sizeXl;
  auto* button = ui::named<Gtk::EventBox>("watchVideoButton");
  button->set_valign(Gtk::ALIGN_CENTER);
  button->add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK);
  // Without onTap no handler is connected, and a release passes on to the parent.
  if (o.onTap)
    button->signal_button_release_event().connect([tap = o.onTap](GdkEventButton* e) {
      if (e->button == 1) tap();
      return true;
    });
  auto* overlay = Gtk::make_managed<Gtk::Overlay>();
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  box->get_style_context()->add_class("watch-video-button");
  box->pack_start(*ui::tevraSvgPicture("assets/icons/v2/camera_outlined_icon.svg", 16, 0xFF4CB3B3), Gtk::PACK_SHRINK);
  // The label is read only in the wide layout; the narrow one has room for a single short word.
  const std::string text = wide ? o.label : (o.hasVideo ? "Video" : "Details");
  auto* label = ui::named<Gtk::Label>("watchVideoLabel", text);
  label->get_style_context()->add_class("watch-video-label");
  label->set_size_request(wide ? 120 : 60, -1);
  label->set_max_width_chars(wide ? 16 : 8);
  label->set_line_wrap(true);
  // The two-line limit works only together with wrapping and ellipsizing, so the three settings
  // belong together.
  label->set_lines(2);
  label->set_ellipsize(Pango::ELLIPSIZE_END);
  label->set_justify(Gtk::JUSTIFY_CENTER);
  box->pack_start(*label, Gtk::PACK_SHRINK);
  // The badge is packed even when it is not needed, empty and at opacity 0, so buttons with 1 and
  // with 3 videos have matching layouts.
  const bool counted = o.videoCount >= 2;
  auto* badge = ui::named<Gtk::Label>("watchVideoCount", counted ? std::to_string(o.videoCount) : std::string());
  badge->get_style_context()->add_class("watch-video-count");
  badge->set_size_request(18, 18);
  if (!counted) badge->set_opacity(0);
  box->pack_start(*badge, Gtk::PACK_SHRINK);
  overlay->add(*box);
  // As an overlay child the dot lies on the corner and takes no room from the button.
  if (o.isUnwatched) {
    auto* dot = ui::named<Gtk::Box>("watchVideoUnwatchedDot");
    dot->get_style_context()->add_class("unwatched-dot");
    dot->set_size_request(10, 10);
    dot->set_halign(Gtk::ALIGN_END);
    dot->set_valign(Gtk::ALIGN_START);
    overlay->add_overlay(*dot);
  }
  button->add(*overlay);
  return button;
}

}  // namespace tevra::kiosk::summary
