"""The administration lists follow the change just made, without a restart: an administrator adds the care unit
"Unité Lys" (no rooms, so its Delete is offered), moves "Chambre 201" from "Aile Nord" into it from the room's
details, and the care units list shows 9 and 1 rooms at once, Lys's Delete withdrawn and Aile Nord's panel without
the room; then a doctor's role changed to Medical administrator is listed as such as soon as it is saved."""
import re
import sys
import time
import urllib.parse

from tevra_e2e import Run, check, kiosk_grid, log_in, main, open_from_drawer, room_card, size_argument

ADMIN = "admin@tilleuls.demo.example"
DOCTOR = "medecin@tilleuls.demo.example"
NEW = "Unité Lys"
ROOM = "Chambre 201"


def held(run):
    query = urllib.parse.urlencode({"organization": "tilleuls"})
    return {u["label"]: u for u in run.control("GET", "/roomsets?" + query)}


def row_texts(run, name):
    row = run.find("list item", name, timeout=20)
    return [n.name for n in run.find_all("label", None, root=row)]


def room_count(run, name):
    counts = [t for t in row_texts(run, name) if re.fullmatch(r"\d+", t or "")]
    return int(counts[0]) if counts else None


def reach(run, role, name, timeout=20):
    """The node inside its dialog's scrolling body, rolled into view with the wheel over the body (a node under
    the dialog's button bar is shown to AT-SPI but gets no click)."""
    node = run.find(role, name, timeout=timeout, showing=False)
    pane = run._scroll_pane(node)
    check(pane is not None, "%s %r is in no scrolling page" % (role, name))
    (sx, sy), (sw, sh) = run.extents(pane)
    raw = run._rawinput()
    raw.absoluteMotion(int(sx + sw // 2), int(sy + sh // 2))

    def in_pane(n):
        (x, y), (w, h) = run.extents(n)
        return run.on_screen(n) and y >= sy and y + h <= sy + sh
    for _ in range(80):
        shown = [n for n in run.find_all(role, name) if in_pane(n)]
        if shown:
            return shown[0]
        raw.click(int(sx + sw // 2), int(sy + sh // 2), 5)
        time.sleep(0.1)
    raise AssertionError("%s %r could not be scrolled into view" % (role, name))


def scenario():
    with Run("lists_follow", size=size_argument(sys.argv)) as run:
        log_in(run, ADMIN)
        open_from_drawer(run, "Care units")
        run.find("list item", "Aile Nord", timeout=40)
        run.click(run.find("push button", "Add care unit"), step="add panel")
        run.click(run.find("text", "Name", timeout=20))
        run.type(NEW)
        run.click(run.find("push button", "Save"))
        run._wait(lambda: NEW in held(run), 20, "the server to hold %s" % NEW)
        run.find("list item", NEW, timeout=20)
        run._wait(lambda: run.find("push button", "Delete", root=run.find("list item", NEW)).sensitive, 10,
                  "the empty unit's Delete to be offered")
        run.shot("unit added")

        # The move, from the room's details on the kiosk page.
        open_from_drawer(run, "Kiosk")
        kiosk_grid(run)
        card = room_card(run, ROOM)
        run.scroll_into_view(card)
        run.click(card, step="room tapped")
        details = run.find("dialog", "SensorDetails", timeout=30)
        run.click(run.find("push button", "Aile Nord", root=details), step="care unit to edit")
        run.click(run.find("push button", "Aile Nord", root=details), step="care units offered")
        run.click(run.find("push button", NEW, root=details), step="%s picked" % NEW)
        run.click(run.find("push button", "Move to this care unit", root=details), step="moved")
        run._wait(lambda: ROOM in held(run)[NEW]["roomLabels"], 20, "the server to move the room")
        run.key("Escape")
        run.gone("dialog", "SensorDetails", timeout=20)

        open_from_drawer(run, "Care units")
        run._wait(lambda: room_count(run, "Aile Nord") == 9 and room_count(run, NEW) == 1, 10,
                  "the list to count 9 and 1 rooms (it counts %r and %r)" % (room_count(run, "Aile Nord"),
                                                                           room_count(run, NEW)))
        check(not run.find("push button", "Delete", root=run.find("list item", NEW)).sensitive,
              "the unit that now holds a room still offers its deletion")
        run.shot("counts followed")
        run.click(run.find("push button", "Edit", root=run.find("list item", "Aile Nord")), step="Aile Nord panel")
        run.find("list item", "Chambre 202", timeout=20, showing=False)
        check(not run.find_all("list item", ROOM, showing=False), "Aile Nord's panel still lists %s" % ROOM)
        run.shot("panel followed")
        run.key("Escape")

        # A role change, listed as saved.
        open_from_drawer(run, "Users")
        row = run.find("list item", DOCTOR, timeout=40)
        check("Medical staff" in [n.name for n in run.find_all("label", None, root=row)],
              "the doctor starts as medical staff")
        run.click(run.find("push button", "Edit", root=row), step="edit doctor")
        run.click(reach(run, "radio button", "Medical administrator"), step="role chosen")
        save = run.find("push button", "Save changes")
        run._wait(lambda: save.sensitive, 10, "the save button to be enabled")
        run.click(save, step="role saved")
        run.gone("push button", "Save changes", timeout=20)
        run._wait(lambda: "Medical administrator" in [n.name for n in run.find_all(
                  "label", None, root=run.find("list item", DOCTOR))], 10, "the row to show the new role")
        run.shot("role followed")


main(scenario)
