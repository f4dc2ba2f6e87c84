#pragma once

#include <optional>

typedef struct _GtkWindow GtkWindow;

namespace launcher {

// A header bar is used unless the screen is an X11 screen whose window manager calls itself
// something other than "GNOME Shell" (an unreadable name counts as another one).
bool useHeaderBar(bool isX11Screen, const char* windowManagerName);
// The same decision for the screen of `window` (no screen: header bar).
bool useHeaderBar(GtkWindow* window);

struct WindowSize {
  int width = 0;
  int height = 0;
  bool operator==(const WindowSize&) const = default;
};

// The desktop window's first size when nothing else is asked.
inline constexpr WindowSize kDefaultWindowSize{1280, 720};

// A size written "WIDTHxHEIGHT" ("1920x1080", each side 100 to 16384 pixels), as TEVRA_WINDOW_SIZE gives it;
// anything else: none.
std::optional<WindowSize> parseWindowSize(const char* text);

}  // namespace launcher
