#pragma once

#include <gtkmm/widget.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Helpers of the view tests: a display, finding widgets by key, letting GTK finish its idle work.
namespace ui::test {

// Without $DISPLAY, starts an Xvfb of its own (1280x800x24, a free display it picks) for this program.
void ensureDisplay(int argc, char** argv);

// Iterates the default main context until nothing is pending.
void flush();

// Every widget under `root` (itself included, internal children too) whose name or ui::setKey key is `key`.
std::vector<Gtk::Widget*> findAll(Gtk::Widget& root, std::string_view key);
// The names of all named widgets under `root`, for failure messages.
std::vector<std::string> keys(Gtk::Widget& root);

// The one widget named `key`, of type T; throws, listing the keys seen, on none, several or another type.
template <class T>
T& find(Gtk::Widget& root, std::string_view key) {
  auto all = findAll(root, key);
  std::string seen;
  if (all.size() == 1) {
    if (auto* t = dynamic_cast<T*>(all.front())) return *t;
    throw std::runtime_error("widget " + std::string(key) + " has another type");
  }
  for (const auto& k : keys(root)) seen += " " + k;
  throw std::runtime_error(std::to_string(all.size()) + " widgets named " + std::string(key) + "; keys:" + seen);
}

// A left press and release at (2, 2) of `widget`'s event window (its own or an input-only one), or at (2, 2)
// of its place in the window it is drawn on when it has none, dispatched through GTK as the display would;
// `widget` must be mapped. Throws when it has no window at all.
void press(Gtk::Widget& widget);
// A key press on the toplevel `window` (realized), dispatched through GTK as the display would.
void sendKey(Gtk::Widget& window, unsigned keyval, unsigned modifiers = 0);

// Writes what `window` (a realized GdkWindow of a toplevel) shows to a PNG; false when it cannot.
bool saveScreenshot(Gtk::Widget& window, const std::filesystem::path& png);

// When the environment variable `folderVariable` names a folder: lays `widget` out, draws it off screen and
// writes `name` (a PNG) there. Drawn by the test itself, so no wait for the display to paint.
void shotIfAsked(Gtk::Widget& widget, const char* folderVariable, const std::string& name);

}  // namespace ui::test
