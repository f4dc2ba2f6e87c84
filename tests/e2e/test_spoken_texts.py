"""The spoken room name, the text alert calls speak instead of the room's name, per language: an administrator
opens Care units, edits "Aile Nord" and presses a room's Edit: its details carry the spoken-text card. Opened, the
card lists a field per language the organization's channels speak; a text typed in the first and saved with
Enter is sent with the room's update (the server answers it), and the field shows it, also when the details are
opened again. The call that speaks it is the servers' (nothing of it is on this machine)."""
import re
import sys

from tevra_e2e import Run, check, log_in, main, open_from_drawer, size_argument

ADMIN = "admin@tilleuls.demo.example"
UNIT = "Aile Nord"
ROOM = "Chambre 203"
SPOKEN = "chambre deux cent trois"
LANGUAGES = ("English", "Français", "Nederlands")


def open_room(run):
    row = run.reach("list item", ROOM, timeout=30)
    run.click(run.find("push button", "Edit", root=row, timeout=10, showing=False), step="room's edit pressed")
    details = run.find("dialog", "SensorDetails", timeout=30)
    run.reach("label", "Spoken room name", root=details, timeout=20)
    return details


def first_field(run, details):
    """The first language's label and the button that shows its text (just under it)."""
    if not [n for n in run.find_all("label", None, root=details, showing=False) if n.name in LANGUAGES]:
        run.click(run.find("push button", "⌄", root=details, timeout=10), step="card opened")
    label = run._wait(lambda: [n for n in run.find_all("label", None, root=details, showing=False)
                               if n.name in LANGUAGES][:1], 10, "a language's field")[0]
    run.scroll_into_view(label)
    (lx, ly), (_, lh) = run.extents(label)
    value = run._wait(lambda: [b for b in run.find_all("push button", None, root=details, showing=False)
                               if 0 < run.extents(b)[0][1] - ly < lh + 30 and abs(run.extents(b)[0][0] - lx) < 40][:1],
                      10, "the text under %s" % label.name)[0]
    return label.name, value


def scenario():
    size = size_argument(sys.argv)
    name = "spoken_texts" if size == (1280, 800) else "spoken_texts_%dx%d" % size
    with Run(name, size=size) as run:
        log_in(run, ADMIN)
        open_from_drawer(run, "Care units")
        unit = run.find("list item", UNIT, timeout=40)
        run.click(run.find("push button", "Edit", root=unit), step="edit panel")
        details = open_room(run)
        language, value = first_field(run, details)
        run.shot("spoken texts")

        run.click(value, step="%s field pressed" % language)
        run._rawinput().keyCombo("<Control>a")
        run.type(SPOKEN)
        mark = run.server_log_size()
        run.key("Return", step="spoken text saved")
        run.transient("The spoken text was saved", timeout=20, showing=False)
        run.wait_server_log("POST /room 200", timeout=20, since=mark)
        run.find("push button", SPOKEN, root=details, timeout=10, showing=False)
        run.shot("saved")

        # Opened again, the details show the saved text.
        run.key("Escape", step="details closed")
        run.gone("dialog", "SensorDetails", timeout=20)
        details = open_room(run)
        again, value = first_field(run, details)
        check(again == language, "the first field is %s, then %s" % (language, again))
        check(value.name == SPOKEN, "the %s field shows %r after reopening" % (language, value.name))
        run.shot("reopened")


if __name__ == "__main__":
    main(scenario)
