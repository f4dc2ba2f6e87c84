"""A room's detections switched from the care unit edit panel, as wide rows and as narrow cards. An administrator
edits "Aile Sud": in the rooms table, the first room's fall detection goes off, then on again, each held by the
server. The window is then made narrow, as on a small laptop, and the panel opened again: the rooms are cards, and in the first one bed
exit detection goes off; the server then holds that room's bed exit off and its other detections as they were."""
import subprocess
import urllib.parse

from tevra_e2e import Run, check, log_in, main, open_from_drawer

ADMIN = "admin@tilleuls.demo.example"
UNIT = "Aile Sud"
NARROW = 560


def held(run, label=UNIT):
    query = urllib.parse.urlencode({"organization": "tilleuls"})
    for unit in run.control("GET", "/roomsets?" + query):
        if unit["label"] == label:
            return unit
    raise AssertionError("the server holds no care unit %r" % label)


def detections(run, room):
    return held(run)["detections"][room]


def switch_in(run, root, name):
    node = run.find("toggle button", name, root=root, timeout=20, showing=False)
    run.scroll_into_view(node, whole=True)
    return node


def scenario():
    with Run("care_unit_rooms", size=(1280, 800)) as run:
        log_in(run, ADMIN)
        open_from_drawer(run, "Care units")
        row = run.find("list item", UNIT, timeout=40)
        first = held(run)["roomLabels"][0]
        before = detections(run, first)
        check(before["fall"] and before["bedExit"], "%s starts with fall and bed exit on: %r" % (first, before))
        run.click(run.find("push button", "Edit", root=row), step="edit panel")
        room_row = run.reach("list item", first)

        # The row's fall switch: off, then on again, each held by the server.
        run.click(switch_in(run, room_row, "Fall detection"), step="fall detection off")
        run.transient("Fall detection switched off", timeout=20, showing=False)
        run._wait(lambda: not detections(run, first)["fall"], 20, "the server to hold %s's fall off" % first)
        run.click(switch_in(run, run.reach("list item", first), "Fall detection"), step="fall detection on")
        run._wait(lambda: detections(run, first)["fall"], 20, "the server to hold %s's fall on again" % first)

        # Narrow: the panel closed, the window made narrow, the panel opened again shows the rooms as cards.
        run.key("Escape", step="panel closed")
        run.gone("push button", "Sort alphabetically", timeout=20)
        subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "tevra", "windowsize", "--sync",
                        str(NARROW), str(run.size[1])], env=run.env, capture_output=True, timeout=20)
        run._wait(lambda: run.window_box()[2] == NARROW, 20, "the window to be %d wide" % NARROW)
        unit = run.reach("list item", UNIT)
        run.click(run.find("push button", "Edit", root=unit, timeout=20), step="edit panel, narrow")
        name = run.reach("label", first)
        card = name
        while card is not None and card.roleName != "list item":
            card = card.parent
        check(card is not None, "%s is shown in no card" % first)
        run.shot("room cards")
        run.click(switch_in(run, card, "Bed exit"), step="bed exit off")
        run._wait(lambda: not detections(run, first)["bedExit"], 20, "the server to hold %s's bed exit off" % first)
        after = detections(run, first)
        check(after["fall"] and after["longTermMissing"] == before["longTermMissing"] and
              after["noBedReturn"] == before["noBedReturn"], "the other detections stay: %r" % after)
        run.shot("bed exit off")


main(scenario)
