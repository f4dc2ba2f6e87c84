#include "launcher/my_application.h"

#include <glib-unix.h>
#include <glib/gstdio.h>

#include <csignal>
#include <cstdarg>
#include <cstring>
#include <optional>
#include <string>

#include "base/sys/machine_paths.h"
#include "engine/project.h"
#include "engine/view.h"
#include "launcher/command_line.h"
#include "launcher/generated_plugin_registrant.h"
#include "launcher/load_time_tables.h"
#include "launcher/startup_log.h"
#include "launcher/window_state.h"
#include "launcher/window_style.h"
#include "plugins/gtk_integration_plugin.h"

namespace {

constexpr const char* kApplicationId = "com.karvo.tevra";
constexpr const char* kTitle = "Tevra";
constexpr guint kDelayedFullscreenMs = 1000;

double wallSeconds() { return static_cast<double>(g_get_real_time()) / 1000000.0; }

// A start-up timing line, printed with the PERF category on (its default).
G_GNUC_PRINTF(1, 2) void timing(const char* format, ...) {
  if (!launcher::timingLinesEnabled()) return;
  va_list args;
  va_start(args, format);
  gchar* text = g_strdup_vprintf(format, args);
  va_end(args);
  g_print("%s", text);
  g_free(text);
}

// The first argument that is a link of ours; the browser passes it as the desktop entry's %u.
const char* launchLinkArgument(const char* const* arguments) {
  for (; arguments && *arguments; ++arguments) {
    if (g_str_has_prefix(*arguments, "tevra:")) return *arguments;
  }
  return nullptr;
}

bool fileExists(const std::string& path) { return g_file_test(path.c_str(), G_FILE_TEST_EXISTS); }

// Prints to standard output and writes the same line to the log.
void report(launcher::StartupLog& log, const std::string& text) {
  g_print("%s\n", text.c_str());
  log.line(text);
}

// The kiosk marker in /root decides first; the home directory is looked at only without it.
bool detectKioskMode(const base::sys::MachinePaths& paths, launcher::StartupLog& log) {
  if (fileExists(paths.resolve("/root/.karvo_serial").string())) {
    report(log, "Kiosk mode detected: /root/.karvo_serial exists");
    return true;
  }
  const std::string home = paths.home().string();
  if (home.empty()) {
    report(log, "Warning: Could not determine home directory");
    return false;
  }
  const std::string serial = paths.inHome(".karvo_serial").string();
  log.line("Checking user home: " + home);
  log.line("Serial file path: " + serial);
  if (fileExists(serial)) {
    report(log, "Kiosk mode detected: " + serial + " exists");
    return true;
  }
  report(log, "Kiosk mode not detected: " + serial + " does not exist");
  return false;
}

struct DelayedFullscreen {
  GtkWindow* window;  // a reference of its own
  std::string logPath;
};

gboolean runDelayedFullscreen(gpointer data) {
  auto* step = static_cast<DelayedFullscreen*>(data);
  launcher::StartupLog log(step->logPath, launcher::StartupLog::Mode::kAppend);
  log.stamped("Executing delayed fullscreen...");
  gtk_window_fullscreen(step->window);
  log.stamped("Delayed fullscreen completed");
  return G_SOURCE_REMOVE;
}

void freeDelayedFullscreen(gpointer data) {
  auto* step = static_cast<DelayedFullscreen*>(data);
  g_object_unref(step->window);
  delete step;
}

}  // namespace

struct _MyApplication {
  GtkApplication parent_instance;
  char** entrypoint_arguments;
  guint signal_sources[2];  // SIGTERM, SIGINT
};

G_DEFINE_TYPE(MyApplication, my_application, GTK_TYPE_APPLICATION)

static void my_application_activate(GApplication* application) {
  MyApplication* self = MY_APPLICATION(application);
  const double ta = wallSeconds();
  timing("[ACTIVATE %.3f] my_application_activate() started\n", 0.0);

  double t = wallSeconds();
  GtkWindow* window = GTK_WINDOW(gtk_application_window_new(GTK_APPLICATION(application)));
  timing("[ACTIVATE %.3f] gtk_application_window_new() completed (+%.3fs)\n", wallSeconds() - ta, wallSeconds() - t);

  const auto& paths = base::sys::MachinePaths::current();
  const std::string logPath = paths.resolve("/tmp/tevra_debug.log").string();
  launcher::StartupLog log(logPath, launcher::StartupLog::Mode::kTruncate);
  log.line("=== Tevra Debug Log ===");
  log.stamped("Application started");
  log.line("Checking for kiosk mode...");

  const bool kiosk = detectKioskMode(paths, log);

  if (kiosk) {
    // A kiosk never gets a header bar, whatever the window manager.
    gtk_window_set_title(window, kTitle);
    // The monitor's size first: without a window manager (a bare X server) the full-screen request is never
    // granted, and the window would stay at its first size.
    if (GdkDisplay* display = gdk_display_get_default()) {
      if (GdkMonitor* monitor = gdk_display_get_primary_monitor(display) ?: gdk_display_get_monitor(display, 0)) {
        GdkRectangle area;
        gdk_monitor_get_geometry(monitor, &area);
        gtk_window_set_default_size(window, area.width, area.height);
      }
    }
    log.line("Setting fullscreen mode...");
    gtk_window_fullscreen(window);
    log.line("Fullscreen call completed");
    gtk_widget_show(GTK_WIDGET(window));
    log.line("Window shown");
  } else {
    // The window manager's icon for the window (_NET_WM_ICON), from the installed theme; a kiosk's full-screen
    // window is in no task list, and its drawing would keep the icon's pixels for nothing.
    gtk_window_set_default_icon_name(kApplicationId);
    if (launcher::useHeaderBar(window)) {
      GtkHeaderBar* header = GTK_HEADER_BAR(gtk_header_bar_new());
      gtk_widget_show(GTK_WIDGET(header));
      gtk_header_bar_set_title(header, kTitle);
      gtk_header_bar_set_show_close_button(header, TRUE);
      gtk_window_set_titlebar(window, GTK_WIDGET(header));
    } else {
      gtk_window_set_title(window, kTitle);
    }
    // A size of the environment's first: on a display without a window manager (the real-input suite's) the
    // window keeps the size it opens at. Without one, the size and maximised state of the last start.
    launcher::WindowSize size = launcher::kDefaultWindowSize;
    bool asked = false;
    if (const char* value = g_getenv("TEVRA_WINDOW_SIZE")) {
      if (const auto parsed = launcher::parseWindowSize(value)) {
        size = *parsed;
        asked = true;
      } else {
        report(log, std::string("Ignoring TEVRA_WINDOW_SIZE=") + value + " (expected WIDTHxHEIGHT)");
      }
    }
    log.line("Setting windowed mode (" + std::to_string(size.width) + "x" + std::to_string(size.height) + ")");
    gtk_window_set_default_size(window, size.width, size.height);
    if (!asked) launcher::keepWindowState(window, launcher::windowStatePath(g_get_user_config_dir()));
    gtk_widget_show(GTK_WIDGET(window));
    log.line("Window shown");
  }

  engine::Project project;
  project.setEntrypointArguments(self->entrypoint_arguments);

  t = wallSeconds();
  engine::View* view = engine::View::create(project);
  timing("[ACTIVATE %.3f] engine::View::create() completed (+%.3fs)\n", wallSeconds() - ta, wallSeconds() - t);
  // The view has loaded the application library and bound it to what it links: their tables are read by now.
  const std::size_t dropped = launcher::dropLoadTimeTables();
  timing("[ACTIVATE %.3f] load-time tables dropped from memory (%zu KB)\n", wallSeconds() - ta, dropped / 1024);
  gtk_widget_show(view->widget());
  gtk_container_add(GTK_CONTAINER(window), view->widget());
  log.line("Engine view added to window");
  if (view->loadError()) log.line("Error: " + *view->loadError());

  t = wallSeconds();
  register_plugins(view);
  timing("[ACTIVATE %.3f] register_plugins() completed (+%.3fs)\n", wallSeconds() - ta, wallSeconds() - t);
  log.line("Plugins registered");

  // The view's keyboard focus goes to the first control inside it that takes it, once there is one.
  if (!gtk_widget_child_focus(view->widget(), GTK_DIR_TAB_FORWARD)) gtk_widget_grab_focus(view->widget());

  if (kiosk) {
    log.line("Scheduling delayed fullscreen...");
    auto* step = new DelayedFullscreen{GTK_WINDOW(g_object_ref(window)), logPath};
    g_timeout_add_full(G_PRIORITY_DEFAULT, kDelayedFullscreenMs, runDelayedFullscreen, step, freeDelayedFullscreen);
  }

  if (log.isOpen()) {
    log.stamped("Focus grabbed, debug log complete");
    log.close();
  }
}

static gboolean my_application_local_command_line(GApplication* application, gchar*** arguments, int* exit_status) {
  MyApplication* self = MY_APPLICATION(application);
  // Options first: --help and --version answer here, before GTK opens a display.
  const launcher::CommandLine command = launcher::parseCommandLine(*arguments);
  if (const auto status = launcher::answerWithoutRunning(command)) {
    *exit_status = *status;
    return TRUE;
  }
  g_strfreev(self->entrypoint_arguments);
  // The program name and the options stay behind.
  self->entrypoint_arguments = g_new0(char*, command.arguments.size() + 1);
  for (std::size_t i = 0; i < command.arguments.size(); ++i) {
    self->entrypoint_arguments[i] = g_strdup(command.arguments[i].c_str());
  }

  // A start with a link (a browser opening tevra://...) gives it to the instance already running, if any,
  // instead of opening a second window; a start without one is its own instance, as always.
  const char* link = launchLinkArgument(self->entrypoint_arguments);
  plugins::setLaunchLink(std::nullopt);
  if (link) {
    std::string why;
    if (!plugins::acceptableLink(link)) {
      g_print("Ignoring a link of %zu bytes: %s\n", std::strlen(link), plugins::linkForLog(link).c_str());
    } else if (plugins::handLinkOverAndWait(link, &why)) {
      g_print("Link handed to the running instance: %s\n", plugins::linkForLog(link).c_str());
      *exit_status = 0;
      return TRUE;
    } else {
      g_print("Link not handed over (%s); starting\n", why.c_str());
      plugins::setLaunchLink(std::string(link));
    }
  }

  g_autoptr(GError) error = nullptr;
  if (!g_application_register(application, nullptr, &error)) {
    g_warning("Failed to register: %s", error->message);
    *exit_status = 1;
    return TRUE;
  }
  g_application_activate(application);
  *exit_status = 0;
  return TRUE;
}

namespace {

// A termination signal ends the program as closing its window does: the windows go (the engine's view and the
// plug-ins with them), then the run, with status 0. The tray's close prevention does not apply: a stop asked
// by the system is no click on the close button.
void quitOnSignal(GApplication* application, const char* name) {
  g_print("%s received: quitting\n", name);
  GList* windows = g_list_copy(gtk_application_get_windows(GTK_APPLICATION(application)));
  for (GList* l = windows; l; l = l->next) gtk_widget_destroy(GTK_WIDGET(l->data));
  g_list_free(windows);
  g_application_quit(application);
}

gboolean onSigterm(gpointer application) {
  quitOnSignal(G_APPLICATION(application), "SIGTERM");
  return G_SOURCE_CONTINUE;
}

gboolean onSigint(gpointer application) {
  quitOnSignal(G_APPLICATION(application), "SIGINT");
  return G_SOURCE_CONTINUE;
}

}  // namespace

static void my_application_startup(GApplication* application) {
  // Registered, and past a link's hand-over to a running instance: this process runs the application. Its library
  // is loaded before GTK's start (the parent's startup), so that the work it begins without a display (the secure
  // storage's opening, on a worker) runs beside GTK's start instead of after it.
  engine::View::prepare(engine::Project());
  G_APPLICATION_CLASS(my_application_parent_class)->startup(application);
  MyApplication* self = MY_APPLICATION(application);
  self->signal_sources[0] = g_unix_signal_add(SIGTERM, onSigterm, application);
  self->signal_sources[1] = g_unix_signal_add(SIGINT, onSigint, application);
}

static void my_application_shutdown(GApplication* application) {
  MyApplication* self = MY_APPLICATION(application);
  for (guint& source : self->signal_sources) {
    if (source) g_source_remove(source);
    source = 0;
  }
  G_APPLICATION_CLASS(my_application_parent_class)->shutdown(application);
}

static void my_application_dispose(GObject* object) {
  MyApplication* self = MY_APPLICATION(object);
  g_clear_pointer(&self->entrypoint_arguments, g_strfreev);
  G_OBJECT_CLASS(my_application_parent_class)->dispose(object);
}

static void my_application_class_init(MyApplicationClass* klass) {
  G_APPLICATION_CLASS(klass)->startup = my_application_startup;
  G_APPLICATION_CLASS(klass)->activate = my_application_activate;
  G_APPLICATION_CLASS(klass)->local_command_line = my_application_local_command_line;
  G_APPLICATION_CLASS(klass)->shutdown = my_application_shutdown;
  G_OBJECT_CLASS(klass)->dispose = my_application_dispose;
}

static void my_application_init(MyApplication*) {}

MyApplication* my_application_new() {
  g_set_prgname(kApplicationId);
  // The name window managers and sound servers show for the program (set once: GLib warns on a second time).
  static const bool named = (g_set_application_name(kTitle), true);
  (void)named;
  return MY_APPLICATION(g_object_new(my_application_get_type(), "application-id", kApplicationId, "flags",
                                     G_APPLICATION_NON_UNIQUE, nullptr));
}

const char* const* my_application_get_entrypoint_arguments(MyApplication* self) {
  static const char* const none[] = {nullptr};
  return self->entrypoint_arguments ? self->entrypoint_arguments : none;
}
