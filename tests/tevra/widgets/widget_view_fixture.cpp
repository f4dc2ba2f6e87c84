#include "tests/tevra/widgets/widget_view_fixture.h"

#include <gdk/gdktestutils.h>
#include <stdlib.h>

#include <fstream>

#include "tests/support/drive.h"
#include "tests/tevra/support/ui_test.h"
#include "ulvi_common/presentation/widgets/virtual_keyboard/virtual_keyboard_service.h"
#include "ulvi_common/utils/karvo_app.h"

namespace ulvi::test {

using base::async::Millis;

namespace {
// GDK's test helpers send core X events, which GDK drops while it reads the pointer through XInput 2: these
// programs read core events. Set before the view-test main opens the display.
const bool coreEvents = [] { return g_setenv("GDK_CORE_DEVICE_EVENTS", "1", TRUE); }();
}  // namespace

WidgetViewTest::WidgetViewTest() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "tevra-widget-views-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  root = tmpl;
  std::filesystem::create_directories(root / "root");
  std::ofstream(root / "root/.karvo_serial") << "TEST-SERIAL";
  paths = std::make_unique<base::sys::MachinePaths>(root);
  scopedPaths = std::make_unique<base::sys::ScopedMachinePaths>(*paths);
  KarvoApp::resetForTesting();
  auto init = KarvoApp::initialize();
  tevra::test::drive(scheduler, init);
  VirtualKeyboardService::resetForTesting();
}

WidgetViewTest::~WidgetViewTest() {
  content.reset();
  window.reset();
  VirtualKeyboardService::resetForTesting();
  scheduler.runUntilIdle();
  ui::test::flush();
  KarvoApp::resetForTesting();
  scopedPaths.reset();
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
}

void WidgetViewTest::show(std::unique_ptr<Gtk::Widget> c) {
  content = std::move(c);
  window = std::make_unique<Gtk::Window>();
  window->set_default_size(kWidth, kHeight);
  window->add(*content);
  window->show_all();
  window->present();
  ASSERT_TRUE(waitFor([&] {
    return content->get_allocated_width() == kWidth && content->get_allocated_height() == kHeight &&
           window->get_window() && window->is_active();
  })) << "the window did not get its size and the focus";
}

void WidgetViewTest::settle() {
  for (int i = 0; i < 20; ++i) {
    const auto ran = scheduler.runUntilIdle();
    ui::test::flush();
    if (ran == 0) break;
  }
}

bool WidgetViewTest::waitFor(tevra::test::FunctionRef<bool()> done) {
  return tevra::test::pumpGlib(
      [&] {
        scheduler.runUntilIdle();
        return done();
      },
      Millis(10000));
}

std::pair<int, int> WidgetViewTest::placeOf(Gtk::Widget& widget) {
  int x = -1, y = -1;
  if (!widget.get_realized() || !widget.translate_coordinates(*window, 0, 0, x, y)) return {-1, -1};
  return {x, y};
}

std::pair<int, int> WidgetViewTest::centreOf(Gtk::Widget& widget) {
  auto [x, y] = placeOf(widget);
  return {x + widget.get_allocated_width() / 2, y + widget.get_allocated_height() / 2};
}

void WidgetViewTest::button(int x, int y, GdkEventType type) {
  // Sent to the window's X window; GDK finds the widget under the point, as for a real click.
  ASSERT_TRUE(gdk_test_simulate_button(window->get_window()->gobj(), x, y, 1, GdkModifierType(0), type));
  // The event comes back from the X server: wait for that round trip, or a loaded server hands it over after
  // the test's next step.
  gdk_display_sync(gdk_display_get_default());
}

void WidgetViewTest::motion(Gtk::Widget& pressed, int x, int y) {
  // GDK's test helpers have no motion: a motion event with the button held, through GDK's own queue, for the
  // window the press went to (as the pointer's implicit grab would deliver it).
  auto target = pressed.get_window();
  int ox = 0, oy = 0, tx = 0, ty = 0;
  window->get_window()->get_origin(ox, oy);
  target->get_origin(tx, ty);
  GdkEvent* ev = gdk_event_new(GDK_MOTION_NOTIFY);
  ev->motion.window = GDK_WINDOW(g_object_ref(target->gobj()));
  ev->motion.send_event = TRUE;
  ev->motion.time = GDK_CURRENT_TIME;
  ev->motion.x = x - (tx - ox);
  ev->motion.y = y - (ty - oy);
  ev->motion.x_root = ox + x;
  ev->motion.y_root = oy + y;
  ev->motion.state = GDK_BUTTON1_MASK;
  gdk_event_set_device(ev, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
  gdk_event_put(ev);
  gdk_event_free(ev);
}

void WidgetViewTest::scrollDown(Gtk::Widget& widget, int notches) {
  // Through GDK's own queue, to the window under the widget's centre, as the wheel's events come.
  const auto [x, y] = centreOf(widget);
  ASSERT_GE(x, 0) << "not laid out: " << widget.get_name();
  auto target = widget.get_window();
  int ox = 0, oy = 0, tx = 0, ty = 0;
  window->get_window()->get_origin(ox, oy);
  target->get_origin(tx, ty);
  for (int i = 0; i < notches; ++i) {
    GdkEvent* ev = gdk_event_new(GDK_SCROLL);
    ev->scroll.window = GDK_WINDOW(g_object_ref(target->gobj()));
    ev->scroll.send_event = TRUE;
    ev->scroll.time = GDK_CURRENT_TIME;
    ev->scroll.direction = GDK_SCROLL_DOWN;
    ev->scroll.x = x - (tx - ox);
    ev->scroll.y = y - (ty - oy);
    ev->scroll.x_root = ox + x;
    ev->scroll.y_root = oy + y;
    gdk_event_set_device(ev, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
    gdk_event_put(ev);
    gdk_event_free(ev);
    settle();
  }
}

void WidgetViewTest::click(Gtk::Widget& widget) {
  const auto [x, y] = centreOf(widget);
  ASSERT_GE(x, 0) << "not laid out: " << widget.get_name();
  button(x, y, GDK_BUTTON_PRESS);
  button(x, y, GDK_BUTTON_RELEASE);
  tevra::test::pumpGlib([] { return !g_main_context_pending(nullptr); }, Millis(2000));
  settle();
}

void WidgetViewTest::drag(Gtk::Widget& widget, int dx, int dy, int steps) {
  const auto [x, y] = centreOf(widget);
  ASSERT_GE(x, 0) << "not laid out: " << widget.get_name();
  button(x, y, GDK_BUTTON_PRESS);
  settle();
  for (int i = 1; i <= steps; ++i) {
    motion(widget, x + dx * i / steps, y + dy * i / steps);
    settle();
  }
  // Released where the pointer went (on the moved widget, as a real drag ends), not at a point beyond the window:
  // a release outside every widget can leave the press's grab behind on a loaded display.
  const auto [rx, ry] = centreOf(widget);
  button(rx >= 0 ? rx : x + dx, ry >= 0 ? ry : y + dy, GDK_BUTTON_RELEASE);
  settle();
}

}  // namespace ulvi::test
