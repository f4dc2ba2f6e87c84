"""The profile menu in a narrow window, where it holds the organization and care unit choices the top bar shows
beside it when wide. The maker's support signs in, picks "tilleuls", and in a window 900 px wide picks one care
unit on the menu's care units page; its language page turns the screen French, and English again; last, its
organization page (searched) switches to "Résidence Horizon", whose rooms the page then shows, the search kept."""
import re
import subprocess
import sys

from tevra_e2e import Run, ScenarioError, check, log_in, main

SUPPORT = "support@karvo.demo.example"
NARROW = 900


def open_menu(run, profile="Profile", language="Language"):
    """The profile menu; pressed again when a top bar rebuilt under the press (an organization switched) missed it."""
    for attempt in range(3):
        run.click(run.find("push button", profile, timeout=30))
        try:
            return run.find("push button", re.compile(r"^%s \(" % language), timeout=10)
        except ScenarioError:
            if attempt == 2:
                raise


def scenario():
    with Run("desktop_profile_menu", size=(1280, 800)) as run:
        log_in(run, SUPPORT)
        tile = run.find("push button", "Résidence Les Tilleuls", timeout=60, showing=False)
        run.scroll_into_view(tile)
        run.click(tile)
        run.find("push button", "Profile", timeout=60)
        subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "tevra", "windowsize", "--sync",
                        str(NARROW), str(run.size[1])], env=run.env, capture_output=True, timeout=20)
        run._wait(lambda: run.window_box()[2] == NARROW, 20, "the window to be %d wide" % NARROW)

        # The care units page: one unit taken off the grid, its mark gone; back to the menu's first page.
        open_menu(run)
        run.shot("narrow profile menu")
        run.click(run.find("push button", "Care units", timeout=10))
        run.find("label", "Care units", timeout=10)
        run.shot("care units page")
        run.click(run.find("push button", "Unité Iris", timeout=10), step="unit iris off")
        run._wait(lambda: not [s for s in run.find_all("label", None) if (s.name or "") == "Unité Iris"
                               and s.position[0] < NARROW // 2], 20, "the grid to leave Unité Iris out")
        # Profile closes the menu after a choice, and opens it again on the page shown last.
        run.click(run.find("push button", "Profile", timeout=10), step="profile closes")
        run.gone("push button", "Back", timeout=10)
        run.click(run.find("push button", "Profile", timeout=10), step="profile reopens")
        run.find("label", "Care units", timeout=10)
        run.click(run.find("push button", "Back", timeout=10))

        # The language page: French, then English again.
        run.click(run.find("push button", re.compile(r"^Language \("), timeout=10))
        # A language chosen turns the menu, back on its first page, and the screen behind it at once.
        run.click(run.find("push button", "Français", timeout=10))
        run.find("label", "Chambres sous surveillance", timeout=20)
        run.shot("french")
        run.click(run.find("push button", re.compile(r"^Langue \("), timeout=20))
        run.click(run.find("push button", "English", timeout=10))
        run.find("label", "Rooms under monitoring", timeout=20)
        run.shot("english again")

        # The organization page: searched, then another organization chosen.
        run.click(run.find("push button", "Résidence Les Tilleuls", timeout=10))
        run.find("label", "Organization", timeout=10)
        search = run.find("text", "Search...", timeout=10)
        run.click(search)
        run.type("hori")
        run._wait(lambda: not run.find_all("push button", "Résidence Les Tilleuls"), 10, "the search to filter")
        run.shot("organizations searched")
        run.click(run.find("push button", "Résidence Horizon", timeout=10))
        # The page follows: horizon's care unit and rooms.
        run.find("label", "Bloc A", timeout=30)
        run.gone("label", "Aile Nord", timeout=30)
        # The page rebuilt for the new organization keeps the search typed, and its filter.
        check(run.find("text", "Search...", timeout=10).text == "hori", "the search typed is kept after the choice")
        check(not run.find_all("push button", "Résidence Les Tilleuls"), "the search still filters after the choice")
        run.shot("horizon chosen")
        # Profile still toggles the menu, which stayed open on the organization page.
        run.click(run.find("push button", "Profile", timeout=10), step="profile closes after the switch")
        run.gone("text", "Search...", timeout=10)
        run.click(run.find("push button", "Profile", timeout=10), step="profile reopens after the switch")
        run.find("text", "Search...", timeout=10)

main(scenario)
