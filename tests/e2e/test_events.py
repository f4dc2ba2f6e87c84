"""A medical administrator opens Events from the drawer: the period sections of the server's alerts; in edit
mode one alert is hidden through the confirmation: the server answers the hide and the alert is folded into a
hidden run; the notification mode asks the server for the notification events. The alert rows' four columns and
the notification events' seven stand in one line from row to row, the latter under their headers."""
import os
import re
import sys

from tevra_e2e import Run, check, check_columns, log_in, main, open_from_drawer, size_argument

MEDADMIN = "medadmin@tilleuls.demo.example"
PERIODS = re.compile(r"^(Today|Yesterday|Last 7 days|Last 30 days|Older)$")
# A row's name holds its date and time.
ROW = re.compile(r"\d\d:\d\d")


def table_rows(run, cells):
    """The rows on the screen with at least `cells` cells, as (name, cells)."""
    return [(r.name, list(r.children)) for r in run.find_all(None, ROW)
            if r.roleName != "push button" and r.childCount >= cells]


def alert_rows_in_columns(run):
    """Type, date, care unit and room: each row's cells in the same columns as the first row's."""
    rows = table_rows(run, 4)
    check(len(rows) >= 3, "fewer than three alert rows on the screen")
    check_columns(run, rows[0][1][:4], rows[1:], "alert rows")


def notification_events_in_columns(run):
    timeline = run.find("table column header", "Timeline", timeout=20, showing=False)
    header = list(timeline.parent.children)
    check(len(header) == 7, "the notification events' header has %d cells" % len(header))
    check_columns(run, header, table_rows(run, 7), "notification events")


def scenario():
    size = size_argument(sys.argv)
    name = "events" if size == (1280, 800) else "events_%dx%d" % size
    with Run(name, size=size) as run:
        log_in(run, MEDADMIN)
        open_from_drawer(run, "Events")
        run._wait(lambda: run.find_all("label", PERIODS), 90, "the period sections")
        sections = [n.name for n in run.find_all("label", PERIODS)]
        check(sections, "no period section")
        alert_rows_in_columns(run)
        run.shot("alert list")

        # The download writes the listed alerts as a workbook into the run's Downloads.
        downloads = os.path.join(run.home, "Downloads")
        os.makedirs(downloads, exist_ok=True)
        run.click(run.find("push button", "Download", timeout=20), step="download")
        run.find("push button", "Save", timeout=30)
        run.key("Escape", step="save dialog dismissed")
        books = run._wait(lambda: [f for f in os.listdir(downloads) if f.endswith(".xlsx") and not f.startswith(".")],
                          60, "the workbook in Downloads")
        check(open(os.path.join(downloads, books[0]), "rb").read(2) == b"PK", "the workbook is no zip file")

        # "This week" narrows the list to this week's alerts: no section older than seven days.
        run.click(run.find("push button", "Last 3 months", timeout=20), step="date menu")
        run.click(run.find("push button", "This week", timeout=20), step="this week")
        run._wait(lambda: not run.find_all("label", re.compile(r"^(Last 30 days|Older)$")), 30,
                  "the sections older than a week to go")
        run.shot("this week")

        run.click(run.find("push button", "Edit alerts", timeout=30), step="edit mode")
        boxes = run._wait(lambda: run.find_all("check box", re.compile(r"^select ")), 20, "the selection boxes")
        run.click(boxes[0], step="alert selected")
        run.find("label", "1 selected", timeout=10)
        mark = run.server_log_size()
        run.click(run.find("push button", "Hide", timeout=10), step="hide pressed")
        dialog = run.find("dialog", None, timeout=20)
        run.click(run.find("push button", "Hide", root=dialog))
        # The snack bar lives 2 s: looked for first, the server's log after.
        run.transient(re.compile(r"alerts hidden$"), timeout=30, showing=False)
        run.shot("hide confirmed")
        run.wait_server_log("/report/alerts/hide 200", timeout=30, since=mark)
        # The alert is folded into a hidden run at once.
        run.find("label", re.compile(r"^1 hidden alert$|^\d+ hidden alerts$"), timeout=30)
        run.shot("alert hidden")

        mark = run.server_log_size()
        run.click(run.find("push button", "View notification events", timeout=20), step="notification mode")
        run.wait_server_log("/report/notification-events 200", timeout=60, since=mark)
        run.find("label", "Notification events", timeout=40, showing=False)
        run._wait(lambda: len(table_rows(run, 7)) >= 2, 30, "the notification event rows")
        notification_events_in_columns(run)
        run.shot("notification events")


main(scenario)
