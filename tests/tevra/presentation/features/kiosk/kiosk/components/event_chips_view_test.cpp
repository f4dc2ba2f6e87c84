// The new-events card and the counters: the dismiss link's tap is not the card's, and the room line.
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/window.h>

#include "tests/tevra/support/ui_test.h"
#include "tevra/presentation/features/kiosk/kiosk/components/event_chips.h"

namespace tevra::kiosk {
namespace {

// A release delivered as the display would: to the widget's window, then up through its parents.
void releaseOn(Gtk::Widget& w) {
  GdkEvent* e = gdk_event_new(GDK_BUTTON_RELEASE);
  e->button.window = GDK_WINDOW(g_object_ref(w.get_window()->gobj()));
  e->button.button = 1;
  gdk_event_set_device(e, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
  gtk_main_do_event(e);
  gdk_event_free(e);
}

TEST(NewEventsCard, DismissIsNotTheCardsTapAndTheRoomLineIsOptional) {
  int taps = 0, dismissed = 0;
  Gtk::Window window;
  auto* box = Gtk::make_managed<Gtk::Box>();
  box->pack_start(*makeNewEventsCard({.title = "t",
                                      .iconAsset = "assets/icons/v2/phone.svg",
                                      .description = "d",
                                      .actionLabel = "a",
                                      .trailing = makeEventChip("3"),
                                      .onTap = [&] { ++taps; },
                                      .roomLabel = "Room 12",
                                      .onDismiss = [&] { ++dismissed; }}),
                  Gtk::PACK_SHRINK);
  auto* bare = makeNewEventsCard({.title = "t2", .onTap = [&] { ++taps; }});
  box->pack_start(*bare, Gtk::PACK_SHRINK);
  window.add(*box);
  window.show_all();
  ui::test::flush();

  auto cards = ui::test::findAll(*box, "newEventsCard");
  ASSERT_EQ(cards.size(), 2u);
  releaseOn(ui::test::find<Gtk::EventBox>(*cards[0], "newEventsDismiss"));
  EXPECT_EQ(dismissed, 1);
  EXPECT_EQ(taps, 0);
  releaseOn(*cards[0]);
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(ui::test::find<Gtk::Label>(*cards[0], "newEventsRoom").get_text(), "Room 12");
  EXPECT_EQ(ui::test::find<Gtk::Label>(*cards[0], "eventChip").get_text(), "3");

  EXPECT_TRUE(ui::test::findAll(*bare, "newEventsDismiss").empty());
  EXPECT_TRUE(ui::test::findAll(*bare, "newEventsRoom").empty());
  // Without a room line the action still ends the bottom row.
  auto& bottom = ui::test::find<Gtk::Box>(*bare, "newEventsBottom");
  auto& action = ui::test::find<Gtk::Box>(*bare, "newEventsAction");
  EXPECT_EQ(action.get_allocation().get_x() + action.get_allocated_width(),
            bottom.get_allocation().get_x() + bottom.get_allocated_width());
}

// In the page's row (a scroll view across, one card high), a long text wraps at the card's width and the card is
// as tall as its texts: not as wide as the text on one line, nor as tall as the text a word a line.
TEST(NewEventsCard, InTheRowItsTextWrapsAtItsWidthAndItIsAsTallAsItsText) {
  Gtk::Window window;
  window.set_default_size(1200, 400);
  auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroll->set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_NEVER);
  scroll->set_propagate_natural_height(true);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  column->pack_start(*scroll, Gtk::PACK_SHRINK);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  row->pack_start(*makeNewEventsCard({.title = "Maintenance planifi\u00e9e",
                                      .iconAsset = "assets/icons/v2/camera_icon.svg",
                                      .description = "Les capteurs seront mis \u00e0 jour dimanche entre 2 h et 4 h, "
                                                     "puis red\u00e9marr\u00e9s un par un dans chaque chambre.",
                                      .actionLabel = "View",
                                      .onTap = [] {},
                                      .onDismiss = [] {}}),
                  Gtk::PACK_SHRINK);
  scroll->add(*row);
  window.add(*column);
  window.show_all();
  ui::test::flush();

  auto& card = ui::test::find<Gtk::EventBox>(*row, "newEventsCard");
  auto& description = ui::test::find<Gtk::Label>(card, "newEventsDescription");
  auto& bottom = ui::test::find<Gtk::Box>(card, "newEventsBottom");
  EXPECT_EQ(card.get_allocated_width(), kNewEventsCardWidth);
  // Wrapped on a few lines, not one line nor a word a line.
  const int line = ui::test::find<Gtk::Label>(card, "newEventsTitle").get_allocated_height();
  EXPECT_GE(description.get_allocated_height(), 2 * line - 4);
  EXPECT_LE(description.get_allocated_height(), 4 * line);
  // The bottom row follows the texts: no empty band between them.
  int x = 0, descriptionBottom = 0, bottomTop = 0;
  description.translate_coordinates(card, 0, description.get_allocated_height(), x, descriptionBottom);
  bottom.translate_coordinates(card, 0, 0, x, bottomTop);
  EXPECT_LE(bottomTop - descriptionBottom, 24);
  // The row is one card high.
  EXPECT_LE(scroll->get_allocated_height(), card.get_allocated_height() + 2);
}

TEST(NotificationChip, ShowsTheCount) {
  Gtk::Box box;
  box.pack_start(*makeNotificationChip(12), Gtk::PACK_SHRINK);
  auto& chip = ui::test::find<Gtk::Label>(box, "notificationChip");
  EXPECT_EQ(chip.get_text(), "12");
  EXPECT_TRUE(chip.get_style_context()->has_class("notification-chip"));
}

}  // namespace
}  // namespace tevra::kiosk
