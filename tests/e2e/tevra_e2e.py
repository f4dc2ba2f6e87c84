"""Drives the real tevra as a person does: its own X display, session bus and accessibility bus, the
demonstration server, and the program laid out by scripts/run; widgets found by accessible role and name,
pressed and typed into through real X input (XTEST), a screenshot after every step.

A scenario is a small script:

    from tevra_e2e import Run
    with Run("desktop_login") as run:
        run.click(run.find("text", "E-mail"))
        ...

Run by CTest (label "e2e") with the build folder in TEVRA_BUILD_DIR; screenshots and, on failure, the
program's and the server's logs go to $TEVRA_ARTIFACTS_DIR/e2e/<scenario>/.
"""

import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback
import urllib.error
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))


class ScenarioError(AssertionError):
    """A step did not get what a person would have seen."""


# Everything the program's look depends on, pinned, so that a screen is laid out the same on every machine: the
# suite's fonts (tests/e2e/fonts.conf names only the DejaVu folder scripts/setup installs), GTK's built-in
# Adwaita, no scaling, and English. GTK's own settings are written into the run's home (_GTK_SETTINGS): they
# come after /etc's, and no settings daemon runs on the scenario's display to override them.
_LOOK = {
    "FONTCONFIG_FILE": os.path.join(HERE, "fonts.conf"),
    "GTK_THEME": "Adwaita",
    "GDK_SCALE": "1",
    "GDK_DPI_SCALE": "1",
    "LANG": "C.UTF-8",
}
_LOOK_UNSET = ("FONTCONFIG_PATH", "FONTCONFIG_SYSROOT", "GTK_CSD", "GTK_OVERLAY_SCROLLING", "GTK2_RC_FILES",
               "LANGUAGE", "LC_ALL", "LC_MESSAGES")
_GTK_SETTINGS = """[Settings]
gtk-theme-name=Adwaita
gtk-icon-theme-name=Adwaita
gtk-font-name=Sans 10
gtk-application-prefer-dark-theme=false
gtk-xft-dpi=98304
gtk-xft-antialias=1
gtk-xft-hinting=1
gtk-xft-hintstyle=hintslight
gtk-xft-rgba=none
gtk-overlay-scrolling=true
gtk-enable-animations=true
"""


def _env_path(name, default):
    value = os.environ.get(name)
    return os.path.abspath(value) if value else default


def _read_line(fd, timeout):
    """One line written by a child to the pipe `fd`, within `timeout` seconds."""
    import select

    deadline = time.monotonic() + timeout
    data = b""
    while b"\n" not in data:
        left = deadline - time.monotonic()
        if left <= 0:
            break
        ready, _, _ = select.select([fd], [], [], left)
        if not ready:
            break
        chunk = os.read(fd, 256)
        if not chunk:
            break
        data += chunk
    return data.decode(errors="replace").strip()


class Run:
    """One scenario: a display of `size`, a private bus, the demonstration server and tevra.

    kiosk: the home carries the kiosk marker and the server's discovery key (scripts/run --kiosk).
    server_args: more demo_server arguments ("--no-scenario" is always given, so nothing changes unless the
    scenario asks for it through the control URL).
    """

    def __init__(self, scenario, kiosk=False, size=(1280, 800), server_args=(), env=None, start_tevra=True):
        self.scenario = scenario
        self.kiosk = kiosk
        self.size = size
        self.server_args = ["--no-scenario", *server_args]
        self.extra_env = dict(env or {})
        self.start_tevra = start_tevra
        self.build = _env_path("TEVRA_BUILD_DIR", os.path.join(SOURCE, "build"))
        base = _env_path("TEVRA_ARTIFACTS_DIR", os.path.join(self.build, "tests", "e2e", "artifacts"))
        self.artifacts = os.path.join(base, "e2e", scenario)
        self.step_number = 0
        self.procs = []
        self.tevra = None
        self.tree = None
        self._app = None
        self.urls = {}
        self.work = None
        self.output_mark = 0
        self._window_checked = False

    # ---- start and stop ----

    # What a scenario runs, from the build folder; `cmake --build build --target tevra_e2e_programs` builds them.
    PROGRAMS = ("bundle/tevra", "tests/support/demo/demo_server", "tests/support/demo/demo_machine",
                "tests/launcher/tevra_screenshot")

    def _check_programs(self):
        missing = [p for p in self.PROGRAMS if not os.access(os.path.join(self.build, p), os.X_OK)]
        if missing:
            raise RuntimeError("not built in %s: %s (cmake --build %s --target tevra_e2e_programs)"
                               % (self.build, ", ".join(missing), self.build))

    def __enter__(self):
        self._check_programs()
        # A failed attempt's logs and screenshots stay beside the retry's (CTest shows only a last failure's
        # output, so a scenario that failed once and then passed would otherwise leave nothing to look at).
        if os.path.exists(os.path.join(self.artifacts, "failure.txt")):
            shutil.rmtree(self.artifacts + "-failed", ignore_errors=True)
            os.replace(self.artifacts, self.artifacts + "-failed")
        shutil.rmtree(self.artifacts, ignore_errors=True)
        os.makedirs(self.artifacts, exist_ok=True)
        # A scenario of several runs names each "<scenario>/<run>": its artifacts in a folder of their own.
        self.work = tempfile.mkdtemp(prefix="tevra-e2e-%s-" % self.scenario.replace("/", "-"))
        self.home = os.path.join(self.work, "home")
        self.logs = os.path.join(self.work, "logs")
        os.makedirs(self.home, mode=0o700)
        os.makedirs(self.logs)
        gtk_config = os.path.join(self.home, ".config", "gtk-3.0")  # scripts/run's XDG_CONFIG_HOME
        os.makedirs(gtk_config)
        with open(os.path.join(gtk_config, "settings.ini"), "w") as f:
            f.write(_GTK_SETTINGS)
        try:
            self._start_display()
            self._start_buses()
            if self.start_tevra:
                self.start()
        except BaseException:
            self._fail_report()
            self._stop_all()
            raise
        return self

    def __exit__(self, kind, value, tb):
        if kind is not None:
            traceback.print_exception(kind, value, tb)
            with open(os.path.join(self.artifacts, "failure.txt"), "w") as f:
                traceback.print_exception(kind, value, tb, file=f)
            try:
                self.shot("failure")
            except Exception as e:  # the display may be gone already
                print("e2e: no failure screenshot: %s" % e)
            self._fail_report()
        self._stop_all()
        if kind is None:
            shutil.rmtree(self.work, ignore_errors=True)
        write_gallery(self.artifacts)
        return False

    def _spawn(self, argv, **kw):
        p = subprocess.Popen(argv, start_new_session=True, **kw)
        self.procs.append(p)
        return p

    def _start_display(self):
        if not shutil.which("Xvfb"):
            raise ScenarioError("e2e: Xvfb is not installed (scripts/setup installs it)")
        r, w = os.pipe()
        width, height = self.size
        self._spawn(["Xvfb", "-displayfd", str(w), "-screen", "0", "%dx%dx24" % (width, height),
                     "-nolisten", "tcp", "-noreset"], pass_fds=(w,), stderr=subprocess.DEVNULL)
        os.close(w)
        number = _read_line(r, 60)
        os.close(r)
        if not number.isdigit():
            raise ScenarioError("e2e: Xvfb gave no display number, cannot run without a display")
        self.display = ":" + number

    def _start_buses(self):
        runtime = os.path.join(self.work, "runtime")
        os.makedirs(runtime, mode=0o700)
        r, w = os.pipe()
        # The bus starts what is asked of it before it runs (the accessibility bus launcher, when a lookup comes
        # before the one started below owns its name) with its own environment: without the scenario's display
        # and runtime folder, such a launcher put its bus at one path under the home folder for every scenario
        # at once, and its registry sent this scenario's clicks and keys to another's display, or to none.
        bus_env = dict(os.environ)
        bus_env.update({"DISPLAY": self.display, "XDG_RUNTIME_DIR": runtime})
        for k in ("AT_SPI_BUS_ADDRESS", "WAYLAND_DISPLAY"):
            bus_env.pop(k, None)
        self._spawn(["dbus-daemon", "--session", "--nofork", "--print-address=%d" % w,
                     "--address=unix:path=%s/bus" % runtime], pass_fds=(w,), stderr=subprocess.DEVNULL,
                    env=bus_env)
        os.close(w)
        address = _read_line(r, 60)
        os.close(r)
        if not address.startswith("unix:"):
            raise ScenarioError("e2e: no private session bus (dbus-daemon gave %r)" % address)
        self.env = dict(os.environ)
        for k in ("NO_AT_BRIDGE", "WAYLAND_DISPLAY", "AT_SPI_BUS_ADDRESS", *_LOOK_UNSET):
            self.env.pop(k, None)
        self.env.update(_LOOK)
        self.env.update({
            "DISPLAY": self.display,
            "DBUS_SESSION_BUS_ADDRESS": address,
            "XDG_RUNTIME_DIR": runtime,
            "GDK_BACKEND": "x11",
            "GTK_MODULES": "gail:atk-bridge",
            "GSETTINGS_BACKEND": "memory",
            # The program's own progress lines ("KioskPage: showing ..."), which scenarios wait for.
            "ENABLE_SMART_PRINT": "true",
            # A desktop window keeps the size it opens at when no window manager runs: the screen's.
            "TEVRA_WINDOW_SIZE": "%dx%d" % self.size,
        })
        self.env.update(self.extra_env)
        launcher = "/usr/libexec/at-spi-bus-launcher"
        if not os.path.exists(launcher):
            raise ScenarioError("e2e: %s is missing (package at-spi2-core)" % launcher)
        self._spawn([launcher, "--launch-immediately"], env=self.env, stderr=subprocess.DEVNULL)
        # This process walks the tree through the same buses.
        for k in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "GTK_MODULES", "GSETTINGS_BACKEND"):
            os.environ[k] = self.env[k]
        os.environ.pop("NO_AT_BRIDGE", None)
        self._wait(lambda: self._a11y_bus_up(), 60, "the accessibility bus to start")

    def _a11y_bus_up(self):
        out = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                              "org.a11y.Bus.GetAddress"], env=self.env, capture_output=True, text=True)
        return out.returncode == 0

    def _run_env(self):
        env = dict(self.env)
        env.update({
            "RUN_NO_BUILD": "1",
            "BUILD_DIR": self.build,
            "RUN_HOME": self.home,
            "RUN_LOGS": self.logs,
            "RUN_SERVER_ARGS": " ".join(self.server_args),
        })
        return env

    def _run_argv(self, *args):
        argv = [os.path.join(SOURCE, "scripts", "run")]
        if self.kiosk:
            argv.append("--kiosk")
        return argv + ["--", *args]

    def start_server(self):
        """The demonstration server alone, as scripts/run starts it; it outlives restarts of tevra."""
        env = self._run_env()
        env["RUN_SERVER_ONLY"] = "1"
        urls = os.path.join(self.logs, "urls.env")
        with open(os.path.join(self.logs, "server-run.log"), "ab") as out:
            self.server = self._spawn(self._run_argv(), env=env, stdout=out, stderr=subprocess.STDOUT, cwd=SOURCE)
        # A machine that starts many scenarios at once starts each of their programs slowly.
        self._wait(lambda: os.path.exists(urls) and os.path.getsize(urls) > 0, 60, "the demonstration server")
        for line in open(urls):
            m = re.match(r"\s*(?:export\s+)?(\w+)=['\"]?([^'\"\n]*)", line)
            if m:
                self.urls[m.group(1)] = m.group(2)

    def start(self, extra_args=()):
        """Starts tevra as scripts/run does, against the server (started first when it is not running)."""
        if not self.urls:
            self.start_server()
        env = self._run_env()
        env["RUN_SERVER_URLS"] = os.path.join(self.logs, "urls.env")
        self.output = os.path.join(self.logs, "output.log")
        # Waits on the output look at this run's lines only.
        self.output_mark = os.path.getsize(self.output) if os.path.exists(self.output) else 0
        self._window_checked = False
        with open(self.output, "ab") as out:
            self.tevra = self._spawn(self._run_argv(*extra_args), env=env, stdout=out, stderr=subprocess.STDOUT,
                                     cwd=SOURCE)

    def stop_tevra(self):
        """Ends tevra (SIGTERM); the server goes on."""
        if self.tevra and self.tevra.poll() is None:
            os.killpg(self.tevra.pid, signal.SIGTERM)
            try:
                self.tevra.wait(10)
            except subprocess.TimeoutExpired:
                os.killpg(self.tevra.pid, signal.SIGKILL)
        self.tree = None
        self._app = None

    def _stop_all(self):
        for p in reversed(self.procs):
            if p.poll() is None:
                try:
                    os.killpg(p.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
        for p in reversed(self.procs):
            try:
                p.wait(10)
            except subprocess.TimeoutExpired:
                os.killpg(p.pid, signal.SIGKILL)

    def _fail_report(self):
        if not self.work:
            return
        for name in ("output.log", "server.log"):
            src = os.path.join(self.logs, name)
            if os.path.exists(src):
                shutil.copy(src, os.path.join(self.artifacts, name))
                lines = open(src, errors="replace").read().splitlines()
                print("---- last lines of %s ----" % name)
                print("\n".join(lines[-40:]))
        print("e2e: screenshots and logs in %s" % self.artifacts)

    # ---- waiting ----

    @staticmethod
    def _wait(predicate, timeout, what, interval=0.2):
        deadline = time.monotonic() + timeout
        while True:
            try:
                value = predicate()
            except Exception:  # the tree changes under the search; try again
                value = None
            if value:
                return value
            if time.monotonic() >= deadline:
                raise ScenarioError("e2e: gave up after %g s waiting for %s" % (timeout, what))
            time.sleep(interval)

    def wait_output(self, text, timeout=30, since=None):
        """Waits for `text` in tevra's output after byte `since` (default: this run's start); returns the
        offset after it."""
        since = self.output_mark if since is None else since

        return self._wait(lambda: self._find_in(self.output, text, since), timeout, "tevra to print %r" % text)

    @staticmethod
    def _find_in(path, text, since):
        """The byte offset just after `text` in the file after byte `since`, or None."""
        with open(path, "rb") as f:
            data = f.read()
        needle = text.encode()
        i = data.find(needle, since)
        return i + len(needle) if i >= 0 else None

    def output_size(self):
        return os.path.getsize(self.output)

    def wait_server_log(self, text, timeout=30, since=0):
        path = os.path.join(self.logs, "server.log")

        return self._wait(lambda: self._find_in(path, text, since), timeout, "the server to log %r" % text)

    def server_log_size(self):
        return os.path.getsize(os.path.join(self.logs, "server.log"))

    # ---- the accessibility tree ----

    def _tree(self):
        if self.tree is None:
            # The settings object, not the module of that name: set on the module they never applied, and dogtail
            # slept a second after every click and a tenth of a second per key.
            from dogtail.config import config
            config.checkForA11y = False
            config.logDebugToFile = False
            config.logDebugToStdOut = False
            config.searchShowingOnly = False
            config.defaultDelay = 0.1
            config.actionDelay = 0.1
            config.typingDelay = 0.02
            from dogtail import tree
            self.tree = tree
        return self.tree

    def app(self, timeout=40):
        """tevra's application node; kept for the run of the program (every lookup starts from it, and walking
        the desktop's applications for it each time costs calls on a busy bus)."""
        tree = self._tree()
        if self._app is not None:
            try:
                if self._app.childCount > 0:
                    return self._app
            except Exception:  # the program has gone or restarted
                pass
            self._app = None

        def lookup():
            for a in tree.root.applications():
                if a.name in ("com.karvo.tevra", "tevra") and a.childCount > 0:
                    return a
            return None
        self._app = self._wait(lookup, timeout, "tevra on the accessibility bus")
        if not self._window_checked:
            self._window_checked = True
            self.check_window_size()
        return self._app

    def check_window_size(self, timeout=20):
        """Fails the scenario unless the program's window is the size the scenario runs at (a window that opened
        at a size of its own would lay every screen out for another width). Asked once for each start of the
        program, the first time it is looked for; a window being sized to the screen is given `timeout`."""
        def right():
            x, y, w, h = self.window_box()
            return (w, h) == tuple(self.size)
        try:
            self._wait(right, timeout, "the window")
        except ScenarioError:
            try:
                x, y, w, h = self.window_box()
                seen = "%dx%d at (%d, %d)" % (w, h, x, y)
            except Exception as e:  # no window at all
                seen = "not there (%s)" % e
            raise ScenarioError("e2e: the scenario runs at %dx%d but tevra's window is %s" %
                                (self.size[0], self.size[1], seen))

    def window_box(self, tries=3):
        """The program's largest window, as x, y, width, height; a call that times out is asked again (see
        extents)."""
        from gi.repository import GLib
        for attempt in range(tries):
            try:
                frames = [c for c in self.app().children if c.roleName in ("frame", "window") and c.showing]
                if not frames:
                    raise ScenarioError("e2e: tevra shows no window")
                f = max(frames, key=lambda c: c.size[0] * c.size[1])
                (x, y), (w, h) = f.position, f.size
                return x, y, w, h
            except GLib.GError as e:
                if "timeout" not in str(e) or attempt == tries - 1:
                    raise

    _roles = None

    def _matches(self, root, role, showing):
        """The descendants of `root` of `role` (any when None), showing or not, in tree order, matched inside the
        program in one call (AT-SPI's Collection) rather than by walking the tree node by node, a call or more
        each: a lookup on a busy machine takes a fraction of the time. None when the program does not offer it."""
        from gi.repository import Atspi
        if Run._roles is None:
            Run._roles = {Atspi.role_get_name(r): r for r in Atspi.Role.__enum_values__.values()}
        if role is not None and role not in Run._roles:
            return None
        states = Atspi.StateSet.new([Atspi.StateType.SHOWING] if showing else [])
        roles = [Run._roles[role]] if role is not None else []
        match = Atspi.CollectionMatchType
        rule = Atspi.MatchRule.new(states, match.ALL, {}, match.ALL, roles, match.ANY if roles else match.ALL, [],
                                   match.ALL, False)
        for _ in range(3):
            try:
                found = Atspi.Collection.get_matches(root, rule, Atspi.CollectionSortOrder.CANONICAL, 0, True)
                return [n for n in found if n != root]
            except Exception as e:
                # A program busy for longer than AT-SPI's 800 ms per call is asked again, then walked as before.
                if "timeout" not in str(e).lower():
                    return None
        return None

    @staticmethod
    def _name_or_none(node):
        """The node's name ("" when it has none), or None when the program no longer has the node."""
        from gi.repository import GLib
        try:
            return node.name or ""
        except GLib.GError as e:
            if "does not exist" in str(e):
                return None
            raise

    def find_all(self, role=None, name=None, root=None, showing=True):
        """Every node of `role` whose name is `name` (a string: equal; a compiled pattern: matched)."""
        root = root or self.app()
        found = self._matches(root, role, showing)
        if found is not None:
            if name is None:
                return found
            # A node the program dropped between the match and the read of its name (a list rebuilt meanwhile)
            # is no longer there to be found.
            names = [(n, Run._name_or_none(n)) for n in found]
            if hasattr(name, "search"):
                return [n for n, nm in names if nm is not None and name.search(nm)]
            return [n for n, nm in names if nm == name]

        def keep(n):
            if role and n.roleName != role:
                return False
            if name is not None:
                nm = n.name or ""
                if hasattr(name, "search"):
                    if not name.search(nm):
                        return False
                elif nm != name:
                    return False
            return (not showing) or n.showing
        return root.findChildren(keep, recursive=True)

    def find(self, role, name, timeout=20, root=None, showing=True):
        """The first node of `role` named `name` (showing, unless told otherwise: a widget scrolled out of
        its page is not showing), waited for."""
        def lookup():
            found = self.find_all(role, name, root=root, showing=showing)
            return found[0] if len(found) >= 1 else None
        node = self._wait(lookup, timeout, "a %s named %r" % (role, name))
        # How it was found: a click finds it again when the program has rebuilt it in the meantime.
        node._e2e_lookup = (role, name, root, showing)
        return node

    def transient(self, name, role="label", timeout=20, root=None, showing=True):
        """A message that lives seconds (a toast, a snack bar, a banner: 3 to 4 s), looked for right after the
        action that shows it and before anything else is waited for; polled at a short interval, so that a
        program slow to show it on a loaded machine still leaves it time to be seen."""
        def lookup():
            found = self.find_all(role, name, root=root, showing=showing)
            return found[0] if found else None
        return self._wait(lookup, timeout, "the passing %s %r" % (role, name), interval=0.05)

    def gone(self, role, name, timeout=20):
        self._wait(lambda: not self.find_all(role, name), timeout, "the %s %r to go" % (role, name))

    @staticmethod
    def extents(node, tries=3):
        """The node's position and size. AT-SPI gives a call 800 ms: a program busy for longer (a 2,000-room
        poll merged on a debug build) makes a call time out, which is asked again rather than failed on.

        A position is brought back into X's 16-bit range: GTK 3 asks the X server for the screen position of
        a widget's page through a request of 16-bit coordinates, so inside a page scrolled past 32,767 px
        (the 2,000-room grid is 69,000 px tall) a card on screen is given 65,536 px off."""
        from gi.repository import GLib
        for attempt in range(tries):
            try:
                (x, y), size = node.position, node.size
                if x > -(1 << 30) and y > -(1 << 30):
                    x, y = Run._int16(x), Run._int16(y)
                return (x, y), size
            except GLib.GError as e:
                if "timeout" not in str(e) or attempt == tries - 1:
                    raise
        raise ScenarioError("e2e: no extents")

    @staticmethod
    def _int16(v):
        return (v + 32768) % 65536 - 32768

    def on_screen(self, node, whole=False, extents=None, box=None):
        """True when the node's centre (with `whole`, all of it) lies inside the window and the screen.
        `extents` and `box`: the node's and the window's, when the caller has them already."""
        (x, y), (w, h) = extents or self.extents(node)
        if w <= 0 or h <= 0 or x < -(1 << 30):
            return False
        wx, wy, ww, wh = box or self.window_box()
        sw, sh = self.size
        left, top = max(wx, 0), max(wy, 0)
        right, bottom = min(wx + ww, sw), min(wy + wh, sh)
        if whole:
            return left <= x and x + w <= right and top <= y and y + h <= bottom
        cx, cy = x + w / 2, y + h / 2
        return left <= cx < right and top <= cy < bottom

    # ---- real input ----

    def _rawinput(self):
        self._tree()
        from dogtail import rawinput
        return rawinput

    @staticmethod
    def _pointer(x, y, event):
        """A pointer event ("abs": a move, "b5c": a wheel notch down), real X input (XTEST) as dogtail's
        `rawinput` sends it, without the pause dogtail makes after each (a second after a click, half a second
        after a move): a scroll looks at the page again after every turn of the wheel anyway, and a turn of three
        notches took three seconds."""
        from pyatspi import Registry
        Registry.generateMouseEvent(int(x), int(y), event)

    def _settled_extents(self, node, timeout=10):
        """The node's extents once they and the window's stop changing: a window that is still being sized to
        the screen (the first frames at 1920x1080) moves its widgets after they are found, and a widget found
        before its page is laid out has no extents yet."""
        deadline = time.time() + timeout
        last = None
        while True:
            now = (self.extents(node), self.window_box())
            placed = now[0][0][0] > -(1 << 30)
            if (now == last and placed) or time.time() > deadline:
                return now[0]
            last = now
            time.sleep(0.3)

    _TEXT_ROLES = ("text", "password text", "entry")

    @staticmethod
    def _defunct(node):
        """Whether the program has destroyed the widget behind the node."""
        import pyatspi
        from gi.repository import GLib
        try:
            return node.getState().contains(pyatspi.STATE_DEFUNCT)
        except GLib.GError as e:
            return "does not exist" in str(e)

    def click(self, node, step=None):
        """A real press and release at the node's centre, which must be on screen. A text field is clicked
        again until it holds the keyboard focus, so what is typed next lands in it. A node found by `find`
        that the program rebuilt since (a top bar redrawn after the sign-in) is found again, as a person
        would press the button that is there now."""
        for redo in range(3):
            pressed = []
            try:
                self._click_once(node, pressed)
                break
            except Exception:
                # Never a second press: only a node gone before it was pressed is found again.
                again = self._found_again(node) if not pressed and redo < 2 else None
                if again is None:
                    raise
                node = again
        if step:
            self.shot(step)

    def _click_once(self, node, pressed):
        # Asked before the press: a button that closes its page (a log-out) is gone after it.
        text_field = node.roleName in self._TEXT_ROLES
        for attempt in range(3):
            (x, y), (w, h) = self._settled_extents(node)
            if not self.on_screen(node):
                raise ScenarioError("e2e: %s %r is not on screen (at %s, size %s)" %
                                    (node.roleName, node.name, (x, y), (w, h)))
            page = self._page_missing(node, ((x, y), (w, h)))
            if page:
                raise ScenarioError("e2e: %s %r (at %s, size %s) lies outside the visible part of its scrolled page "
                                    "(at %s, size %s): scroll to it first (run.reach, run.scroll_into_view)" %
                                    (node.roleName, node.name, (x, y), (w, h), page[0], page[1]))
            self._rawinput().click(int(x + w / 2), int(y + h / 2))
            pressed.append(True)
            time.sleep(0.3)
            if not text_field or self._has_focus(node):
                break
            self._focus_window_at(int(x + w / 2), int(y + h / 2))

    def in_view(self, node, whole=False, extents=None):
        """`on_screen`, and inside the visible part of the scrolled page holding the node (its centre; with
        `whole`, all of it): what a person sees of it."""
        extents = extents or self.extents(node)
        return self.on_screen(node, whole, extents) and self._page_missing(node, extents, whole) is None

    def _page_missing(self, node, extents, whole=False):
        """The extents of the scrolled page holding the node when the node's centre (with `whole`, any of it) lies
        outside its visible part, else None. AT-SPI calls a widget that its page clips "showing", and the window
        holds it all the same: a press there lands on what covers it (a dialog's buttons, the page's footer)."""
        try:
            pane = self._scroll_pane(node)
            if pane is None:
                return None
            (px, py), (pw, ph) = self.extents(pane)
        except Exception:  # the tree changed under the walk: the window's check stands
            return None
        if px < -(1 << 30) or pw <= 0 or ph <= 0:
            return None
        (x, y), (w, h) = extents
        if whole:
            inside = px <= x and x + w <= px + pw and py <= y and y + h <= py + ph
        else:
            inside = px <= x + w / 2 < px + pw and py <= y + h / 2 < py + ph
        return None if inside else ((px, py), (pw, ph))

    def _focus_window_at(self, x, y):
        """What a window manager does on a click: the top-level window under the pointer gets the keyboard. The
        suite's X server runs none, so a window that never took the focus itself (or lost it to a window that has
        gone) would get no keys at all, however often a person clicked into it. The display is the scenario's
        own, so every window on it is the program's."""
        def run(*argv):
            return subprocess.run(["xdotool", *argv], env=self.env, capture_output=True, text=True,
                                  timeout=10).stdout
        try:
            best = None
            for window in run("search", "--onlyvisible", "--class", "").split():
                g = dict(line.split("=", 1) for line in run("getwindowgeometry", "--shell", window).split()
                         if "=" in line)
                gx, gy, gw, gh = (int(g.get(k, 0)) for k in ("X", "Y", "WIDTH", "HEIGHT"))
                if gx <= x < gx + gw and gy <= y < gy + gh and (best is None or gw * gh > best[0]):
                    best = (gw * gh, window)
            if best:
                run("windowfocus", "--sync", best[1])
        except (OSError, ValueError, subprocess.SubprocessError):
            pass  # the next click tries again

    def _has_focus(self, node, timeout=3):
        import pyatspi
        deadline = time.time() + timeout
        while time.time() < deadline:
            try:
                if node.getState().contains(pyatspi.STATE_FOCUSED):
                    return True
            except Exception:
                pass
            time.sleep(0.1)
        return False

    def type(self, text, step=None):
        self._rawinput().typeText(text)
        time.sleep(0.2)
        if step:
            self.shot(step)

    def key(self, name, step=None):
        """A key by X keysym name ("Return", "Tab", "BackSpace")."""
        self._rawinput().pressKey(name)
        time.sleep(0.2)
        if step:
            self.shot(step)

    def tab_to(self, role, name, limit=30):
        """Moves the keyboard focus forward with Tab until the node of `role` named `name` has it, and returns it.
        For controls the wheel cannot bring on screen for AT-SPI: inside a widget with a window of its own (a flow
        box's chips), GTK 3 reports them off screen, with no extents, once their page is scrolled; a person reaches
        them from the keyboard as well."""
        for _ in range(limit):
            found = [n for n in self.find_all(role, name, showing=False) if n.focused]
            if found:
                return found[0]
            self.key("Tab")
        self.shot("not focused")
        raise ScenarioError("e2e: the %s %r never took the focus" % (role, name))

    @staticmethod
    def _scroll_pane(node):
        n = node.parent
        while n is not None and n.roleName not in ("scroll pane", "frame", "window"):
            n = n.parent
        return n if n is not None and n.roleName == "scroll pane" else None

    def _side_of_page(self, node):
        """Whether a node scrolled out of its page lies further down (True) or up (False), from its place among
        its siblings against those on the page (with extents); None when none tells. The tree's order need not
        be the page's: a GTK 3 grid lists its children last added first, so two siblings on the page tell which
        way the order runs (read top to bottom, then left to right)."""
        try:
            item = node
            for _ in range(4):  # an option may sit in a row of its own
                parent = item.parent
                if parent is None:
                    return None
                if parent.childCount > 1:
                    break
                item = parent
            mine = item.indexInParent
            placed = None  # the first sibling on the page: its index and place
            for i in range(parent.childCount):
                if i == mine:
                    continue
                (x, y), _ = self.extents(parent.getChildAtIndex(i))
                if y <= -(1 << 30):
                    if placed is not None:
                        break  # past the siblings on the page: one alone tells no direction
                    continue
                if placed is None:
                    placed = (i, (y, x))
                elif (y, x) != placed[1]:
                    with_page = ((y, x) > placed[1]) == (i > placed[0])
                    return (mine > placed[0]) == with_page
            if placed is not None:
                return mine > placed[0]
        except Exception:  # the tree changed: the default order
            return None
        return None

    def _found_again(self, node):
        """The node found again the way `find` found it when the program has destroyed it since; else None."""
        lookup = getattr(node, "_e2e_lookup", None)
        if lookup is None or not self._defunct(node):
            return None
        role, name, root, showing = lookup
        return self.find(role, name, timeout=10, root=root, showing=showing)

    def scroll_into_view(self, node, limit=120, whole=False):
        """Rolls the mouse wheel over the node's page until the node is on screen (with `whole`, all of it
        within the page's visible part); returns whether it got there. A node from `find` that the program
        rebuilt meanwhile is found again."""
        for redo in range(3):
            try:
                return self._scroll_into_view(node, limit, whole)
            except Exception:
                again = self._found_again(node) if redo < 2 else None
                if again is None:
                    raise
                node = again

    def reach(self, role, name, timeout=20, root=None, whole=False):
        """The node of `role` named `name` as a person reaches it: found whether or not its page shows it now (a
        row below a sheet's visible part is not showing), then scrolled on screen with the wheel. A node already
        showing is taken first, else one in a scrolled page that shows (not a hidden drawer's entry of that
        name). Fails when the wheel cannot bring it on screen."""
        def lookup():
            shown = self.find_all(role, name, root=root, showing=True)
            if shown:
                return shown[0]
            for n in self.find_all(role, name, root=root, showing=False):
                pane = self._scroll_pane(n)
                if pane is not None and pane.showing:
                    return n
            return None
        node = self._wait(lookup, timeout, "a %s named %r" % (role, name))
        node._e2e_lookup = (role, name, root, False)
        if not self.scroll_into_view(node, whole=whole):
            raise ScenarioError("e2e: the %s %r is not on screen after scrolling to it" % (role, name))
        return node

    def _scroll_into_view(self, node, limit, whole):
        pane = self._scroll_pane(node)
        if pane is None:
            # A page still being put together (a side panel's sections) can list a widget before it is placed in
            # its scrolled part: wait for the one or the other.
            deadline = time.monotonic() + 10
            while pane is None and not self.on_screen(node, whole) and time.monotonic() < deadline:
                time.sleep(0.2)
                pane = self._scroll_pane(node)
            if pane is None:
                return self.on_screen(node, whole)
        # A page found before the program has laid it out has no extents yet.
        def laid_out():
            (x, y), (w, h) = self.extents(pane)
            return ((x, y), (w, h)) if x > -(1 << 30) and w > 0 and h > 0 else None
        (sx, sy), (sw, sh) = self._wait(laid_out, 20, "the page to be laid out")
        self._pointer(sx + sw // 2, sy + sh // 2, "abs")

        # The window stays where it is while its page scrolls: its box is asked once, the node's extents once
        # a turn.
        box = self.window_box()

        def visible(extents):
            if not self.on_screen(node, whole, extents, box):
                return False
            (x, y), (w, h) = extents
            if whole:
                return sy <= y and y + h <= sy + sh
            # Its centre inside the page's visible part, not only inside the window: a card half under the page's
            # lower edge has its centre on the footer below the page.
            return sx <= x + w / 2 < sx + sw and sy <= y + h / 2 < sy + sh
        toward = ()  # not asked yet: asked once, since it looks at every sibling
        for turn in range(limit):
            extents = self.extents(node)
            if visible(extents):
                return True
            (_, y), (_, h) = extents
            # More than a page away: three notches a turn (a notch moves a page by the 2/3 power of its height,
            # so three move it less than its height and cannot pass the node over), since every look at a page
            # that is busy scrolling waits for the program.
            notches = 1
            if y > -(1 << 30):
                down = y + h > sy + sh if whole else y + h / 2 >= sy + sh
                if (y - (sy + sh) if down else sy - (y + h)) > sh:
                    notches = 3
            else:
                notches = 3
                # Scrolled out of its page, a widget has no extents to tell which way: its place against a
                # sibling on the page tells (a list's option above the chosen one is up); else down first, then up.
                if toward == ():
                    toward = self._side_of_page(node)
                down = (turn < limit // 2) == (toward is not False)
            for _ in range(notches):
                self._pointer(sx + sw // 2, sy + sh // 2, "b5c" if down else "b4c")
            time.sleep(0.05)
        return visible(self.extents(node))

    # ---- the server ----

    def control(self, method, path, body=None):
        url = self.urls.get("DEMO_control_url")
        if not url:
            raise ScenarioError("e2e: the server gave no control URL")
        data = json.dumps(body).encode() if body is not None else None
        req = urllib.request.Request(url.rstrip("/") + path, data=data, method=method,
                                     headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(req, timeout=10) as r:
                return json.loads(r.read() or b"null")
        except urllib.error.HTTPError as e:
            raise ScenarioError("e2e: control %s %s: %s %s" % (method, path, e.code, e.read().decode()))

    def fault(self, kind, seconds=0, **extra):
        return self.control("POST", "/faults", {"kind": kind, "seconds": seconds, **extra})

    def lift_faults(self):
        return self.control("DELETE", "/faults")

    def raise_fall(self, room=None, organization="tilleuls"):
        body = {"organization": organization}
        if room:
            body["room"] = room
        return self.control("POST", "/falls", body)

    def take_in_charge_on_server(self, room, organization="tilleuls"):
        return self.control("POST", "/take-in-charge", {"room": room, "organization": organization})

    def take_in_charge_all_on_server(self, organization="tilleuls"):
        """Every open alert of the organization, as the night staff would: a calm unit to start from."""
        return self.control("POST", "/take-in-charge", {"all": True, "organization": organization})

    def post_message(self, title, room=None, care_unit=None, content="", organization="tilleuls"):
        """A message about `room` (a label) or `care_unit` (a label) of the organization; the server tells its
        core streams. Returns the server's record of it ("id", "scopeEntityType", "scopeEntityId")."""
        body = {"organization": organization, "title": title, "content": content}
        if room:
            body["room"] = room
        if care_unit:
            body["careUnit"] = care_unit
        return self.control("POST", "/messages", body)

    # ---- screenshots ----

    def shot(self, step):
        self.step_number += 1
        name = "%02d-%s.png" % (self.step_number, re.sub(r"[^\w.-]+", "_", step))
        tool = os.path.join(self.build, "tests", "launcher", "tevra_screenshot")
        subprocess.run([tool, os.path.join(self.artifacts, name)], env=self.env, capture_output=True, timeout=20)
        check_geometry(self, name)


def check(condition, message):
    if not condition:
        raise ScenarioError(message)


def check_columns(run, header, rows, what):
    """Each cell of each row stands under its header: its horizontal centre lies inside the header cell of its
    column. `header`: the header's cells in column order; `rows`: (row's name, its cells in column order);
    a cell or header of no width (not shown) is passed over, and so is a row scrolled out of its page (it has no
    place on the screen). Returns the header's spans."""
    spans = []
    for cell in header:
        (x, _), (w, _) = run.extents(cell)
        spans.append((x, x + w) if w > 0 else None)
    check(sum(1 for s in spans if s) >= 2, "%s: fewer than two header cells with extents" % what)
    placed = 0
    for name, cells in rows:
        placed += 1
        for i, (cell, span) in enumerate(zip(cells, spans)):
            (x, _), (w, _) = run.extents(cell)
            if x < -(1 << 30):
                placed -= 1
                break
            if span is None or w <= 0:
                continue
            centre = x + w / 2
            check(span[0] <= centre <= span[1], "%s: in %r, cell %d (%r) is centred at %d, outside its header's "
                  "column %d..%d" % (what, name, i, cell.name, centre, span[0], span[1]))
    check(placed >= 2, "%s: fewer than two rows on the screen to compare" % what)
    return spans


def main(body):
    """Runs `body()` and exits 0, or prints why it failed and exits 1 (never 'skipped')."""
    try:
        body()
    except ScenarioError as e:
        print(e, file=sys.stderr)
        sys.exit(1)
    print("e2e: passed")


def size_argument(argv, default=(1280, 800)):
    """The scenario's screen size from its command line ("1920x1080")."""
    for a in argv[1:]:
        m = re.fullmatch(r"(\d+)x(\d+)", a)
        if m:
            return int(m.group(1)), int(m.group(2))
    return default


def artifacts_name(scenario, size):
    """The scenario's name for its artifacts' folder: with the size unless it is the suite's first one, so that
    the two sizes of a scenario, run side by side, keep their screenshots apart."""
    return scenario if tuple(size) == (1280, 800) else "%s_%dx%d" % (scenario, size[0], size[1])


# ---- the desktop ----

DEMO_PASSWORD = "demo-pass-27"  # every demonstration account's


def _fields_hold(run, account, password):
    """Whether the login page's fields, as they are now, hold the account and a password of its length."""
    def text(node):
        try:
            return node.text or ""
        except Exception:  # a node dropped since it was found
            return ""
    return (any(text(n) == account for n in run.find_all("text", "E-mail")) and
            any(len(text(n)) == len(password) for n in run.find_all("password text", "Password")))


def log_in(run, account, password=DEMO_PASSWORD):
    """Signs `account` in on the desktop login screen by typing, as a person does, and waits for the screen to go."""
    run.find("text", "E-mail", timeout=60)
    # A program still busy starting may drop or misplace the first keys: a person looks at the fields and types
    # again what did not arrive, then presses Sign in if Enter went unheard. The fields are looked for again each
    # time: a login page laid out again (its width class settling) holds new ones, and the old nodes would never
    # show what was typed.
    for attempt in range(3):
        email = run.find("text", "E-mail", timeout=20)
        password_field = run.find("password text", "Password", timeout=20)
        if (email.text or "") != account:
            run.click(email)
            run._rawinput().keyCombo("<Control>a")
            run.type(account)
        if len(password_field.text or "") != len(password):
            run.click(password_field)
            run._rawinput().keyCombo("<Control>a")
            run.type(password)
        try:
            # A program starting on a busy machine takes seconds to show what was typed.
            run._wait(lambda: _fields_hold(run, account, password), 15, "the typed e-mail and password")
            break
        except ScenarioError:
            if attempt == 2:
                raise
    mark = run.server_log_size()
    run.key("Return")
    try:
        run.wait_server_log("POST /user/authenticate 200", timeout=20, since=mark)
    except ScenarioError:
        run.click(run.find("push button", "Sign in"))
        run.wait_server_log("POST /user/authenticate 200", timeout=30, since=mark)
    run.gone("text", "E-mail", timeout=40)


def drawer_entry(run, name, timeout=20, max_x=40):
    """The drawer's row `name`: the one at the window's left, under the top bar (the top bar may hold a button
    of the same name)."""
    def lookup():
        rows = [b for b in run.find_all("push button", name) if b.position[0] < max_x and b.position[1] > 60]
        return rows[0] if rows else None
    return run._wait(lookup, timeout, "the drawer's entry %r" % name)


def open_from_drawer(run, name, max_x=40):
    """Opens the drawer from the top bar's menu button and presses its row `name` once it is wholly on screen:
    scrolled to in the drawer when the drawer is taller than the window."""
    run.click(run.find("push button", "Menu", timeout=30))

    def in_drawer(b):
        extents = run.extents(b)
        (x, y), _ = extents
        return x < max_x and y > 60 and run.in_view(b, whole=True, extents=extents)

    def entry():
        rows = [b for b in run.find_all("push button", name) if in_drawer(b)]
        return rows[0] if rows else None

    def slid_in():
        # Any of the drawer's rows wholly on screen: it has come in (its rows move while it slides).
        return any(in_drawer(b) for b in run.find_all("push button", None) if (b.name or "").strip())
    run._wait(slid_in, 20, "the drawer to slide in")
    row = entry()
    if row is None:
        # Below the drawer's visible part: rolled to with the wheel (the top bar's button of that name is not in
        # a scrolled page).
        for b in run.find_all("push button", name, showing=False):
            if run._scroll_pane(b) is not None and run.scroll_into_view(b, whole=True) and in_drawer(b):
                row = b
                break
    if row is None:
        row = run._wait(entry, 20, "the drawer's %s entry" % name)
    run.click(row, step="drawer")


# ---- the kiosk ----

KIOSK_UNITS = ("Aile Nord", "Aile Sud", "Unité Iris")  # the demonstration kiosk's care units, in order
KIOSK_ROOMS = ["Chambre %d" % (100 * u + n) for u in (2, 3, 4) for n in range(1, 11)]  # ten a unit


def drawer_open(run):
    """Whether the drawer is on screen: its row of the page shown (screen readers hear it as the current page)
    wholly inside the window."""
    return any(run.on_screen(b, whole=True) for b in run.find_all("push button", None)
               if (b.description or "") == "Current page")


def kiosk_grid(run, timeout=90):
    """Waits for the kiosk's live grid (its first room card on the tree)."""
    run.wait_output("KioskPage: showing", timeout=timeout)
    return run.find("label", "Chambre 201", timeout=30)


def room_card(run, room, timeout=20):
    """The card of `room` ("Chambre 207"): the button named after the room."""
    return run.find("push button", re.compile(r"^%s\b" % re.escape(room)), timeout=timeout, showing=False)


def kiosk_page_shows_whole(run, node):
    """Whether all of `node` lies in the visible part of the kiosk page (the pane that scrolls the grid, not the
    row of cards it may sit in): the geometry check takes a text at a scrolled pane's edge for one reached by
    scrolling, so a page left scrolled at rest, its top under the top bar, passes it."""
    page = run._scroll_pane(room_card(run, "Chambre 201"))
    (px, py), (pw, ph) = run.extents(page)
    (x, y), (w, h) = run.extents(node)
    return px <= x and x + w <= px + pw and py <= y and y + h <= py + ph


def open_sensor_panel(run, room, account="support@karvo.demo.example", organization="Résidence Les Tilleuls"):
    """Signs the maker's `account` in, picks `organization`, taps `room` on the kiosk page and presses the room
    details' settings button. Returns the sensor edit panel (the dialog "SensorEdit")."""
    log_in(run, account)
    tile = run.find("push button", organization, timeout=60, showing=False)
    run.scroll_into_view(tile)
    run.click(tile, step="organization chosen")
    open_from_drawer(run, "Kiosk")
    kiosk_grid(run)
    card = room_card(run, room)
    run.scroll_into_view(card)
    run.click(card, step="room tapped")
    return settings_panel(run)


def settings_panel(run):
    """From the open room details, the settings button: the sensor edit panel (the dialog "SensorEdit")."""
    details = run.find("dialog", "SensorDetails", timeout=30)
    # The settings button is an icon: its tooltip is what names it.
    settings = run._wait(lambda: ([b for b in run.find_all("push button", None, root=details)
                                   if (b.name or b.description or "") == "Sensor settings"] or [None])[0],
                         20, "the room details' settings button")
    run.click(settings, step="settings pressed")
    return run.find("dialog", "SensorEdit", timeout=30)


def long_press(run, node, until_role, until_name, timeout=20):
    """Holds a real press on `node` until the widget it opens shows (the long press fires while held), then
    lets go."""
    check(run.on_screen(node), "the %r button is not on screen" % node.name)
    (x, y), (w, h) = node.position, node.size
    raw = run._rawinput()
    # A press the program missed while still busy starting (the window re-laid out under it) is pressed again,
    # as a person would.
    for attempt in range(3):
        shown = run.find_all(until_role, until_name)
        if shown:  # the last press opened it after all
            return shown[0]
        raw.press(int(x + w / 2), int(y + h / 2))
        try:
            return run.find(until_role, until_name, timeout=timeout / 2 if attempt < 2 else timeout)
        except ScenarioError:
            if attempt == 2:
                raise
        finally:
            raw.release(int(x + w / 2), int(y + h / 2))
        time.sleep(1)


def card_text(card):
    """What a person reads on the card: its name, its description and every label inside."""
    parts = [card.name or "", card.description or ""]
    for n in card.findChildren(lambda c: c.roleName == "label", recursive=True):
        if n.name:
            parts.append(n.name)
    return " | ".join(p for p in parts if p)


ACTIONS = {"en": "Take in charge: ", "fr": "Prendre en charge : ", "nl": "In behandeling nemen: "}


def pill_name(room, language="en"):
    """The accessible name of a card's "Take in charge" pill: the action, the alert and the room ("Take in
    charge: fall, Chambre 202"), so that a screen reader tells one room's from another's."""
    return re.compile(r"^%s[^,]+, %s$" % (re.escape(ACTIONS[language]), re.escape(room)))


def card_alerting(run, room):
    """Whether the room's card shows an open alert: its "Take in charge" pill is there."""
    card = room_card(run, room)
    return bool(run.find_all("push button", pill_name(room), root=card, showing=False))


def card_pill(run, room, timeout=20):
    """The "Take in charge" pill of the room's card (found afresh: a card is rebuilt when its state changes)."""
    def lookup():
        found = run.find_all("push button", pill_name(room), root=room_card(run, room, timeout=5), showing=False)
        shown = [p for p in found if run.on_screen(p)]
        return shown[0] if shown else None
    return run._wait(lookup, timeout, "the take-in-charge pill of %s on screen" % room)


def wait_alerting(run, room, alerting=True, timeout=40):
    run._wait(lambda: card_alerting(run, room) == alerting, timeout,
              "%s to %s" % (room, "show its alert" if alerting else "leave the alert look"))


def press_answers(run, timeout=10):
    """A press on the kiosk gets its answer: the care-unit selector opens its list, and a second press closes
    it. Returns how long the list took to open."""
    selector = run.find("push button", "Care units")
    run.click(selector)
    before = time.monotonic()
    run.find("push button", "Aile Sud", timeout=timeout)
    answered = time.monotonic() - before
    run.click(selector)
    run.gone("push button", "Aile Sud", timeout=timeout)
    return answered


# ---- what a person sees: the screenshots' gallery and the geometry of what shows ----

def check_geometry(run, name, app=None, window=None):
    """The showing texts, dialogs and tables of the screen just photographed are checked (geometry.py): a fault
    fails the scenario; TEVRA_E2E_GEOMETRY=report only prints the faults, 0 turns the check off. Found faults are
    written beside the screenshot (<step>-geometry.txt)."""
    mode = os.environ.get("TEVRA_E2E_GEOMETRY", "1")
    if mode in ("", "0"):
        return []
    import geometry
    screen = None
    if app is None:
        if run.tevra is None or run.tevra.poll() is not None:
            return []
        app, window = run.app(), run.window_box()
        screen = (0, 0) + tuple(run.size)
    found = geometry.problems(app, window, screen)
    # What moves (a panel sliding in or out, a list laid out again) is seen again until two looks agree: the
    # faults are those of the screen at rest.
    for _ in range(6):
        if not found:
            break
        time.sleep(0.3)
        again = geometry.problems(app, window, screen)
        if again == found:
            break
        found = again
    if found:
        path = os.path.join(run.artifacts, re.sub(r"\.png$", "", name) + "-geometry.txt")
        with open(path, "w") as f:
            f.write("\n".join(found) + "\n")
        text = "e2e: %s: %d geometry faults (%s):\n  %s" % (name, len(found), path, "\n  ".join(found[:12]))
        if mode == "1":
            raise ScenarioError(text)
        print(text)
    return found


def write_gallery(folder):
    """index.html beside a run's screenshots, every step's picture under its name, and the suite's index of
    every scenario's gallery one folder up, so a reviewer sees a whole run at a glance."""
    import html
    try:
        shots = sorted(n for n in os.listdir(folder) if n.endswith(".png"))
    except OSError:
        return
    name = os.path.basename(folder)
    parts = ["<!doctype html><meta charset='utf-8'><title>%s</title><h1>%s</h1>" % ((html.escape(name),) * 2)]
    for shot in shots:
        notes = os.path.join(folder, shot[:-4] + "-geometry.txt")
        extra = ""
        if os.path.exists(notes):
            extra = "<pre>%s</pre>" % html.escape(open(notes).read())
        parts.append("<figure><figcaption>%s</figcaption><img src='%s' style='max-width:100%%;border:1px solid #888'>"
                     "%s</figure>" % (html.escape(shot), html.escape(shot), extra))
    if os.path.exists(os.path.join(folder, "failure.txt")):
        parts.append("<h2>failure</h2><pre>%s</pre>" % html.escape(open(os.path.join(folder, "failure.txt")).read()))
    tmp = os.path.join(folder, ".index.html")
    with open(tmp, "w") as f:
        f.write("\n".join(parts))
    os.replace(tmp, os.path.join(folder, "index.html"))
    top = os.path.dirname(folder)
    runs = sorted(d for d in os.listdir(top) if os.path.exists(os.path.join(top, d, "index.html")))
    tmp = os.path.join(top, ".index-%d.html" % os.getpid())
    with open(tmp, "w") as f:
        f.write("<!doctype html><meta charset='utf-8'><title>scenarios</title><h1>scenarios</h1><ul>%s</ul>" %
                "".join("<li><a href='%s/index.html'>%s</a></li>" % (html.escape(d), html.escape(d)) for d in runs))
    os.replace(tmp, os.path.join(top, "index.html"))
