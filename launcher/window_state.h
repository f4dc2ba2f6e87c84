#pragma once

// The desktop window's size and maximised state, kept across starts in a small key file of the user's
// configuration folder ("tevra/window-state.ini"). A kiosk's window is the screen and keeps nothing.

#include <optional>
#include <string>

typedef struct _GtkWindow GtkWindow;

namespace launcher {

struct WindowState {
  int width = 0;
  int height = 0;
  bool maximized = false;
  bool operator==(const WindowState&) const = default;
};

// The file the state is kept in: `configFolder`/tevra/window-state.ini.
std::string windowStatePath(const std::string& configFolder);
// The state the file holds; none when it is missing, unreadable or holds a size below 200 x 150 or above
// 20,000 x 20,000 (a file written by hand, or by another screen's program, is not a size to open at).
std::optional<WindowState> readWindowState(const std::string& path);
// Writes the state (atomically); false when it could not.
bool writeWindowState(const std::string& path, const WindowState& state);

// Gives `window` the state kept in `path` (its default size, and maximised when it was), then keeps the file
// in step with the window's own changes: the last size it had while neither maximised nor full screen, and
// whether it is maximised, written a moment after they settle.
void keepWindowState(GtkWindow* window, const std::string& path);

}  // namespace launcher
