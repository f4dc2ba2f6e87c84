"""The maker's debug overlay, opened as a person does: seven quick clicks on the login screen's version show the
base tabs; after the maker's support account signs in by typing, seven clicks on the bottom bar's version add
Profiling and Database. The token section shows the servers' answers, the System tab the role and the screen, the
Database tab its statistics and the Profiling tab the login's measured steps."""
import re
import subprocess
import sys

from gi.repository import GLib

from tevra_e2e import Run, ScenarioError, check, log_in, main, size_argument

SUPPORT = "support@karvo.demo.example"
BASE_TABS = ("General", "Security", "System", "Kiosk Reset")


def seven_clicks(run, find):
    """Seven real clicks at the centre of the node `find` gives, as quick as a person's (the gestures count seven
    within 3 s; a click through the accessibility registry takes about a second, so these go straight to XTEST).
    A node the program rebuilt as it was measured (the login page laid out again) is looked for again."""
    for attempt in range(3):
        node = find()
        try:
            (x, y), (w, h) = run._settled_extents(node)
            check(run.on_screen(node), "%r is on screen" % node.name)
            break
        except (GLib.Error, NotImplementedError):  # a node the program destroyed answers neither
            if attempt == 2:
                raise
    subprocess.run(["xdotool", "mousemove", "--sync", str(int(x + w / 2)), str(int(y + h / 2)),
                    "click", "--repeat", "7", "--delay", "150", "1"], env=run.env, capture_output=True, timeout=20,
                   check=True)


def tab_buttons(run):
    return [b.name for b in run.find_all("push button", None)
            if b.name in ("General", "Security", "System", "Kiosk Reset", "Network", "Profiling", "Database")]


def open_tab(run, title, shows):
    """Presses the tab button `title` and waits for the label `shows` of its body. Under load the first press
    after the overlay opens can go unanswered (seen on 8 to 16 scenarios at once, never alone): the tab is
    pressed again, as a person would when nothing happened, at most three times in all."""
    for attempt in range(3):
        if run.find_all("label", shows, showing=False):
            break
        run.click(run.find("push button", title, timeout=10))
        try:
            run.find("label", shows, timeout=5 if attempt < 2 else 10, showing=False)
            break
        except ScenarioError:
            if attempt == 2:
                raise
    run.shot("tab %s" % title)


def scenario():
    size = size_argument(sys.argv)
    name = "debug_overlay" if size == (1280, 800) else "debug_overlay_%dx%d" % size
    with Run(name, size=size) as run:
        seven_clicks(run, lambda: run.find("label", re.compile(r"^Version v"), timeout=60))
        run.shot("seven clicks on the version")
        run.find("label", "Local Tevra Administration", timeout=20)
        run._wait(lambda: tab_buttons(run) == list(BASE_TABS), 10, "the base tabs %s" % (BASE_TABS,))
        run.find("label", "General Information", timeout=10)
        run.find("label", "JWT Debug Information", timeout=10, showing=False)
        run.shot("general, nobody")
        open_tab(run, "System", "System Information")
        run.gone("label", "Username:", timeout=5)  # no user card before a login
        run.click(run.find("push button", "Close"), step="closed")
        run.gone("label", "Local Tevra Administration", timeout=10)

        log_in(run, SUPPORT)
        # The maker's account chooses an organization first; its pages carry the bottom bar.
        run.click(run.find("push button", "Karvo", timeout=40), step="organization chosen")
        seven_clicks(run, lambda: run.find("label", re.compile(r"^v\d"), timeout=40))
        run.find("label", "Local Tevra Administration", timeout=20)
        run._wait(lambda: tab_buttons(run) == list(BASE_TABS) + ["Network", "Profiling", "Database"], 10,
                  "the base tabs, Network, Profiling and Database")
        # The token section: one "Expires In" row per server. It shows what the servers' who-am-I answers said
        # (43,200 s: "720m 0s"); until one has answered (the desktop's session asks none after its organization is
        # chosen), "N/A".
        heading = run.find("label", "JWT Debug Information", timeout=10, showing=False)
        run.scroll_into_view(heading)
        rows = run.find_all("label", "Expires In:", showing=False)
        check(len(rows) == 3, "three \"Expires In\" rows, found %d" % len(rows))
        answered = "openapi GET /user/whoami 200" in open(run.logs + "/server.log").read()
        expected = "720m 0s" if answered else "N/A"
        run._wait(lambda: len(run.find_all("label", expected, showing=False)) >= 3, 20,
                  "three \"Expires In\" rows reading %s" % expected)
        run.find("label", SUPPORT, timeout=10, showing=False)
        run.shot("general, support")

        open_tab(run, "System", "System Information")
        run.reach("label", "Karvo Admin", timeout=10)
        # The screen row: the window's content area in logical pixels.
        box = run.window_box()
        run.reach("label", "%d x %d" % (box[2], box[3]), timeout=10)

        open_tab(run, "Database", "Fleet Cache (Short Polling)")
        run.find("label", "BoxStore Database (Persistant)", timeout=10)
        results = run.find("text", "Résultats (copiable)", timeout=10)
        run._wait(lambda: results.text.startswith("=== DATABASE/BOXSTORE STATISTICS ==="), 10, "the results text")
        run.shot("database")

        # The session's own traffic: the three servers by their loopback base URLs.
        open_tab(run, "Network", "Network Table (Expandable Rows)")
        run._wait(lambda: len([n for n in run.find_all(None, re.compile(r"^http://127\.0\.0\.1:\d+$"), showing=False)])
                  >= 3, 20, "three servers' base URLs in the network table")
        run.shot("network")

        # The login's steps were measured: the Profiling tab lists them.
        open_tab(run, "Profiling", "Profiling des Performances")
        profiling = run.find("text", "Résultats de profilage", timeout=10)
        run._wait(lambda: profiling.text.startswith("=== PROFILING DES PERFORMANCES ==="), 10, "the profiling report")

        run.click(run.find("push button", "Close"), step="closed again")
        run.gone("label", "Local Tevra Administration", timeout=10)


main(scenario)
