"""A medical administrator narrows the events screen's list with each of its wide filters in turn. The date menu's
"Custom range" opens two calendars: the first day moved a month back with the wheel (the calendar's own
account of its day checked), "Apply" names the chosen days on the date button. "Fall" dropped from the types' list leaves one type fewer counted on its button and no fall listed; a care
unit chosen and the rooms emptied ("Select None") and filled again ("Select All") count on theirs; "Clear filters"
brings back the default period. "Reload the events" asks first: cancelled, the dialog closes; confirmed, the
organization's alert cache is cleared and the list is shown again. In the notification events, a custom range is
asked of the server, the text messages are chosen instead of the calls, and a searched recipient is cleared again."""
import calendar
import re
import sys
from datetime import date, datetime

from tevra_e2e import Run, check, log_in, main, open_from_drawer, size_argument

MEDADMIN = "medadmin@tilleuls.demo.example"
PERIODS = re.compile(r"^(Today|Yesterday|Last 7 days|Last 30 days|Older)$")
# The date button of a custom range: "17/11 - 29/12".
RANGE = re.compile(r"^(\d+)/(\d+) - (\d+)/(\d+)$")
TYPES = re.compile(r"^(\d+) alerts?$|^Alert types$")
UNITS = re.compile(r"^(\d+) care units?$|^Care unit$")
ROOMS = re.compile(r"^(\d+) rooms?$|^Rooms$")


def count_of(node):
    m = re.match(r"^(\d+)", node.name)
    return int(m.group(1)) if m else 0


def day_of(node):
    """The day a calendar tells assistive technologies it shows ("December 29, 2026")."""
    return datetime.strptime(node.description, "%B %d, %Y").date()


def pick_custom_range(run, menu, step):
    """The date menu's "Custom range": the first calendar's day a month back, then "Apply"."""
    run.click(menu, step="%s menu" % step)
    run.click(run.reach("push button", "Custom range", timeout=10))
    first = run.find("calendar", "First day", timeout=20)
    run.find("calendar", "Last day", timeout=10)
    run.click(first)  # a day chosen in the middle of the month
    chosen = day_of(first)
    # A notch of the wheel up over its days is a month back.
    (x, y), (w, h) = run.extents(first)
    run._pointer(x + w / 2, y + h * 2 / 3, "b4c")
    back = (chosen.year, chosen.month - 1) if chosen.month > 1 else (chosen.year - 1, 12)
    expected = date(back[0], back[1], min(chosen.day, calendar.monthrange(*back)[1]))
    run._wait(lambda: day_of(first) == expected, 10, "the first calendar a month back on %s (it shows %s)" %
              (expected, first.description))
    run.shot("%s range chosen" % step)
    run.click(run.find("push button", "Apply", timeout=10))
    button = run.find("push button", RANGE, timeout=20)
    first_month, last_month = RANGE.match(button.name).group(2, 4)
    check(first_month != last_month, "the range %r does not begin a month back" % button.name)
    return button


def menu_choice(run, button, item, step):
    """A press on the dropdown `button`, one on its `item`, and Escape to close the list."""
    run.click(button)
    run.click(run.find("push button", item, timeout=10), step=step)
    run.key("Escape")


def scenario():
    size = size_argument(sys.argv)
    name = "events_filters" if size == (1280, 800) else "events_filters_%dx%d" % size
    with Run(name, size=size) as run:
        log_in(run, MEDADMIN)
        open_from_drawer(run, "Events")
        run._wait(lambda: run.find_all("label", PERIODS), 90, "the period sections")

        pick_custom_range(run, run.find("push button", "Last 3 months", timeout=20), "alerts")
        run.find("label", re.compile(r"^\d+ events?$"), timeout=20)

        types = run.find("push button", TYPES, timeout=10)
        offered = count_of(types)
        menu_choice(run, types, "Fall", "fall dropped")
        run._wait(lambda: count_of(run.find("push button", TYPES, timeout=10)) == offered - 1, 10,
                  "one alert type fewer on the types' button")
        run._wait(lambda: not run.find_all("label", "Fall"), 20, "the falls to leave the list")

        units = run.find("push button", UNITS, timeout=10)
        run.click(units)
        run.click(run.find("push button", "Aile Nord", timeout=10), step="care unit toggled")
        run.key("Escape")

        rooms = run.find("push button", ROOMS, timeout=10)
        run.click(rooms)
        run.click(run.find("push button", "Select None", timeout=10))
        run._wait(lambda: run.find_all("push button", "Rooms"), 10, "no room counted")
        run.click(run.find("push button", "Select All", timeout=10), step="every room")
        run.key("Escape")
        run._wait(lambda: count_of(run.find("push button", ROOMS, timeout=10)) > 0, 10, "the rooms counted")

        run.click(run.find("push button", "Clear filters", timeout=10), step="filters cleared")
        run.find("push button", "Last 3 months", timeout=20)
        check(count_of(run.find("push button", TYPES, timeout=10)) == offered, "the alert types are not back")

        # The reload asks first; cancelled, the list stays as it is.
        run.click(run.find("push button", "Reload the events", timeout=10))
        run.find("label", "Reload the alerts", timeout=10)
        run.click(run.find("push button", "Cancel", timeout=10), step="reload cancelled")
        run.gone("label", "Reload the alerts", timeout=10)
        run.click(run.find("push button", "Reload the events", timeout=10))
        run.click(run.find("push button", "Reset", timeout=10))
        run.transient("The alert cache of tilleuls was cleared", timeout=20)
        run.gone("label", "Reload the alerts", timeout=10)
        run._wait(lambda: run.find_all("label", PERIODS), 60, "the period sections again")
        run.shot("alerts reloaded")

        run.click(run.find("push button", "View notification events", timeout=20), step="notification mode")
        run.find("label", "Notification events", timeout=40, showing=False)
        mark = run.server_log_size()
        pick_custom_range(run, run.find("push button", re.compile(r"^(Last|This|Today|Date)"), timeout=20),
                          "notification")
        run.wait_server_log("/report/notification-events 200", timeout=30, since=mark)

        # The calls are listed at first; the text messages chosen instead.
        run.click(run.find("push button", "Call", timeout=10))
        mark = run.server_log_size()
        run.click(run.find("push button", "SMS", timeout=10), step="text messages chosen")
        run.find("push button", "SMS", timeout=10)
        run.wait_server_log("/report/notification-events 200", timeout=30, since=mark)

        search = run.find("text", "Search a recipient", timeout=10)
        run.click(search)
        run.type("nobody")
        mark = run.server_log_size()
        run.key("Return", step="recipient searched")
        run.wait_server_log("/report/notification-events 200", timeout=30, since=mark)
        mark = run.server_log_size()
        run.click(run.find("push button", "Clear filters", timeout=10), step="search cleared")
        run.wait_server_log("/report/notification-events 200", timeout=30, since=mark)
        check(search.text == "", "the search field still holds %r" % search.text)


main(scenario)
