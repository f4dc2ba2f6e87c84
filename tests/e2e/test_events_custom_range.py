"""The events screen's "Custom range" at the end of a month, on a demonstration date (the program's clock on the
29th of December 2026, whatever day the scenario runs): the first calendar opens on the first day of the
period ("Last 3 months", the 30th of September); its month stepped with the wheel over its days, one month a
notch, into December carries the 30th into a month whose 30th is still to come: the day comes back to today,
the program stays up and "Apply" names the chosen days on the date button. Each notch is checked on the
calendar's own account of its day (what a screen reader is told)."""
import re
from datetime import datetime

from tevra_e2e import Run, check, log_in, main, open_from_drawer

MEDADMIN = "medadmin@tilleuls.demo.example"
TODAY = "2026-12-29"
RANGE = re.compile(r"^(\d+)/(\d+) - (\d+)/(\d+)$")


def day_of(calendar):
    """The (year, month, day) a calendar tells assistive technologies it shows ("December 29, 2026")."""
    return datetime.strptime(calendar.description, "%B %d, %Y").date()


def step_month(run, calendar, wheel, expected, what):
    """One notch of the wheel over the calendar's days: up is a month back, down a month forward."""
    (x, y), (w, h) = run._settled_extents(calendar)
    run._pointer(x + w / 2, y + h * 2 / 3, "b4c" if wheel == "up" else "b5c")
    run._wait(lambda: day_of(calendar) == expected, 10, "%s: the first calendar on %s (it shows %s)" %
              (what, expected, calendar.description))


def scenario():
    with Run("events_custom_range", size=(1280, 800), env={"TEVRA_TEST_TODAY": TODAY}) as run:
        log_in(run, MEDADMIN)
        open_from_drawer(run, "Events")
        run.click(run.find("push button", "Last 3 months", timeout=40), step="period menu")
        run.click(run.reach("push button", "Custom range", timeout=10))
        first = run.find("calendar", "First day", timeout=20)
        last = run.find("calendar", "Last day", timeout=10)
        today = datetime.strptime(TODAY, "%Y-%m-%d").date()
        check(day_of(last) == today, "the last calendar opens on %s, not on today" % last.description)
        start = day_of(first)
        check(start.day > today.day and start.month < today.month,
              "the first calendar opens on %s: no later day of an earlier month to step from" % first.description)
        run.shot("range picker opened")

        # A month back and forward again: each notch moves the month by one, the day kept.
        back = start.replace(month=start.month - 1) if start.month > 1 else start.replace(year=start.year - 1,
                                                                                         month=12)
        step_month(run, first, "up", back, "a month back")
        step_month(run, first, "down", start, "a month forward")
        month = start.month
        while month + 1 < today.month:
            month += 1
            step_month(run, first, "down", start.replace(month=month), "a month forward")
        # Into the current month: the 30th is still to come, today is the last day that may be chosen.
        step_month(run, first, "down", today, "into the current month")
        run.shot("stepped into the current month")
        check(run.tevra.poll() is None, "the program stopped (exit %s)" % run.tevra.poll())

        run.click(run.find("push button", "Apply", timeout=10))
        button = run.find("push button", RANGE, timeout=20)
        check(RANGE.match(button.name).groups() == (str(today.day), "12", str(today.day), "12"),
              "the date button reads %r, not the days chosen" % button.name)
        run.find("label", re.compile(r"^\d+ events?$"), timeout=20)
        run.shot("range applied")


main(scenario)
