#pragma once

// What the shell hands the shared frame pieces, which cannot see its widgets: the page frame's top bar and
// drawer, the maker's debug overlay, the organization picker's search field and the top bar's trailing
// element. The start-up registers one ShellChrome in the service locator; every frame, picker and bar reads it
// when it is built, and finds an empty one (each piece left out) before that or in a test that registers none.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace Gtk {
class Entry;
class Widget;
}  // namespace Gtk

namespace ui {

struct ShellChrome {
  // The top bar of a page titled `title`; `openDrawer` slides the frame's drawer in.
  std::function<std::unique_ptr<Gtk::Widget>(const std::string& title, std::function<void()> openDrawer)> topBar{};
  // The drawer's content; `closeDrawer` slides it out.
  std::function<std::unique_ptr<Gtk::Widget>(std::function<void()> closeDrawer)> drawer{};
  // The maker's debug overlay (seven quick taps on the bottom bar's version, the top bar's title or the login
  // screen's version).
  std::function<void()> showDebugOverlay{};
  // The organization picker's search field, a managed entry named `key`; none, or a null answer: a plain entry.
  std::function<Gtk::Entry*(std::string_view key)> searchField{};
  // The element the top bar shows before its profile button, built for `bar` at each build of the bar.
  std::function<std::unique_ptr<Gtk::Widget>(Gtk::Widget& bar)> topBarTrailingBuilder{};
};

// The chrome registered in the current service locator, else an empty one; never null.
std::shared_ptr<const ShellChrome> shellChrome();

}  // namespace ui
