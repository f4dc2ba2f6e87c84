"""An administrator opens two pages from the drawer: the entry of the page shown is the highlighted one (screen
readers hear it as the current page), and the drawer is as wide as the window's width class says, also after the
window is made narrower."""
import subprocess
import sys

from tevra_e2e import Run, check, drawer_entry, log_in, main, size_argument

ADMIN = "admin@tilleuls.demo.example"
CURRENT = "Current page"
# The drawer's rows sit 16 px in from each side of it.
ROW_MARGINS = 32


def drawer_width(window_width):
    if window_width < 600:
        return int(window_width * 0.75)
    if window_width < 1000:
        return int(window_width * 0.35)
    return int(window_width * 0.18)




def open_drawer(run, step):
    run.click(run.find("push button", "Menu", timeout=30))
    entry = drawer_entry(run, "Kiosk")
    run._wait(lambda: run.on_screen(entry, whole=True), 10, "the drawer to slide in")
    run.shot(step)


def current_entries(run):
    return sorted(b.name for b in run.find_all("push button", None)
                  if b.position[0] < 40 and (b.description or "") == CURRENT)


def check_width(run, window_width):
    entry = drawer_entry(run, "Kiosk")
    expected = drawer_width(window_width) - ROW_MARGINS
    run._wait(lambda: abs(entry.size[0] - expected) <= 1, 10,
              "the drawer's rows to be %d wide in a %d wide window (they are %d)" %
              (expected, window_width, entry.size[0]))


def scenario():
    size = size_argument(sys.argv)
    with Run("desktop_drawer_%dx%d" % size, size=size) as run:
        log_in(run, ADMIN)
        open_drawer(run, "drawer on the home page")
        check(current_entries(run) == ["Kiosk"], "the home page's entry is the current one: %s" % current_entries(run))
        # The window is the screen's size (the harness asks the launcher for it).
        check_width(run, run.window_box()[2])

        for page in ("Users", "Care units"):
            run.click(drawer_entry(run, page))
            # The drawer closes and the page goes: the home page's grid leaves with it.
            run.gone("push button", "Chambre 201", timeout=20)
            open_drawer(run, "drawer over " + page)
            check(current_entries(run) == [page], "after opening %s the current entry is %s" %
                  (page, current_entries(run)))

        # A narrower window, another width class: the drawer follows.
        narrow = 900
        subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "tevra", "windowsize", "--sync",
                        str(narrow), str(size[1])], env=run.env, capture_output=True, timeout=20)
        run._wait(lambda: run.window_box()[2] == narrow, 20, "the window to be %d wide" % narrow)
        check_width(run, narrow)
        run.shot("narrow window")


main(scenario)
