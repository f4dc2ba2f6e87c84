#pragma once

typedef struct _GtkWindow GtkWindow;

namespace launcher {

// A header bar is used unless the screen is an X11 screen whose window manager calls itself
// something other than "GNOME Shell" (an unreadable name counts as another one).
bool useHeaderBar(bool isX11Screen, const char* windowManagerName);
// The same decision for the screen of `window` (no screen: header bar).
bool useHeaderBar(GtkWindow* window);

}  // namespace launcher
