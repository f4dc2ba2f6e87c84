"""A medical administrator opens Events from the drawer: the period sections of the server's alerts; in edit
mode one alert is hidden through the confirmation: the server answers the hide and the alert is folded into a
hidden run; the notification mode asks the server for the notification events."""
import re
import sys

from tevra_e2e import Run, check, log_in, main, open_from_drawer, size_argument

MEDADMIN = "medadmin@tilleuls.demo.example"
PERIODS = re.compile(r"^(Today|Yesterday|Last 7 days|Last 30 days|Older)$")


def scenario():
    size = size_argument(sys.argv)
    name = "events" if size == (1280, 800) else "events_%dx%d" % size
    with Run(name, size=size) as run:
        log_in(run, MEDADMIN)
        open_from_drawer(run, "Events")
        run._wait(lambda: run.find_all("label", PERIODS), 90, "the period sections")
        sections = [n.name for n in run.find_all("label", PERIODS)]
        check(sections, "no period section")
        run.shot("alert list")

        run.click(run.find("push button", "Edit alerts", timeout=30), step="edit mode")
        boxes = run._wait(lambda: run.find_all("check box", re.compile(r"^select ")), 20, "the selection boxes")
        run.click(boxes[0], step="alert selected")
        run.find("label", "1 selected", timeout=10)
        mark = run.server_log_size()
        run.click(run.find("push button", "Hide", timeout=10), step="hide pressed")
        dialog = run.find("dialog", None, timeout=20)
        run.click(run.find("push button", "Hide", root=dialog), step="hide confirmed")
        run.wait_server_log("/report/alerts/hide 200", timeout=30, since=mark)
        run.find("label", re.compile(r"alerts hidden$"), timeout=20, showing=False)
        # The alert is folded into a hidden run at once.
        run.find("label", re.compile(r"^1 hidden alert$|^\d+ hidden alerts$"), timeout=30)
        run.shot("alert hidden")

        mark = run.server_log_size()
        run.click(run.find("push button", "View notification events", timeout=20), step="notification mode")
        run.wait_server_log("/report/notification-events 200", timeout=60, since=mark)
        run.find("label", "Notification events", timeout=40, showing=False)
        run.shot("notification events")


main(scenario)
