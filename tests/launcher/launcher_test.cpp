#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/label.h>
#include <gtkmm/stack.h>
#include <gtkmm/window.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <sstream>

#include "base/sys/machine_paths.h"
#include "engine/project.h"
#include "launcher/run_main.h"
#include "tests/launcher/build_paths.h"
#include "tests/tevra/support/ui_test.h"

namespace {
namespace fs = std::filesystem;

// A runtime folder without a session bus, set before GLib reads it: a start with a link must never hand it
// to a program running on the machine that runs the tests. One per user, kept (the program may re-run itself
// under xvfb-run).
[[maybe_unused]] const bool kNoSessionBus = [] {
  const fs::path dir = fs::temp_directory_path() / ("tevra-launcher-tests-" + std::to_string(getuid()));
  std::error_code ec;
  fs::create_directories(dir, ec);
  fs::permissions(dir, fs::perms::owner_all, ec);
  g_setenv("XDG_RUNTIME_DIR", dir.c_str(), TRUE);
  return true;
}();

// A machine of its own: root/ with root/root, root/tmp, root/home/test, and a bundle folder.
class Sandbox {
 public:
  explicit Sandbox(bool writableTmp = true) {
    char tmpl[] = "/tmp/tevra-launcher-XXXXXX";
    dir_ = mkdtemp(tmpl);
    fs::create_directories(root() / "root");
    fs::create_directories(home());
    if (writableTmp) fs::create_directories(root() / "tmp");
    fs::create_directories(bundle() / "lib");
    fs::create_directories(bundle() / "assets");
  }
  ~Sandbox() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path root() const { return dir_ / "machine"; }
  fs::path home() const { return root() / "home/test"; }
  fs::path bundle() const { return dir_ / "bundle"; }
  fs::path log() const { return root() / "tmp/tevra_debug.log"; }

  void touch(const fs::path& p) const { std::ofstream(p) << "SN-0001\n"; }
  void useProbeApp() const { fs::create_symlink(tevra::test::probeAppPath(), bundle() / "lib/libtevra_app.so"); }

 private:
  fs::path dir_;
};

struct Observed {
  int status = -1;
  bool sawWindow = false;
  std::string title;
  bool hasTitlebar = false;
  int defaultWidth = 0, defaultHeight = 0;
  bool fullscreen = false;
  std::vector<std::string> printed;
  std::function<void(GtkWindow*)> inspect;  // extra checks while the window is up
  // What must have happened before the window is looked at; checked again every `afterMs` (a loaded machine
  // starts the program late, so a fixed wait could look too early). At most 100 tries.
  std::function<bool()> ready;
  int tries = 0;
  bool looked = false;  // the look is over (its timer removed itself)
};

std::vector<std::string>* printedLines = nullptr;
void capturePrint(const gchar* text) {
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) printedLines->push_back(line);
}

GtkWindow* applicationWindow() {
  GtkWindow* found = nullptr;
  GList* all = gtk_window_list_toplevels();
  for (GList* l = all; l; l = l->next) {
    if (GTK_IS_APPLICATION_WINDOW(l->data)) found = GTK_WINDOW(l->data);
  }
  g_list_free(all);
  return found;
}

// Runs the program in this process on the sandbox's machine; looks at the window after `afterMs`,
// then closes it, which ends the run.
Observed runLauncher(const Sandbox& box, std::vector<std::string> args, guint afterMs = 300,
                     std::function<void(GtkWindow*)> inspect = {}, std::function<bool()> ready = {}) {
  base::sys::MachinePaths paths(box.root(), box.home());
  base::sys::ScopedMachinePaths scopedPaths(paths);
  engine::Project::setBundleDir(box.bundle());
  Observed seen;
  seen.inspect = std::move(inspect);
  seen.ready = std::move(ready);
  printedLines = &seen.printed;
  GPrintFunc previous = g_set_print_handler(capturePrint);

  const guint look = g_timeout_add(
      afterMs,
      [](gpointer data) -> gboolean {
        auto* seen = static_cast<Observed*>(data);
        if (seen->ready && !seen->ready() && ++seen->tries < 100) return G_SOURCE_CONTINUE;
        seen->looked = true;
        GtkWindow* window = applicationWindow();
        if (!window) {
          g_application_quit(g_application_get_default());
          return G_SOURCE_REMOVE;
        }
        seen->sawWindow = true;
        seen->title = gtk_window_get_title(window) ? gtk_window_get_title(window) : "";
        seen->hasTitlebar = gtk_window_get_titlebar(window) != nullptr;
        gtk_window_get_default_size(window, &seen->defaultWidth, &seen->defaultHeight);
        GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
        seen->fullscreen = gdk && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_FULLSCREEN);
        if (seen->inspect) seen->inspect(window);
        gtk_widget_destroy(GTK_WIDGET(window));
        return G_SOURCE_REMOVE;
      },
      &seen);

  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  seen.status = launcher::runMain(static_cast<int>(args.size()), argv.data());
  // A run that ended by itself (a signal) leaves the look pending: it must not fire in the next run.
  if (!seen.looked) g_source_remove(look);

  g_set_print_handler(previous);
  printedLines = nullptr;
  engine::Project::setBundleDir(std::nullopt);
  return seen;
}

// The log's lines with the ctime stamps replaced by "T".
std::vector<std::string> logLines(const fs::path& log) {
  static const std::regex stamp(R"(^\[[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] \d\d:\d\d:\d\d \d{4}\])");
  std::vector<std::string> out;
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) out.push_back(std::regex_replace(line, stamp, "[T]"));
  return out;
}

bool contains(const std::vector<std::string>& lines, const std::string& text) {
  return std::find(lines.begin(), lines.end(), text) != lines.end();
}

TEST(LauncherTest, DesktopWithoutMarkerOpens1280x720WithThePlainTitle) {
  Sandbox box;
  box.useProbeApp();
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);
  setenv("XDG_RUNTIME_DIR", box.home().c_str(), 1);  // no user bus socket there
  auto seen = runLauncher(box, {"tevra"});

  EXPECT_EQ(seen.status, 0);
  // Not the given bus, on a desktop too; and with no user bus socket, an address that autolaunches none.
  ASSERT_NE(getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr);
  EXPECT_STREQ(getenv("DBUS_SESSION_BUS_ADDRESS"), "disabled:");
  EXPECT_STREQ(getenv("GDK_GL"), "disable");
  ASSERT_TRUE(seen.sawWindow);
  EXPECT_EQ(seen.title, "Tevra");
  EXPECT_FALSE(seen.hasTitlebar) << "Xvfb has no GNOME Shell";
  EXPECT_EQ(seen.defaultWidth, 1280);
  EXPECT_EQ(seen.defaultHeight, 720);
  EXPECT_FALSE(seen.fullscreen);

  const std::string serial = (box.home() / ".karvo_serial").string();
  EXPECT_EQ(logLines(box.log()), (std::vector<std::string>{
                                     "=== Tevra Debug Log ===",
                                     "[T] Application started",
                                     "Checking for kiosk mode...",
                                     "Checking user home: " + box.home().string(),
                                     "Serial file path: " + serial,
                                     "Kiosk mode not detected: " + serial + " does not exist",
                                     "Setting windowed mode (1280x720)",
                                     "Window shown",
                                     "Engine view added to window",
                                     "Plugins registered",
                                     "[T] Focus grabbed, debug log complete",
                                 }));
  EXPECT_TRUE(contains(seen.printed, "Kiosk mode not detected: " + serial + " does not exist"));
  EXPECT_TRUE(contains(seen.printed, "[STARTUP 0.000] main() started"));
  EXPECT_TRUE(contains(seen.printed, "[ACTIVATE 0.000] my_application_activate() started"));
}

TEST(LauncherTest, DesktopWindowTakesItsSizeFromTheEnvironmentAndIgnoresAnUnreadableOne) {
  Sandbox box;
  box.useProbeApp();
  setenv("TEVRA_WINDOW_SIZE", "1920x1080", 1);
  auto seen = runLauncher(box, {"tevra"});
  EXPECT_EQ(seen.defaultWidth, 1920);
  EXPECT_EQ(seen.defaultHeight, 1080);
  EXPECT_TRUE(contains(logLines(box.log()), "Setting windowed mode (1920x1080)"));

  setenv("TEVRA_WINDOW_SIZE", "1920", 1);
  seen = runLauncher(box, {"tevra"});
  unsetenv("TEVRA_WINDOW_SIZE");
  EXPECT_EQ(seen.defaultWidth, 1280);
  EXPECT_EQ(seen.defaultHeight, 720);
  EXPECT_TRUE(contains(seen.printed, "Ignoring TEVRA_WINDOW_SIZE=1920 (expected WIDTHxHEIGHT)"));
}

TEST(LauncherTest, KioskFromTheHomeMarkerGoesFullScreenWithThePlainTitleAndAgainOneSecondLater) {
  Sandbox box;
  box.useProbeApp();
  box.touch(box.home() / ".karvo_serial");
  // Until the delayed fullscreen has run, one second after start-up.
  auto seen = runLauncher(box, {"tevra"}, 100, {},
                          [&] { return contains(logLines(box.log()), "[T] Delayed fullscreen completed"); });

  ASSERT_TRUE(seen.sawWindow);
  EXPECT_TRUE(seen.fullscreen);
  EXPECT_EQ(seen.title, "Tevra");
  EXPECT_FALSE(seen.hasTitlebar);

  const std::string serial = (box.home() / ".karvo_serial").string();
  EXPECT_EQ(logLines(box.log()), (std::vector<std::string>{
                                     "=== Tevra Debug Log ===",
                                     "[T] Application started",
                                     "Checking for kiosk mode...",
                                     "Checking user home: " + box.home().string(),
                                     "Serial file path: " + serial,
                                     "Kiosk mode detected: " + serial + " exists",
                                     "Setting fullscreen mode...",
                                     "Fullscreen call completed",
                                     "Window shown",
                                     "Engine view added to window",
                                     "Plugins registered",
                                     "Scheduling delayed fullscreen...",
                                     "[T] Focus grabbed, debug log complete",
                                     "[T] Executing delayed fullscreen...",
                                     "[T] Delayed fullscreen completed",
                                 }));
}

TEST(LauncherTest, TheRootMarkerDecidesWithoutLookingAtTheHome) {
  Sandbox box;
  box.useProbeApp();
  box.touch(box.root() / "root/.karvo_serial");
  box.touch(box.home() / ".karvo_serial");
  auto seen = runLauncher(box, {"tevra"});

  EXPECT_TRUE(seen.fullscreen);
  const auto lines = logLines(box.log());
  EXPECT_TRUE(contains(lines, "Kiosk mode detected: /root/.karvo_serial exists"));
  for (const auto& line : lines) EXPECT_EQ(line.find("home"), std::string::npos) << line;
  EXPECT_TRUE(contains(seen.printed, "Kiosk mode detected: /root/.karvo_serial exists"));
}

TEST(LauncherTest, TheApplicationGetsTheArgumentsWithoutTheProgramName) {
  Sandbox box;
  box.useProbeApp();
  const auto written = box.bundle() / "probe_arguments.txt";
  const auto receivedLines = [&] {
    std::ifstream in(written);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  };
  // Until the application has started and written what it got.
  auto seen = runLauncher(box, {"/opt/tevra/tevra", "room", "tevra://room/7", "--", "--verbose"}, 100, {},
                          [&] { return receivedLines().size() >= 3; });
  ASSERT_TRUE(seen.sawWindow);

  const auto received = receivedLines();
  EXPECT_EQ(received, (std::vector<std::string>{"room", "tevra://room/7", "--verbose"}));
  // The library's early entry ran before its main one.
  std::string prepared;
  std::ifstream(box.bundle() / "probe_prepared.txt") >> prepared;
  EXPECT_EQ(prepared, "yes");
}

TEST(LauncherTest, AnUnwritableTmpLeavesNoLogAndChangesNothingElse) {
  Sandbox box(/*writableTmp=*/false);
  box.useProbeApp();
  box.touch(box.home() / ".karvo_serial");
  auto seen = runLauncher(box, {"tevra"}, 1400);
  ASSERT_TRUE(seen.sawWindow);
  EXPECT_TRUE(seen.fullscreen);
  EXPECT_FALSE(fs::exists(box.log()));
}

TEST(LauncherTest, AMissingApplicationLibraryIsReportedInTheWindowAndTheLog) {
  Sandbox box;  // no lib/libtevra_app.so
  std::string shown;
  auto seen = runLauncher(box, {"tevra"}, 300, [&](GtkWindow* window) {
    auto& label = ui::test::find<Gtk::Label>(*Glib::wrap(GTK_WIDGET(window)), "engineLoadError");
    shown = label.get_text();
  });
  ASSERT_TRUE(seen.sawWindow);
  const std::string library = (box.bundle() / "lib/libtevra_app.so").string();
  EXPECT_EQ(shown.rfind("Cannot load the application library " + library, 0), 0u) << shown;
  const auto lines = logLines(box.log());
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
    return l.rfind("Error: Cannot load the application library " + library, 0) == 0;
  }));
}

// The real program, without a display: what it prints and its exit status.
struct ProgramRun {
  int status = -1;
  std::string out, err;
};
ProgramRun runProgram(std::vector<std::string> args) {
  const std::string program = (fs::path(tevra::test::bundleDirPath()) / "tevra").string();
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  gchar** envp = g_get_environ();
  envp = g_environ_unsetenv(envp, "DISPLAY");
  envp = g_environ_unsetenv(envp, "WAYLAND_DISPLAY");
  ProgramRun run;
  gchar* out = nullptr;
  gchar* err = nullptr;
  int wait = 0;
  GError* error = nullptr;
  if (g_spawn_sync(nullptr, argv.data(), envp, G_SPAWN_DEFAULT, nullptr, nullptr, &out, &err, &wait, &error)) {
    run.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
    run.out = out ? out : "";
    run.err = err ? err : "";
  } else {
    run.err = error->message;
    g_error_free(error);
  }
  g_free(out);
  g_free(err);
  g_strfreev(envp);
  return run;
}

TEST(LauncherTest, TheCommandLineAnswersWithoutADisplay) {
  const auto help = runProgram({"--help"});
  EXPECT_EQ(help.status, 0) << help.err;
  EXPECT_NE(help.out.find("Usage:"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("--version"), std::string::npos) << help.out;
  EXPECT_EQ(runProgram({"-h"}).out, help.out);

  const auto version = runProgram({"--version"});
  EXPECT_EQ(version.status, 0) << version.err;
  EXPECT_EQ(version.out, "tevra " TEVRA_VERSION "\n");

  // Refused before any display is opened, with the option named.
  for (const char* bad : {"--bogus", "-x", "--verbose"}) {
    const auto refused = runProgram({bad, "tevra://room/7"});
    EXPECT_EQ(refused.status, 2) << bad;
    EXPECT_EQ(refused.out, "") << bad;
    EXPECT_NE(refused.err.find(bad), std::string::npos) << refused.err;
    EXPECT_EQ(refused.err.find("cannot open display"), std::string::npos) << refused.err;
  }
}

TEST(LauncherTest, SigtermEndsTheRunAsClosingTheWindowDoes) {
  Sandbox box;
  box.useProbeApp();
  bool raised = false;
  // Once the window is up: the signal, then nothing else (the run must end by itself).
  auto seen = runLauncher(box, {"tevra"}, 100, {}, [&] {
    if (!raised && applicationWindow()) {
      raised = true;
      raise(SIGTERM);
    }
    return false;
  });
  EXPECT_TRUE(raised);
  EXPECT_EQ(seen.status, 0);
  EXPECT_FALSE(seen.sawWindow) << "the run outlived the signal";
  EXPECT_EQ(applicationWindow(), nullptr);
  EXPECT_TRUE(contains(seen.printed, "SIGTERM received: quitting"));
}

// Sets environment variables for a scope, and restores them.
class ScopedEnvironment {
 public:
  void set(const char* name, const std::string& value) {
    const char* old = std::getenv(name);
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnvironment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) {
        setenv(it->first.c_str(), it->second->c_str(), 1);
      } else {
        unsetenv(it->first.c_str());
      }
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The real application library in the real bundle: its start-up puts the root view up;
// the screenshot is kept for CI. Its files go to the sandbox's home.
TEST(LauncherTest, TheApplicationPutsItsRootViewUp) {
  Sandbox box;
  fs::remove_all(box.bundle());
  fs::create_directory_symlink(tevra::test::bundleDirPath(), box.bundle());
  ScopedEnvironment environment;
  environment.set("HOME", box.home().string());
  for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
    environment.set(name, (box.home() / ".xdg" / name).string());
  }
  bool saved = false;
  std::string visible;
  // Until the start-up has put the root view up: a slow or loaded machine takes longer than any fixed wait.
  const auto shown = [] {
    GtkWindow* window = applicationWindow();
    return window && !ui::test::findAll(*Glib::wrap(GTK_WIDGET(window)), "myApp").empty();
  };
  auto seen = runLauncher(
      box, {"tevra"}, 200,
      [&](GtkWindow* window) {
        auto& w = *Glib::wrap(GTK_WIDGET(window));
        auto& root = ui::test::find<Gtk::Stack>(w, "myApp");
        visible = root.get_visible_child_name();
        saved = ui::test::saveScreenshot(w, fs::path(tevra::test::screenshotDirPath()) / "launcher_desktop.png");
      },
      shown);
  ASSERT_TRUE(seen.sawWindow);
  // The splash or, past its second, the application: which one depends on the machine's speed.
  EXPECT_TRUE(visible == "splash" || visible == "application") << visible;
  EXPECT_TRUE(saved);
}

}  // namespace
