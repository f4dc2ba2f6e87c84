"""An administrator narrows a channel to chosen rooms and deletes another from its dialog. "Appel de nuit" reaches
all of Aile Nord: in its dialog, Aile Nord's selection mode goes to "Chosen rooms", which starts from none with
its room list open; Chambre 203 and 205 are ticked and the list closed. Saved, the server's channel reaches those
two rooms of Aile Nord only. A test of
it for one of those rooms is followed to its end; one of "Appel direction", a line nobody answers, ends in an
error whose raw events are read. "SMS Aile Sud" is deleted from its own dialog:
asked first, then gone from the server and the list."""
import json

from tevra_e2e import Run, check, log_in, main, open_from_drawer

ADMIN = "admin@tilleuls.demo.example"
CHANNEL = "Appel de nuit"
DROPPED = "SMS Aile Sud"
UNANSWERED = "Appel direction"
UNIT = "Aile Nord"
ROOMS_IN = ("Chambre 203", "Chambre 205")


def held(run):
    return {c["label"]: c for c in run.control("GET", "/channels?organization=tilleuls")}


def unit_rooms(run, label):
    for rs in run.control("GET", "/roomsets?organization=tilleuls"):
        if rs["label"] == label:
            return rs["oid"], dict(zip(rs["roomLabels"], rs["roomOids"]))
    raise AssertionError("no care unit %r" % label)


def edit(run, label):
    row = run.find("list item", label, timeout=30)
    run.click(run.find("push button", "Edit", root=row), step="edit %s" % label)
    return run.find("push button", "Save changes", timeout=20)


def scenario():
    with Run("notification_scope", size=(1280, 800)) as run:
        unit_oid, rooms = unit_rooms(run, UNIT)
        log_in(run, ADMIN)
        open_from_drawer(run, "Notifications")
        save = edit(run, CHANNEL)

        # Aile Nord's rooms one by one: the mode switch, the list opened, one room taken out.
        run.click(run.reach("toggle button", "%s: All sensors" % UNIT), step="chosen rooms mode")
        # Chosen rooms start from none, the list open: two rooms ticked, then the list closed.
        run.reach("push button", "%s: 0 of %d sensors" % (UNIT, len(rooms)))
        for room in ROOMS_IN:
            run.click(run.reach("check box", room), step="%s ticked" % room)
        count = run.reach("push button", "%s: %d of %d sensors" % (UNIT, len(ROOMS_IN), len(rooms)))
        run.click(count, step="room list closed")
        run._wait(lambda: not run.find_all("check box", ROOMS_IN[0]), 10, "the room list to close")
        run.shot("two rooms")
        run._wait(lambda: save.sensitive, 20, "the save button to be enabled")
        run.click(save, step="saved")
        run.gone("push button", "Save changes", timeout=20)
        wanted = sorted(rooms[label] for label in ROOMS_IN)

        def scoped():
            scopes = held(run)[CHANNEL]["scopes"]
            return [(s["roomsetOid"], sorted(s.get("rooms") or [])) for s in scopes]
        run._wait(lambda: scoped() == [(unit_oid, wanted)], 20, "the server's channel to reach the two rooms")

        # A test of it, for one of its two rooms, followed to its end.
        edit(run, CHANNEL)
        run.click(run.find("push button", "Test", timeout=20), step="test pressed")
        config = run.find("dialog", "NotificationTestConfig", timeout=20)
        run.click(run.find("push button", "Room", root=config), step="room list")
        run.click(run.find("push button", ROOMS_IN[0], timeout=10), step="first room chosen")
        start = run.find("push button", "Start test", root=config)
        run._wait(lambda: start.sensitive, 10, "the start button to be enabled")
        run.click(start, step="test started")
        tracking = run.find("dialog", "NotificationTestTracking", timeout=20)
        run.find("label", "Completed", root=tracking, timeout=40)
        run.click(run.find("push button", "Close", root=tracking), step="tracking closed")
        run.gone("dialog", "NotificationTestTracking", timeout=20)
        run.click(run.find("push button", "Cancel"), step="dialog left unchanged")
        run.gone("push button", "Save changes", timeout=20)

        # The director's line is never answered: its test ends in an error, whose raw events are opened.
        # It reaches no care unit yet: Aile Nord is given to it for the test, which offers that unit's rooms.
        edit(run, UNANSWERED)
        run.click(run.reach("toggle button", UNIT), step="Aile Nord for the director")
        run.click(run.find("push button", "Test", timeout=20), step="director's test pressed")
        config = run.find("dialog", "NotificationTestConfig", timeout=20)
        start = run.find("push button", "Start test", root=config)
        run.click(run.find("push button", "Room", root=config), step="room list")
        run.click(run.find("push button", "Chambre 202", timeout=10), step="Chambre 202 chosen")
        run._wait(lambda: start.sensitive, 10, "the start button to be enabled")
        run.click(start, step="director's test started")
        tracking = run.find("dialog", "NotificationTestTracking", timeout=20)
        details = run.find("push button", "Details (2 events)", root=tracking, timeout=40)
        run.shot("test failed")
        run.click(details, step="details opened")
        events = run.find("text", None, root=tracking, timeout=10, showing=False)
        run._wait(lambda: "no-answer after 30 s" in events.text and "[ERROR]" in events.text, 10,
                  "the raw events with their error")
        run.shot("raw events")
        run.click(run.find("push button", "Close", root=tracking), step="tracking closed")
        run.gone("dialog", "NotificationTestTracking", timeout=20)
        # Left without saving the unit given for the test.
        run.click(run.find("push button", "Cancel"), step="director's dialog left")
        if run._wait(lambda: run.find_all("label", "Unsaved changes") or
                     (not run.find_all("push button", "Save changes") and ["closed"]), 10, "the dialog's answer")[0] \
                != "closed":
            run.click(run.find("push button", "Leave"), step="changes left")
        run.gone("push button", "Save changes", timeout=20)
        check(not held(run)[UNANSWERED]["scopes"], "the director's line was saved with a scope")

        # The SMS channel deleted from its own dialog.
        edit(run, DROPPED)
        # The dialog's own, in its header (the list's row has a button of that name too, under the dialog).
        delete = run._wait(lambda: [b for b in run.find_all("push button", "Delete") if b.position[1] < 40], 20,
                           "the dialog's delete button")[0]
        run.click(delete, step="delete pressed in the dialog")
        question = run.find("dialog", "NotificationDelete", timeout=20)
        run.click(run.find("push button", "Delete", root=question, timeout=10), step="deletion confirmed")
        run._wait(lambda: DROPPED not in held(run), 20, "the server to drop %r" % DROPPED)
        run.gone("push button", "Save changes", timeout=20)
        run._wait(lambda: not run.find_all("list item", DROPPED, showing=False), 20, "the list to drop %r" % DROPPED)
        check(CHANNEL in held(run), "the other channel is kept: %s" % json.dumps(sorted(held(run))))
        run.shot("channel deleted")


main(scenario)
