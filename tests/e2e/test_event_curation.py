"""The events screen's grouping as the maker's support curates alerts of "tilleuls": in edit mode two alerts of
one room are selected and grouped: the server answers the grouping and the list shows one row for both; that row
selected offers "Ungroup", which the server answers too, and both alerts have rows of their own again."""
import re
import sys
import time

from tevra_e2e import Run, check, log_in, main, open_from_drawer, size_argument

SUPPORT = "support@karvo.demo.example"
PERIODS = re.compile(r"^(Today|Yesterday|Last 7 days|Last 30 days|Older)$")
BOX = re.compile(r"^select (\S+)$")


def boxes(run):
    """The selection boxes on the screen, {alert id: (box, room)}, the room read on the box's row."""
    out = {}
    for box in run.find_all("check box", BOX):
        rooms = [n.name for n in box.parent.findChildren(lambda c: re.match(r"^Chambre \d+$", c.name or ""),
                                                         recursive=True)]
        if rooms and run.in_view(box, whole=True):
            out[BOX.match(box.name).group(1)] = (box, rooms[0])
    return out


def box_of(run, alert):
    found = [b for b in run.find_all("check box", "select " + alert, showing=False)]
    return found[0] if found else None


def scenario():
    size = size_argument(sys.argv)
    name = "event_curation" if size == (1280, 800) else "event_curation_%dx%d" % size
    with Run(name, size=size) as run:
        log_in(run, SUPPORT)
        tile = run.find("push button", "Résidence Les Tilleuls", timeout=60, showing=False)
        run.scroll_into_view(tile)
        run.click(tile, step="organization chosen")
        open_from_drawer(run, "Events")
        run._wait(lambda: run.find_all("label", PERIODS), 90, "the period sections")
        run.click(run.find("push button", "Edit alerts", timeout=30), step="edit mode")
        run._wait(lambda: boxes(run), 20, "the selection boxes")

        # Two alerts of one room, the first pair on the screen.
        # The list rolled on with the wheel until a room shows twice.
        x, y, w, h = run.window_box()

        def pair():
            seen = {}
            for alert, (_, room) in boxes(run).items():
                if room in seen:
                    return seen[room], alert, room
                seen[room] = alert
            for _ in range(3):
                run._pointer(x + w // 2, y + h * 2 // 3, "b5c")
            time.sleep(0.3)
            return None
        first, second, room = run._wait(pair, 40, "two alerts of one room on the screen")
        run.click(box_of(run, first), step="first alert selected")
        run.click(box_of(run, second), step="second alert selected")
        run.find("label", "2 selected", timeout=10)
        mark = run.server_log_size()
        run.click(run.find("push button", "Group", timeout=10), step="group pressed")
        run.transient(re.compile(r"^\d+ alerts grouped$"), timeout=30, showing=False)
        run.wait_server_log("/report/alerts/group 200", timeout=30, since=mark)
        # One row for both: one of the two boxes is gone.
        run._wait(lambda: (box_of(run, first) is None) != (box_of(run, second) is None), 30,
                  "one row for the grouped alerts")
        parent = first if box_of(run, first) is not None else second
        child = second if parent == first else first
        box = box_of(run, parent)
        run.scroll_into_view(box)
        run.shot("grouped")

        if not box.checked:
            run.click(box, step="group selected")
        run._wait(lambda: run.find_all("push button", "Ungroup"), 10, "the Ungroup button")
        mark = run.server_log_size()
        run.click(run.find("push button", "Ungroup", timeout=10), step="ungroup pressed")
        run.transient(re.compile(r"^\d+ alerts ungrouped$"), timeout=30, showing=False)
        run.wait_server_log("/report/alerts/group 200", timeout=30, since=mark)
        run._wait(lambda: box_of(run, child) is not None and box_of(run, parent) is not None, 30,
                  "both alerts of %s with rows of their own again" % room)
        time.sleep(0.5)
        run.shot("ungrouped")
        check(box_of(run, first) and box_of(run, second), "a row went after the ungrouping")


if __name__ == "__main__":
    main(scenario)
