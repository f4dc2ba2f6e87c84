/*
 * Three signal handlers share one heap-allocated Keeper per window. Size and state events update
 * its copy of the state and restart a timer, the timer writes the key file, and the window's
 * destruction flushes a pending write and frees the Keeper. The file is read before the handlers
 * are connected, so they compare the window's changes with what is already stored.
 */
#include "launcher/window_state.h"

#include <glib.h>
#include <gtk/gtk.h>

#include <memory>

namespace launcher {
namespace {

constexpr const char* kGroup = "window";
constexpr int kMinWidth = 200, kMinHeight = 150, kMaxSide = 20000;
constexpr guint kSettleMs = 500;

// What follows the window: the state as it is, and the pending write.
struct Keeper {
  std::string path;
  WindowState state;
  // The timer's source id, zero when none runs. It is zeroed as the timer fires, because the other
  // functions remove whatever id they find here.
  guint pending = 0;
};

gboolean writeSettled(gpointer data) {
  auto* keeper = static_cast<Keeper*>(data);
  keeper->pending = 0;
  writeWindowState(keeper->path, keeper->state);
  return G_SOURCE_REMOVE;
}

// Each change starts the 500 ms again, so dragging an edge through many sizes ends in one write.
// The timer holds a plain pointer to the Keeper and must not outlive it.
void settleLater(Keeper& keeper) {
  if (keeper.pending) g_source_remove(keeper.pending);
  keeper.pending = g_timeout_add(kSettleMs, writeSettled, &keeper);
}

gboolean onConfigure(GtkWidget* widget, GdkEventConfigure*, gpointer data) {
  auto* keeper = static_cast<Keeper*>(data);
  GdkWindow* gdk = gtk_widget_get_window(widget);
  const auto flags = gdk ? gdk_window_get_state(gdk) : GdkWindowState(0);
  // The size to come back to: a maximised or full-screen window's size is the screen's.
  if (flags & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN)) return FALSE;
  int width = 0, height = 0;
  // GTK's figure rather than the event's: it leaves out client-side decorations, as the default
  // size does, so the window does not grow from start to start.
  gtk_window_get_size(GTK_WINDOW(widget), &width, &height);
  if (width == keeper->state.width && height == keeper->state.height) return FALSE;
  keeper->state.width = width;
  keeper->state.height = height;
  settleLater(*keeper);
  return FALSE;
}

gboolean onState(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  auto* keeper = static_cast<Keeper*>(data);
  const bool maximized = (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
  if (maximized == keeper->state.maximized) return FALSE;
  keeper->state.maximized = maximized;
  settleLater(*keeper);
  return FALSE;
}

// Owns the Keeper from here on. A timer still running is removed first, since it would fire on
// freed memory, and its write is made now.
void onDestroy(GtkWidget*, gpointer data) {
  std::unique_ptr<Keeper> keeper(static_cast<Keeper*>(data));
  if (keeper->pending) {
    g_source_remove(keeper->pending);
    writeWindowState(keeper->path, keeper->state);
  }
}

}  // namespace

std::string windowStatePath(const std::string& configFolder) {
  gchar* path = g_build_filename(configFolder.c_str(), "tevra", "window-state.ini", nullptr);
  std::string out(path);
  g_free(path);
  return out;
}

std::optional<WindowState> readWindowState(const std::string& path) {
  GKeyFile* file = g_key_file_new();
  std::optional<WindowState> out;
  if (g_key_file_load_from_file(file, path.c_str(), G_KEY_FILE_NONE, nullptr)) {
    // A missing or malformed number also reads as 0, so the errors decide, one for each call
    // because GLib expects an empty one. A missing "maximized" simply reads as false.
    GError* e1 = nullptr;
    GError* e2 = nullptr;
    WindowState state;
    state.width = g_key_file_get_integer(file, kGroup, "width", &e1);
    state.height = g_key_file_get_integer(file, kGroup, "height", &e2);
    state.maximized = g_key_file_get_boolean(file, kGroup, "maximized", nullptr);
    const bool read = !e1 && !e2;
    if (e1) g_error_free(e1);
    if (e2) g_error_free(e2);
    if (read && state.width >= kMinWidth && state.height >= kMinHeight && state.width <= kMaxSide &&
        state.height <= kMaxSide)
      out = state;
  }
  g_key_file_free(file);
  return out;
}

bool writeWindowState(const std::string& path, const WindowState& state) {
  gchar* folder = g_path_get_dirname(path.c_str());
  const bool made = g_mkdir_with_parents(folder, 0700) == 0;
  g_free(folder);
  if (!made) return false;
  GKeyFile* file = g_key_file_new();
  g_key_file_set_integer(file, kGroup, "width", state.width);
  g_key_file_set_integer(file, kGroup, "height", state.height);
  g_key_file_set_boolean(file, kGroup, "maximized", state.maximized);
  const bool written = g_key_file_save_to_file(file, path.c_str(), nullptr);  // a temporary file, then renamed
  g_key_file_free(file);
  return written;
}

void keepWindowState(GtkWindow* window, const std::string& path) {
  auto* keeper = new Keeper{path, {}, 0};
  if (const auto kept = readWindowState(path)) {
    // With 1280 x 720 kept, a first configure event of that size compares equal and writes
    // nothing.
    keeper->state = *kept;
    gtk_window_set_default_size(window, kept->width, kept->height);
    if (kept->maximized) gtk_window_maximize(window);
  }
  g_signal_connect(window, "configure-event", G_CALLBACK(onConfigure), keeper);
  g_signal_connect(window, "window-state-event", G_CALLBACK(onState), keeper);
  g_signal_connect(window, "destroy", G_CALLBACK(onDestroy), keeper);
}

}  // namespace launcher
