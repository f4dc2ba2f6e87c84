#pragma once

// The frame of the main pages: the top bar above, the navigation drawer at the side, the page's content in
// the middle and the bottom bar below. The top bar and the drawer are the shell's (ShellChrome, registered at
// start-up); without them the frame shows the content and the bottom bar alone.
#include <memory>
#include <string>

namespace Gtk {
class Widget;
}

namespace ui {

// The margin around the page's content: the strip of it above the bottom bar holds nothing of the page.
inline constexpr int kScaffoldContentMargin = 16;

struct ScaffoldOptions {
  std::string title;
  // A style class giving the page its colour; white without one.
  std::string backgroundClass;
};

// KarvoScaffold around `body` (taken over). Back requests (the Back key, Alt+Left, the mouse's back button)
// are refused: a framed page is never left by one. Named "karvoScaffold"; the drawer's revealer is
// "karvoScaffoldDrawer".
std::unique_ptr<Gtk::Widget> makeKarvoScaffold(std::unique_ptr<Gtk::Widget> body, ScaffoldOptions options);

// BottomBar: the copyright line with the current year and the application version of the loaded package
// information (empty while none is loaded). Its version line is "bottomBarVersion", in "bottomBarVersionTapArea".
std::unique_ptr<Gtk::Widget> makeBottomBar();

}  // namespace ui
