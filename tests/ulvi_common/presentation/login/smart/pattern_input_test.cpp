#include "ulvi_common/presentation/login/smart/pattern_input.h"

#include <gtest/gtest.h>
#include <gtkmm/widget.h>
#include <gtkmm/window.h>

#include <utility>
#include <vector>

#include "tests/tevra/support/ui_test.h"

namespace {

struct Point {
  double x, y;
};

// A press at the first point, motion through the rest with the button held, then a release at the last one:
// real events, dispatched through GTK as the display would.
void drag(Gtk::Widget& widget, const std::vector<Point>& points, bool release = true) {
  GdkWindow* window = widget.get_window()->gobj();
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
  auto send = [&](GdkEventType type, Point p) {
    GdkEvent* event = gdk_event_new(type);
    if (type == GDK_MOTION_NOTIFY) {
      event->motion.window = GDK_WINDOW(g_object_ref(window));
      event->motion.x = p.x;
      event->motion.y = p.y;
      event->motion.state = GDK_BUTTON1_MASK;
      event->motion.time = GDK_CURRENT_TIME;
    } else {
      event->button.window = GDK_WINDOW(g_object_ref(window));
      event->button.button = 1;
      event->button.x = p.x;
      event->button.y = p.y;
      event->button.time = GDK_CURRENT_TIME;
    }
    gdk_event_set_device(event, pointer);
    gtk_main_do_event(event);
    gdk_event_free(event);
  };
  send(GDK_BUTTON_PRESS, points.front());
  for (std::size_t i = 1; i < points.size(); ++i) send(GDK_MOTION_NOTIFY, points[i]);
  if (release) send(GDK_BUTTON_RELEASE, points.back());
}

class PatternInputView : public ::testing::Test {
 protected:
  PatternInputView() {
    input_ = ulvi::makePatternInput({.onComplete = [this](std::vector<int> p) { patterns_.push_back(p); }});
    window_.add(*input_);
    window_.show_all();
    ui::test::flush();
  }

  Gtk::Window window_;
  std::unique_ptr<Gtk::Widget> input_;
  std::vector<std::vector<int>> patterns_;
};

TEST_F(PatternInputView, ADragOverDotsHandsTheirIndicesOverInOrderOnce) {
  ASSERT_EQ(input_->get_allocated_width(), 350);
  ASSERT_EQ(input_->get_name(), "pattern_input");
  // 0 → 4 → 8, passing back over 4 and through the gaps between dots.
  drag(*input_, {{105, 105}, {140, 140}, {175, 175}, {210, 210}, {175, 175}, {245, 245}});
  EXPECT_EQ(patterns_, (std::vector<std::vector<int>>{{0, 4, 8}}));

  // Nothing is kept from one drag to the next; a drag over no dot hands on nothing.
  drag(*input_, {{10, 10}, {140, 10}, {340, 340}});
  drag(*input_, {{245, 105}, {245, 175}});
  EXPECT_EQ(patterns_, (std::vector<std::vector<int>>{{0, 4, 8}, {2, 5}}));
}

TEST_F(PatternInputView, LeavingTheSquareEndsThePatternAtTheLastDot) {
  drag(*input_, {{105, 105}, {175, 105}, {175, 400}, {245, 245}}, false);
  EXPECT_EQ(patterns_, (std::vector<std::vector<int>>{{0, 1}}));
}

TEST_F(PatternInputView, ATapKeepsItsDotForTheNextDrag) {
  drag(*input_, {{175, 175}});
  EXPECT_TRUE(patterns_.empty());
  drag(*input_, {{105, 245}, {245, 245}});
  EXPECT_EQ(patterns_, (std::vector<std::vector<int>>{{4, 6, 8}}));
}

}  // namespace
