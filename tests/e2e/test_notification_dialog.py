"""An administrator adds a call channel from the notifications screen: "Add notification", a label, a Belgian
mobile number, the care unit "Aile Nord" and the range 08:00-20:00, then saves; the server holds the channel with
its scope and schedule, the dialog closes and the list shows it. "Test" on the new channel, for a fall in one of
its rooms, is followed until the call is completed. Then a webhook channel's URL is edited and saved, and the
server holds the new URL."""
import json
import sys
import time

from tevra_e2e import Run, check, log_in, main, open_from_drawer

ADMIN = "admin@tilleuls.demo.example"
LABEL = "Garde de jour"
NUMBER = "470123456"
WEBHOOK = "Webhook astreinte"
NEW_URL = "https://astreinte.tilleuls.demo.example/v2/alertes"


def held(run):
    return {c["label"]: c for c in run.control("GET", "/channels?organization=tilleuls")}


def roomset_oid(run, label):
    for rs in run.control("GET", "/roomsets?organization=tilleuls"):
        if rs["label"] == label:
            return rs["oid"]
    raise AssertionError("no care unit %r" % label)


def reach(run, role, name, timeout=20):
    """The node inside the dialog's scrolling body, rolled into view with the wheel over the body (the body only
    scrolls down in this scenario: what is looked for comes further down the form). Looked up again after each
    turn: a part the form rebuilt is a new node."""
    node = run.find(role, name, timeout=timeout, showing=False)
    pane = run._scroll_pane(node)
    check(pane is not None, "%s %r is in no scrolling page" % (role, name))
    (sx, sy), (sw, sh) = run.extents(pane)
    raw = run._rawinput()
    raw.absoluteMotion(int(sx + sw // 2), int(sy + sh // 2))
    for _ in range(80):
        shown = [n for n in run.find_all(role, name) if run.in_view(n)]
        if shown:
            return shown[0]
        raw.click(int(sx + sw // 2), int(sy + sh // 2), 5)
        time.sleep(0.1)
    run.shot("not reached")
    raise AssertionError("%s %r could not be scrolled into view" % (role, name))


def pick_time(run, shown, time):
    """Opens the time field that shows `shown` and picks `time` in its list (the field is named by its text)."""
    run.click(reach(run, "push button", shown), step="list of %s" % shown)
    option = run.find("push button", time, timeout=10, showing=False)
    check(run.scroll_into_view(option, whole=True), "the option %s shown whole in its list" % time)
    run.click(option, step="%s picked" % time)
    run.gone("push button", shown, timeout=10)


def off_the_edges(run, title, button):
    """The dialog's title and its footer's last button stand inside its frame, not on its edges."""
    dialog = run.find("dialog", None, timeout=20)
    (dx, dy), (dw, dh) = run._settled_extents(dialog)
    (tx, ty), _ = run.extents(run.find("label", title, root=dialog))
    (bx, by), (bw, bh) = run.extents(run.find("push button", button, root=dialog))
    check(tx - dx >= 12 and ty - dy >= 8, "the title %r is on the dialog's edge: %r in %r" % (title, (tx, ty), (dx, dy)))
    check(dx + dw - (bx + bw) >= 12 and dy + dh - (by + bh) >= 8,
          "%r is on the dialog's edge: %r in %r" % (button, (bx, by, bw, bh), (dx, dy, dw, dh)))


def scenario():
    with Run("notification_dialog", size=(1280, 800)) as run:
        log_in(run, ADMIN)
        open_from_drawer(run, "Notifications")
        run.find("list item", "Appel de nuit", timeout=40)
        run.click(run.find("push button", "Add notification"), step="add pressed")
        off_the_edges(run, "Add notification", "Save changes")

        label = run.find("text", "Label", timeout=20)
        run.click(label)
        run.type(LABEL)
        run.click(reach(run, "text", "Phone number"))
        run.type(NUMBER)
        run.shot("call form")

        run.click(reach(run, "toggle button", "Aile Nord"), step="Aile Nord chosen")

        run.click(reach(run, "radio button", "Active during time ranges"), step="time ranges chosen")
        # A new range runs from 19:00 to 08:00: the end first, so each time named is on one field only.
        pick_time(run, "08:00", "20:00")
        pick_time(run, "19:00", "08:00")
        run.shot("schedule 08:00-20:00")

        save = run.find("push button", "Save changes")
        run._wait(lambda: save.sensitive, 20, "the save button to be enabled")
        run.click(save, step="save pressed")
        run._wait(lambda: LABEL in held(run), 20, "the server to hold the new channel")
        channel = held(run)[LABEL]
        check(NUMBER in channel["description"], "the number in the channel: %r" % channel)
        check([s["roomsetOid"] for s in channel["scopes"]] == [roomset_oid(run, "Aile Nord")],
              "the scope is Aile Nord: %r" % channel["scopes"])
        items = json.loads(channel["scheduleBuilderContent"] or "{}").get("items", [])
        check([(i["startTime"], i["endTime"]) for i in items] == [("08:00", "20:00")],
              "the schedule 08:00-20:00: %r" % channel["scheduleBuilderContent"])
        run.gone("push button", "Save changes", timeout=20)
        run.find("list item", LABEL, timeout=30)
        run.shot("channel listed")

        row = run.find("list item", LABEL)
        run.click(run.find("push button", "Edit", root=row), step="edit the new channel")
        run.click(run.find("push button", "Test", timeout=20), step="test pressed")
        config = run.find("dialog", "NotificationTestConfig", timeout=20)
        run.click(run.find("push button", "Room", root=config), step="room list")
        run.click(run.find("push button", "Chambre 201", timeout=10), step="Chambre 201 chosen")
        start = run.find("push button", "Start test", root=config)
        run._wait(lambda: start.sensitive, 10, "the start button to be enabled")
        run.click(start, step="test started")
        run.wait_server_log("(Chambre 201), alert type 5", timeout=20)
        tracking = run.find("dialog", "NotificationTestTracking", timeout=20)
        run.find("label", "Completed", root=tracking, timeout=40)
        run.shot("tracking dialog")
        run.click(run.find("push button", "Close", root=tracking), step="tracking closed")
        run.gone("dialog", "NotificationTestTracking", timeout=20)
        run.click(run.find("push button", "Cancel"), step="dialog left unchanged")
        run.gone("push button", "Save changes", timeout=20)

        row = run.find("list item", WEBHOOK)
        run.click(run.find("push button", "Edit", root=row), step="edit webhook")
        url = reach(run, "text", "Webhook URL *")
        run.click(url)
        # The old URL selected whole and typed over, as in the other forms (a BackSpace a character took 15 s).
        run._rawinput().keyCombo("<Control>a")
        run.type(NEW_URL)
        run.shot("webhook form")
        save = run.find("push button", "Save changes")
        run._wait(lambda: save.sensitive, 20, "the save button to be enabled")
        run.click(save)
        run._wait(lambda: NEW_URL in json.dumps(held(run).get(WEBHOOK, {})), 20, "the server to hold the new URL")
        run.gone("push button", "Save changes", timeout=20)
        run.shot("webhook saved")


main(scenario)
