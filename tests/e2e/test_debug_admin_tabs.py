"""The maker's administrator tabs of the debug overlay, reached as a person does: the support account signs in by
typing, picks its organization, and seven quick clicks on the bottom bar's version open the overlay. The Stores tab shows
the organization's roomsets and its data tree, the Syncers tab one card per running syncer, the Network tab the three
servers by their loopback base URLs with rows as wide as the header, and the Logging tab the live log, which Clear
Logs empties."""
import re
import subprocess
import sys

from tevra_e2e import Run, check, log_in, main, size_argument

SUPPORT = "support@karvo.demo.example"
ADMIN_TABS = ["General", "Security", "System", "Kiosk Reset", "Stores", "Syncers", "Network", "Profiling", "Database",
              "Logging"]
SERVER_URL = re.compile(r"^http://127\.0\.0\.1:\d+$")
PATH_ROW = re.compile(r"^  (GET|POST|PUT|DELETE|PATCH) /")
SYNCER_TITLE = re.compile(r"^\w+ \(http://127\.0\.0\.1:\d+\)$")


def seven_clicks(run, node):
    """Seven real clicks at the node's centre, as quick as a person's (straight to XTEST: a click through the
    accessibility registry takes about a second, and the gesture counts seven within 3 s)."""
    (x, y), (w, h) = run._settled_extents(node)
    check(run.on_screen(node), "%r is on screen" % node.name)
    subprocess.run(["xdotool", "mousemove", "--sync", str(int(x + w / 2)), str(int(y + h / 2)),
                    "click", "--repeat", "7", "--delay", "150", "1"], env=run.env, capture_output=True, timeout=20,
                   check=True)


def tab_buttons(run):
    return [b.name for b in run.find_all("push button", None) if b.name in ADMIN_TABS]


def open_tab(run, title, shows):
    """Presses the tab button `title` and waits for the label `shows` of its body."""
    run.click(run.find("push button", title, timeout=10))
    return run.find("label", shows, timeout=10, showing=False)


def scenario():
    size = size_argument(sys.argv)
    name = "debug_admin_tabs" if size == (1280, 800) else "debug_admin_tabs_%dx%d" % size
    with Run(name, size=size) as run:
        log_in(run, SUPPORT)
        # The demonstration server lists the maker's own organization to its support account (it has no
        # administrators' organization report), so the choice is "karvo".
        run.click(run.find("push button", "Karvo", timeout=40), step="organization chosen")
        bottom = run.find("label", re.compile(r"^v\d"), timeout=40)
        seven_clicks(run, bottom)
        run.find("label", "Local Tevra Administration", timeout=20)
        run._wait(lambda: tab_buttons(run) == ADMIN_TABS, 10, "the tabs in order %s" % (ADMIN_TABS,))

        # Stores: the chosen organization, its roomsets, and the data tree's organization node (collapsed).
        open_tab(run, "Stores", "Store State")
        run.find("label", "karvo", timeout=20, showing=False)
        run.find("label", "Atelier", timeout=20, showing=False)
        heading = run.find("label", "Data Tree View", timeout=10, showing=False)
        run.scroll_into_view(heading)
        node = run.find(None, "🏢 karvo", timeout=10, showing=False)
        run.shot("stores")
        # A person opens the tree: the servers that reported the organization appear under it.
        run.scroll_into_view(node)
        run.click(node, step="organization node opened")
        run._wait(lambda: any(n.name.startswith("🌐 http://127.0.0.1:") for n in run.find_all(None, None)), 10,
                  "a source node under the organization")
        run.shot("stores, tree open")
        # The store actions: a refresh waits for the organizations already there; the translation report opens
        # its dialog when keys were missing (and printing it empties the collector), else says none is.
        refresh = run.find("push button", "Refresh stores", timeout=10, showing=False)
        run.scroll_into_view(refresh, whole=True)
        run.click(refresh)
        run.transient("Stores refreshed successfully")
        report = run.find("push button", "Translation Report", timeout=10, showing=False)
        run.scroll_into_view(report, whole=True)
        run.click(report)
        run._wait(lambda: run.find_all("label", "✅ Aucune clé de traduction manquante !")
                  or run.find_all("push button", "Afficher dans la console"), 10, "the translation report")
        if run.find_all("push button", "Afficher dans la console"):
            run.find("label", re.compile(r"^🚨 Rapport des clés manquantes \(\d+\)$"), timeout=10)
            run.shot("translation report")
            run.click(run.find("push button", "Afficher dans la console"))
            run.find("label", "Rapport affiché dans la console et collecteur réinitialisé", timeout=10)
            run.gone("push button", "Afficher dans la console", timeout=10)

        # Syncers: one card per running syncer, each titled by its class and server.
        open_tab(run, "Syncers", "Individual Syncers")
        run._wait(lambda: len(run.find_all("label", SYNCER_TITLE, showing=False)) >= 3, 20,
                  "a card per running syncer")
        cards = run.find_all("label", SYNCER_TITLE, showing=False)
        total = run.find("label", "Total Syncers:", timeout=10)
        values = [c.name for c in total.parent.children if c.name != "Total Syncers:"]
        check(values == [str(len(cards))], "one card per syncer: %d cards, Total Syncers %s" % (len(cards), values))
        run.shot("syncers")

        # Network: the three servers' base URLs; an opened server's path rows span the header's width.
        open_tab(run, "Network", "Network Table (Expandable Rows)")
        run._wait(lambda: len(run.find_all(None, SERVER_URL, showing=False)) >= 3, 20,
                  "three servers' base URLs in the network table")
        # The name column of the header and of each level's row: the same left edge and width, so the figures
        # stand under their headings.
        header = run.find("label", "Name", timeout=10)
        server = run.find_all("label", SERVER_URL)[0]
        run.click(server, step="a server opened")
        run._wait(lambda: len(run.find_all("label", PATH_ROW)) > 0, 10, "a path row under the server")
        (hx, _), (hw, _) = run._settled_extents(header)
        for row in (server, run.find_all("label", PATH_ROW)[0]):
            (x, _), (w, _) = run._settled_extents(row)
            check(abs(x - hx) <= 4 and abs(w - hw) <= 4,
                  "%r spans the name column (x %d, width %d; header x %d, width %d)" % (row.name, x, w, hx, hw))
        run.shot("network")

        # Logging: the live log follows the session.
        open_tab(run, "Logging", "Logging Configuration")
        run.find("label", "Live Logs", timeout=10)
        run.find("label", re.compile(r"^Log Categories \(\d+\)$"), timeout=10)
        run.shot("logging")
        # Cleared, the viewer is empty until the next line (its notice shows for a second only).
        run.click(run.find("push button", "Clear Logs", timeout=10))
        run.find("label", "No logs yet. Use smartPrint() or smartDebugPrint() to see live logs here.", timeout=10,
                 showing=False)
        run.shot("logging, cleared")

        run.click(run.find("push button", "Close"), step="closed")
        run.gone("label", "Local Tevra Administration", timeout=10)


main(scenario)
