"""An administrator opens Care units from the drawer and edits "Aile Nord" in its side panel: a new name typed in
place, "Europe/Paris" picked, close follow-up switched on from the keyboard (the zone's choice one Tab stop, the
switch a toggle read as off, then on), each held by the server at once with the unit's
rights as they were; then Alt+Down on the first room and Save: the server holds both rooms' new places."""
import sys
import time
import urllib.parse

from tevra_e2e import Run, check, log_in, main, open_from_drawer, size_argument

ADMIN = "admin@tilleuls.demo.example"
UNIT = "Aile Nord"
RENAMED = "Aile Nord Est"
ZONE = "Europe/Paris"


def held(run, label):
    """What the server holds of a tilleuls care unit, by label (None when it holds none)."""
    query = urllib.parse.urlencode({"organization": "tilleuls"})
    for unit in run.control("GET", "/roomsets?" + query):
        if unit["label"] == label:
            return unit
    return None


def scenario():
    size = size_argument(sys.argv)
    name = "care_unit_edit" if size == (1280, 800) else "care_unit_edit_%dx%d" % size
    with Run(name, size=size) as run:
        log_in(run, ADMIN)
        open_from_drawer(run, "Care units")
        row = run.find("list item", UNIT, timeout=40)
        before = held(run, UNIT)
        check(before is not None and before["rooms"] >= 2, "the server holds %s with rooms: %r" % (UNIT, before))
        run.click(run.find("push button", "Edit", root=row), step="edit panel")
        run.find("label", UNIT, timeout=20)

        # The name: a click on it, the new text typed over the old, Enter.
        run.click(run.find("push button", "Name", timeout=20))
        field = run.find("text", "Name", timeout=10)
        run._rawinput().keyCombo("<Control>a")
        run.type(RENAMED)
        run.key("Return", step="name typed")
        run._wait(lambda: held(run, RENAMED) is not None, 20, "the server to hold the name %s" % RENAMED)
        run.find("label", RENAMED, timeout=20)
        check(field is not None, "the name field was there")

        # The zone: the field starts with the zone shown as selected; select it all and type over it.
        run.click(run.find("text", "Time zone"))
        run._rawinput().keyCombo("<Control>a")
        run.type("Paris")
        run.click(run.find("list item", ZONE, timeout=10), step="zone picked")
        run._wait(lambda: held(run, RENAMED)["timezone"] == ZONE, 20, "the server to hold the zone %s" % ZONE)
        check(held(run, RENAMED)["label"] == RENAMED, "the zone edit kept the new name: %r" % held(run, RENAMED))

        # The zone's choice is one Tab stop (not one per zone): from its field, Tab reaches the close follow-up
        # switch, which a screen reader hears as a toggle, off; Space turns it on.
        toggle = run.find("toggle button", "Close follow-up", timeout=10)
        run.scroll_into_view(toggle)
        run.click(run.find("text", "Time zone"), step="zone field again")
        run.key("Tab")
        run._wait(lambda: toggle.focused, 10, "Tab to reach the close follow-up switch from the zone's field")
        check(not toggle.checked, "the close follow-up switch reads on before it was switched")
        run.key("space", step="close follow-up on")
        run._wait(lambda: held(run, RENAMED)["featureCloseFollowUpEnabled"] is True, 20,
                  "the server to hold close follow-up on")
        run._wait(lambda: toggle.checked, 10, "the switch to read on")
        run.click(run.find("push button", "Time zone"), step="zone list closed")  # its focus opened it again
        run.gone("list item", ZONE, timeout=10)
        after = held(run, RENAMED)
        check(after["timezone"] == ZONE and after["authorizedUsers"] == before["authorizedUsers"],
              "the other settings stay: %r" % after)

        # The order: the unit's first room one place down with Alt+Down, then Save. Its row is scrolled to (the
        # switch above moved the panel), no further than onto the screen: inside a page scrolled past it, GTK 3
        # gives the row's name, in a widget with a window of its own, no place on screen.
        first = before["roomLabels"][0]
        row = run.reach("list item", first)
        # A click on the room's name puts the keyboard focus on its row (the row's middle holds its switches).
        # The name column starts after the drag handle; the click goes there by the row's own extents, which
        # AT-SPI keeps right in a scrolled list where it loses its cells'.
        check(run.on_screen(row), "the first row %s is not on screen" % first)
        (x, y), (w, h) = run.extents(row)
        run._rawinput().click(int(x + 70), int(y + h / 2))
        time.sleep(0.3)
        run._rawinput().keyCombo("<Alt>Down")
        # A move shows Discard and Save; where the rows went is read on the server after the save (the moved row
        # keeps the focus, and the list may scroll the row above it out of view).
        discard = run.find("push button", "Discard", timeout=10)
        # The order's Save stands beside Discard (the name field's own check button is also "Save").
        saves = [n for n in run.find_all("push button", "Save")
                 if abs(run.extents(n)[0][1] - run.extents(discard)[0][1]) < 20]
        check(len(saves) == 1, "one Save beside Discard: %d" % len(saves))
        save = saves[0]
        run.shot("room moved")
        order = before["roomOids"]
        # The success popup closes after 3 s, sooner than a search of the tree may find it: a screenshot shows it.
        run.click(save, step="order saved")
        run._wait(lambda: held(run, RENAMED)["roomOids"][:2] == [order[1], order[0]], 20,
                  "the server to hold the new order")
        run.gone("push button", "Discard", timeout=20)
        run.shot("order kept")


main(scenario)
