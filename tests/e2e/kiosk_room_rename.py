"""On the kiosk, a room renamed from its details and a sensor card's help card. A room tapped asks for a personal
login (the administrator of "tilleuls"); the name pressed in the details' header turns into a field, Escape keeps
the name, and a new name typed and saved reaches the server (its care unit lists it) and shows in the header and
on the grid's card. The help mark of an offline or disabled sensor's card opens the help card of that state and
room, where it was tapped; a press beside it closes it."""
import re
import sys

from tevra_e2e import Run, check, kiosk_grid, main, room_card, size_argument

ROOM = "Chambre 206"
NEW_NAME = "Chambre 206 bis"
ADMIN = "admin@tilleuls.demo.example"
PASSWORD = "demo-pass-27"
HELP = "What does this state mean?"
# A help mark's state: its title and message on the help card.
STATES = {
    "Sensor offline": "The sensor does not answer.",
    "Sensor disabled": "The sensor is switched off for this room.",
}


def personal_login(run):
    run.find("label", "Personal login", timeout=20)
    run.click(run.find("text", "E-mail", timeout=20))
    run.type(ADMIN)
    run.key("Return")
    run.type(PASSWORD)
    run.key("Return", step="signed in")
    run.click(run.find("push button", "Not now", timeout=30), step="no pattern")


def labels_on_server(run):
    return [label for unit in run.control("GET", "/roomsets?organization=tilleuls") for label in unit["roomLabels"]]


def card_of(node):
    """The room card holding `node`: its nearest ancestor that is a button named after a room."""
    parent = node.parent
    while parent is not None:
        if parent.roleName == "push button" and re.match(r"^Chambre \d+", parent.name or ""):
            return parent
        parent = parent.parent
    return None


def help_card(run):
    """The help marks on the grid, the first one on screen tapped: its card shows the state's title, message and
    room, near the tap; a press outside closes it."""
    marks = run._wait(lambda: [m for m in run.find_all("push button", HELP, showing=False)], 30,
                      "a sensor card with a help mark")
    mark = marks[0]
    card = card_of(mark)
    check(card is not None, "the help mark is in no room card")
    room = re.match(r"^(Chambre \d+)", card.name).group(1)
    run.scroll_into_view(mark, whole=True)
    (mx, my), (mw, mh) = run._settled_extents(mark)
    run.click(mark, step="help mark of %s" % room)
    title = run._wait(lambda: [n for n in run.find_all("label", None) if n.name in STATES and abs(n.position[0] - mx) < 40
                                      and abs(n.position[1] - my) < 40],
                      10, "the help card's title")[0]
    state = title.name
    run.find("label", STATES[state], timeout=10)
    names = [n for n in run.find_all("label", room) if abs(n.position[1] - title.position[1]) < 80]
    check(names, "the help card names %s" % room)
    (tx, ty), _ = run.extents(title)
    check(abs(tx - mx) < 60 and abs(ty - my) < 60, "the help card opens where its mark was tapped: the mark at "
          "(%d, %d), the card's title at (%d, %d)" % (mx, my, tx, ty))
    run.find("label", re.compile(r"support@"), timeout=5)
    run.shot("help card")
    # A press beside the card closes it.
    x, y, w, h = run.window_box()
    px = x + 40 if mx > x + w / 2 else x + w - 40
    raw = run._rawinput()
    raw.click(int(px), int(y + h - 40))
    run.gone("label", STATES[state], timeout=10)
    run.shot("help card closed")


def scenario():
    size = size_argument(sys.argv)
    name = "kiosk_room_rename" if size == (1280, 800) else "kiosk_room_rename_%dx%d" % size
    with Run(name, kiosk=True, size=size) as run:
        kiosk_grid(run)
        run.wait_server_log("stream opened for tilleuls (kiosk)", timeout=60)
        help_card(run)

        card = room_card(run, ROOM)
        run.scroll_into_view(card)
        run.click(card, step="room tapped")
        personal_login(run)
        details = run.find("dialog", "SensorDetails", timeout=30)
        name = run.find("push button", ROOM, root=details, timeout=20)
        run.shot("details")

        # Escape leaves the name as it was.
        run.click(name, step="name pressed")
        run._rawinput().keyCombo("<Control>a")
        run.type("Ignored")
        run.key("Escape", step="escape")
        name = run.find("push button", ROOM, root=details, timeout=10)
        check(ROOM in labels_on_server(run), "an escaped rename reached the server")

        run.click(name, step="name pressed again")
        run._rawinput().keyCombo("<Control>a")
        run.type(NEW_NAME)
        mark = run.server_log_size()
        run.key("Return", step="new name saved")
        run.transient("The room name was saved", timeout=20, showing=False)
        run.wait_server_log("POST /room 200", timeout=20, since=mark)
        run._wait(lambda: NEW_NAME in labels_on_server(run), 10, "the server to hold the new name")
        check(ROOM not in labels_on_server(run), "the old name is still on the server")
        run.find("push button", NEW_NAME, root=details, timeout=10)
        run.shot("renamed")

        run.key("Escape", step="details closed")
        run.gone("dialog", "SensorDetails", timeout=20)
        run._wait(lambda: run.find_all("push button", re.compile(r"^%s\b" % re.escape(NEW_NAME)), showing=False), 30,
                  "the grid's card under the new name")
        run.shot("grid")


if __name__ == "__main__":
    main(scenario)
