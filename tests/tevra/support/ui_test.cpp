#include "tests/tevra/support/ui_test.h"

#include <gdk/gdk.h>
#include <gtkmm/container.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

namespace ui::test {
namespace {

void walk(Gtk::Widget& w, const std::function<void(Gtk::Widget&)>& visit) {
  visit(w);
  if (auto* c = dynamic_cast<Gtk::Container*>(&w)) {
    c->forall([&](Gtk::Widget& child) { walk(child, visit); });
  }
}

}  // namespace

void ensureDisplay(int argc, char** argv) {
  if (std::getenv("DISPLAY") || std::getenv("TEVRA_UNDER_XVFB")) return;
  setenv("TEVRA_UNDER_XVFB", "1", 1);
  std::vector<char*> args = {const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), const_cast<char*>("-s"),
                             const_cast<char*>("-screen 0 1280x800x24")};
  for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  execvp("xvfb-run", args.data());
  std::perror("xvfb-run");
  std::exit(1);
}

void flush() {
  while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
}

std::vector<Gtk::Widget*> findAll(Gtk::Widget& root, std::string_view key) {
  std::vector<Gtk::Widget*> out;
  walk(root, [&](Gtk::Widget& w) {
    if (w.get_name() == Glib::ustring(std::string(key))) out.push_back(&w);
  });
  return out;
}

std::vector<std::string> keys(Gtk::Widget& root) {
  std::vector<std::string> out;
  walk(root, [&](Gtk::Widget& w) {
    const std::string name = w.get_name();
    if (name.rfind("gtkmm__", 0) != 0 && name.rfind("Gtk", 0) != 0) out.push_back(name);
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

}  // namespace ui::test
