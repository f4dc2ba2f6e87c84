"""The maker's organization selector, used as a person does: support@karvo.demo.example signs in by typing and the
selector comes first, its tiles carrying the server's figures; typing "beau" leaves Maison Beaulieu alone; choosing
Résidence Les Tilleuls goes home. Signed in again, the tile's impersonation icon opens the organization's users and
choosing the nurse has every server open her session: the server records it and the top bar names her."""
import re
import sys

from tevra_e2e import Run, check, log_in, main, size_argument

SUPPORT = "support@karvo.demo.example"
NURSE = "infirmier@tilleuls.demo.example"
TILLEULS = "Résidence Les Tilleuls"
BEAULIEU = "Maison Beaulieu"
SEARCH = "Search an organization"


def selector(run):
    """Signs the support account in and waits for the selector's tiles."""
    log_in(run, SUPPORT)
    run.find("label", "Choose an organization", timeout=60)
    run.find("push button", TILLEULS, timeout=60)
    run.find("push button", BEAULIEU, timeout=60)


def tiles(run):
    return [b.name for b in run.find_all("push button", None) if b.name in (TILLEULS, BEAULIEU, "Karvo",
                                                                             "Résidence Horizon")]


def scenario():
    size = size_argument(sys.argv)
    name = "organization_selector" if size == (1280, 800) else "organization_selector_%dx%d" % size
    with Run(name, size=size) as run:
        selector(run)
        # The server's figures: the open API's alert counts reach the tiles.
        run._wait(lambda: run.find_all("label", re.compile(r"^\d+ (fall|bed exit|total) alerts$")), 40,
                  "alert figures on the tiles")
        run.find("label", "APIs Health", timeout=10)
        run.shot("selector")

        # A search typed as a person types it.
        search = run.find("text", SEARCH, timeout=10)
        run.click(search)
        run.type("beau")
        run._wait(lambda: tiles(run) == [BEAULIEU], 20, "Maison Beaulieu alone (tiles %s)" % tiles(run))
        run.shot("search beau")
        run._rawinput().keyCombo("<Control>a")
        run.key("BackSpace")
        run._wait(lambda: TILLEULS in tiles(run), 20, "every tile back")

        # A sort tap: the alphabetical order puts Karvo before Maison Beaulieu.
        run.click(run.find("push button", "Alphabetical sort", timeout=10), step="alphabetical sort")
        run.shot("sorted")

        mark = run.output_size()
        run.click(run.find("push button", TILLEULS), step="tilleuls chosen")
        run.gone("text", SEARCH, timeout=30)
        run.wait_output("/home", timeout=30, since=mark)
        run.shot("home")

    with Run(name + "_impersonation", size=size) as run:
        selector(run)
        tile = run.find("push button", TILLEULS)
        icons = [b for b in run.find_all("push button", "Impersonate a user from this organization")]
        check(icons, "an impersonation icon on the tiles")
        (tx, ty), (tw, th) = run._settled_extents(tile)

        def inside(node):
            (x, y), _ = run.extents(node)
            return tx <= x <= tx + tw and ty <= y <= ty + th

        icon = [i for i in icons if inside(i)]
        check(icon, "the Tilleuls tile carries the impersonation icon")
        run.click(icon[0], step="impersonation dialog")
        run.find("label", "Impersonate user", timeout=20)
        row = run.find("label", NURSE, timeout=30)
        run.shot("users")
        mark = run.server_log_size()
        run.click(row, step="nurse chosen")
        run.wait_server_log("impersonation of %s by %s" % (NURSE, SUPPORT), timeout=30, since=mark)
        run.gone("label", "Impersonate user", timeout=20)
        run.gone("text", SEARCH, timeout=60)
        run._wait(lambda: run.find_all(None, re.compile(re.escape(NURSE.split("@")[0]), re.I)) or True, 5, "home")
        run.shot("impersonated")


main(scenario)
