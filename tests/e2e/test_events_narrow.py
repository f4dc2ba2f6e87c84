"""The events screen's filters in a narrow window. A medical administrator opens Events at 1280 px: the filters
are a row of dropdowns. Narrowed to the last 7 days, the window made 560 px wide (below 600 px, where the row no longer holds them) shows
one "Filters" button instead; its sheet lists the alert types, care units and rooms as check boxes, and a type
toggled there changes the list at once: only that type's alerts are listed, or none of them. "Apply" closes the
sheet, and "Clear filters" beside the button resets every filter: the type is back, with the default period's
alerts."""
import collections
import re
import subprocess

from tevra_e2e import Run, check, log_in, main, open_from_drawer

MEDADMIN = "medadmin@tilleuls.demo.example"
PERIODS = re.compile(r"^(Today|Yesterday|Last 7 days|Last 30 days|Older)$")
TYPES = ("Fall", "Bed exit", "Long absence from bed", "No return to bed", "Orientation change")
NARROW = 560


def listed_types(run):
    """How many alerts of each type the list has built (the entries near its visible part; a row's or a card's
    type is a label of the type's name)."""
    names = (run._name_or_none(n) for n in run.find_all("label", None, showing=False))
    return collections.Counter(name for name in names if name in TYPES)


def events_count(run):
    """The alert loading chip's count of the alerts listed ("11 events")."""
    chip = run.find("label", re.compile(r"^\d+ events?$"), timeout=20)
    return int(chip.name.split()[0])


def scenario():
    with Run("events_narrow", size=(1280, 800)) as run:
        log_in(run, MEDADMIN)
        open_from_drawer(run, "Events")
        run._wait(lambda: run.find_all("label", PERIODS), 90, "the period sections")
        # The last 7 days: a list short enough to be read whole at each step.
        run.click(run.find("push button", "Last 3 months", timeout=20), step="date menu")
        run.click(run.find("push button", "Last 7 days", timeout=20), step="last 7 days")
        run._wait(lambda: not run.find_all("label", re.compile(r"^(Last 30 days|Older)$"), showing=False), 30,
                  "the sections older than 7 days to go")
        check(not run.find_all("push button", "Filters"), "the wide window shows the narrow layout's button")
        before = run._wait(lambda: listed_types(run), 30, "the alerts' types")
        run.shot("wide filters")

        subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "tevra", "windowsize", "--sync",
                        str(NARROW), str(run.size[1])], env=run.env, capture_output=True, timeout=20)
        run._wait(lambda: run.window_box()[2] == NARROW, 20, "the window to be %d wide" % NARROW)
        button = run.find("push button", "Filters", timeout=20)
        run.gone("push button", "Last 7 days", timeout=10)
        # Types, care units and rooms count as set filters (all are chosen at start): the reset stands beside it.
        run.find("push button", "Clear filters", timeout=10)
        week = events_count(run)
        run.shot("narrow filters")

        run.click(button, step="filters sheet")
        run.find("label", "Alert types", timeout=10)
        run.find("label", "Care unit", timeout=10, showing=False)
        kind = before.most_common(1)[0][0]
        box = run.reach("check box", kind)
        was = box.checked
        run.click(box, step="%s toggled" % kind)
        run._wait(lambda: box.checked != was, 10, "the %s box to change" % kind)
        if box.checked:
            run._wait(lambda: set(listed_types(run)) == {kind}, 20, "only the %s alerts listed" % kind)
        else:
            run._wait(lambda: kind not in listed_types(run) and listed_types(run), 20, "the %s alerts to go" % kind)
        run.click(run.reach("push button", "Apply"), step="sheet applied")
        run.gone("label", "Alert types", timeout=10)
        run.shot("filtered")

        # Every filter reset, the period too: the type toggled is listed again, among more alerts than the week's.
        run.click(run.find("push button", "Clear filters", timeout=10), step="filters cleared")
        run._wait(lambda: kind in listed_types(run), 20, "the %s alerts listed again" % kind)
        run._wait(lambda: events_count(run) > week, 20, "the default period's alerts (more than the week's %d)" % week)
        run.shot("cleared")


main(scenario)
