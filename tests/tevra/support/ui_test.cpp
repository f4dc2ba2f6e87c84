#include "tests/tevra/support/ui_test.h"

#include <cairomm/context.h>
#include <cairomm/surface.h>
#include <gtk/gtk.h>
#include <gtkmm/container.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>

#include "ulvi_common/presentation/ui/named.h"

namespace ui::test {
namespace {

void walk(Gtk::Widget& w, const std::function<void(Gtk::Widget&)>& visit) {
  visit(w);
  if (auto* c = dynamic_cast<Gtk::Container*>(&w)) {
    c->forall([&](Gtk::Widget& child) { walk(child, visit); });
  }
}

// The GDK window that receives `widget`'s presses, searched from `from` down.
GdkWindow* findEventWindow(GdkWindow* from, GtkWidget* widget) {
  gpointer owner = nullptr;
  gdk_window_get_user_data(from, &owner);
  if (owner == widget) return from;
  for (GList* c = gdk_window_peek_children(from); c; c = c->next)
    if (GdkWindow* found = findEventWindow(GDK_WINDOW(c->data), widget)) return found;
  return nullptr;
}

GdkSeat* defaultSeat() { return gdk_display_get_default_seat(gdk_display_get_default()); }

}  // namespace

void press(Gtk::Widget& widget) {
  GtkWidget* target = GTK_WIDGET(widget.gobj());
  GdkWindow* window = findEventWindow(gtk_widget_get_window(GTK_WIDGET(widget.get_toplevel()->gobj())), target);
  double x = 2, y = 2;
  if (!window && !gtk_widget_get_has_window(target) && gtk_widget_get_realized(target)) {
    // A widget without a window of its own: the display sends a press at its place to the window it is
    // drawn on, where its allocation is.
    window = gtk_widget_get_window(target);
    GtkAllocation at;
    gtk_widget_get_allocation(target, &at);
    x += at.x;
    y += at.y;
  }
  if (!window) throw std::runtime_error("no event window for " + std::string(widget.get_name()));
  for (GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
    GdkEvent* event = gdk_event_new(type);
    event->button.window = GDK_WINDOW(g_object_ref(window));
    event->button.button = 1;
    event->button.x = x;
    event->button.y = y;
    event->button.time = GDK_CURRENT_TIME;
    gdk_event_set_device(event, gdk_seat_get_pointer(defaultSeat()));
    gtk_main_do_event(event);
    gdk_event_free(event);
  }
}

void sendKey(Gtk::Widget& window, unsigned keyval, unsigned modifiers) {
  GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
  event->key.window = GDK_WINDOW(g_object_ref(window.get_window()->gobj()));
  event->key.keyval = keyval;
  event->key.state = modifiers;
  // Key bindings (a button's activation, a window's default) match on the key code, as the display gives it.
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()), keyval, &keys, &count) &&
      count > 0) {
    event->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
    event->key.group = static_cast<guint8>(keys[0].group);
  }
  g_free(keys);
  event->key.time = GDK_CURRENT_TIME;
  gdk_event_set_device(event, gdk_seat_get_keyboard(defaultSeat()));
  gtk_main_do_event(event);
  gdk_event_free(event);
}

void ensureDisplay(int /*argc*/, char** /*argv*/) {
  if (std::getenv("DISPLAY") || std::getenv("TEVRA_UNDER_XVFB")) return;
  setenv("TEVRA_UNDER_XVFB", "1", 1);
  // Xvfb picks a free display itself and writes its number (-displayfd): several test programs starting at
  // once never race for one, as `xvfb-run -a` does (two pick the same number, one connects to the other's
  // server and is refused).
  int fds[2];
  if (pipe(fds) != 0) {
    std::perror("pipe");
    std::exit(1);
  }
  const pid_t server = fork();
  if (server < 0) {
    std::perror("fork");
    std::exit(1);
  }
  if (server == 0) {
    close(fds[0]);
    // The server goes with this test program, however it ends.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    const std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24", "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    std::perror("Xvfb");
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  char c = 0;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty()) {
    std::fprintf(stderr, "Xvfb gave no display\n");
    std::exit(1);
  }
  setenv("DISPLAY", (":" + number).c_str(), 1);
  static const pid_t started = server;
  std::atexit([] {
    kill(started, SIGTERM);
    waitpid(started, nullptr, 0);
  });
}

void flush() {
  while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
}

std::vector<Gtk::Widget*> findAll(Gtk::Widget& root, std::string_view key) {
  std::vector<Gtk::Widget*> out;
  walk(root, [&](Gtk::Widget& w) {
    if (w.get_name() == Glib::ustring(std::string(key)) || ui::keyOf(w) == key) out.push_back(&w);
  });
  return out;
}

std::vector<std::string> keys(Gtk::Widget& root) {
  std::vector<std::string> out;
  walk(root, [&](Gtk::Widget& w) {
    const std::string name = w.get_name();
    if (name.rfind("gtkmm__", 0) != 0 && name.rfind("Gtk", 0) != 0) out.push_back(name);
    if (auto key = ui::keyOf(w); !key.empty() && key != name) out.push_back(key);
  });
  return out;
}

bool saveScreenshot(Gtk::Widget& window, const std::filesystem::path& png) {
  GdkWindow* gdk = gtk_widget_get_window(window.gobj());
  if (!gdk) return false;
  std::filesystem::create_directories(png.parent_path());
  GdkPixbuf* shot = gdk_pixbuf_get_from_window(gdk, 0, 0, gdk_window_get_width(gdk), gdk_window_get_height(gdk));
  if (!shot) return false;
  const bool ok = gdk_pixbuf_save(shot, png.c_str(), "png", nullptr, nullptr);
  g_object_unref(shot);
  return ok;
}

void shotIfAsked(Gtk::Widget& widget, const char* folderVariable, const std::string& name) {
  const char* dir = std::getenv(folderVariable);
  if (!dir) return;
  flush();
  // A child that just came (a snack bar, a dialog) is laid out too.
  if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) gtk_container_check_resize(container->gobj());
  const int w = widget.get_allocated_width(), h = widget.get_allocated_height();
  if (w <= 1 || h <= 1) return;
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, w, h);
  auto cr = Cairo::Context::create(surface);
  cr->set_source_rgb(0.96, 0.96, 0.95);
  cr->paint();
  gtk_widget_draw(widget.gobj(), cr->cobj());
  std::filesystem::create_directories(dir);
  surface->write_to_png((std::filesystem::path(dir) / name).string());
}

}  // namespace ui::test
