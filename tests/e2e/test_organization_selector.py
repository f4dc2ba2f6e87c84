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
    run.find("push button", TILLEULS, timeout=60, showing=False)
    run.find("push button", BEAULIEU, timeout=60, showing=False)


def tiles(run):
    return [b.name for b in run.find_all("push button", None, showing=False) if b.name in (TILLEULS, BEAULIEU, "Karvo",
                                                                             "Résidence Horizon")]


def scenario():
    size = size_argument(sys.argv)
    name = "organization_selector" if size == (1280, 800) else "organization_selector_%dx%d" % size
    with Run(name, size=size) as run:
        selector(run)
        # The server's figures: the open API's alert counts reach the tiles.
        run._wait(lambda: re.search(r"; \d+ fall alerts", run.find("push button", TILLEULS, showing=False).description
                                    or ""), 40, "the server's alert figures on the Tilleuls tile")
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
        tile = run.find("push button", TILLEULS, showing=False)
        run.scroll_into_view(tile)
        run.click(tile, step="tilleuls chosen")
        run.gone("text", SEARCH, timeout=30)
        run.wait_output("/home", timeout=30, since=mark)
        run.shot("home")

        # Back to the selector through the top bar's organization menu.
        menu = [n for n in run.find_all(None, TILLEULS) if run.extents(n)[0][1] < 60]
        check(menu, "the top bar names the organization")
        run.click(menu[0], step="organization menu")
        run.click(run.find(None, "Organization selector", timeout=20), step="selector again")
        run.find("text", SEARCH, timeout=30)
        tile = run.find("push button", TILLEULS, showing=False)
        run.scroll_into_view(tile, whole=True)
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
        run._wait(lambda: [b for b in run.find_all("push button", None) if b.description == NURSE], 30,
                  "the nurse among the organization's users")
        row = [b for b in run.find_all("push button", None) if b.description == NURSE][0]
        run.shot("users")
        mark = run.server_log_size()
        run.click(row, step="nurse chosen")
        run.wait_server_log("impersonation of %s by %s" % (NURSE, SUPPORT), timeout=30, since=mark)
        run.gone("label", "Impersonate user", timeout=20)
        run.gone("text", SEARCH, timeout=60)
        run.shot("impersonated")
        # The top bar's profile names the user now acting.
        run.click(run.find("push button", "Profile", timeout=30), step="profile")
        run.find("label", NURSE, timeout=20)
        run.shot("profile of the nurse")


main(scenario)
