"""The alert-script channel's mapping tables, filled by the maker's support: in a new channel of Résidence Les
Tilleuls, the fall's code 5 gets the label "chute", a second code row added by mistake is removed, and a sensor
picked from the serial field's suggestions gets the external number 42 and the room label "Couloir". Saved, the
server's channel holds the script and the three maps as typed."""
import json

from tevra_e2e import Run, check, log_in, main, open_from_drawer

MAKER = "support@karvo.demo.example"
LABEL = "Script des mappings"
SCRIPT = 'echo "$ALERT_TYPE_STR $ROOM_REF $ROOM_LABEL"'


def held(run):
    return {c["label"]: c for c in run.control("GET", "/channels?organization=tilleuls")}


def reached(run, role, name):
    node = run.find(role, name, timeout=20, showing=False)
    run.scroll_into_view(node, whole=True)
    return node


def type_into(run, role, name, text):
    """The field reached with Tab, as a person goes on typing: in a scrolled form, GTK 3 gives these cells no
    place on the screen to press."""
    run.tab_to(role, name)
    run._rawinput().keyCombo("<Control>a")
    run.type(text)


def scenario():
    with Run("alert_script_mappings", size=(1280, 800)) as run:
        log_in(run, MAKER)
        tile = run.find("push button", "Résidence Les Tilleuls", timeout=60, showing=False)
        run.scroll_into_view(tile)
        run.click(tile, step="organization chosen")
        open_from_drawer(run, "Notifications")
        run.find("list item", "Appel de nuit", timeout=40)
        run.click(run.find("push button", "Add notification", timeout=20), step="add pressed")
        run.click(run.find("text", "Label", timeout=20))
        run.type(LABEL)
        run.click(run.reach("toggle button", "Alert Script"), step="alert script chosen")
        script = run.find("text", "Bash Script *", timeout=10, showing=False)
        # The script's view scrolls in a pane of its own: reached from the label field with Tab.
        run.tab_to("text", "Bash Script *")
        run.type(SCRIPT)
        check(script is not None, "the script field is there")

        # Alert codes: 5 is "chute"; a second row added and taken away again.
        run.click(reached(run, "push button", "Add: Alert Code Mapping"), step="code row added")
        type_into(run, "text", "Alert Code 1", "5")
        type_into(run, "text", "Label 1", "chute")
        run.click(reached(run, "push button", "Add: Alert Code Mapping"), step="second code row")
        run.find("text", "Alert Code 2", timeout=10, showing=False)
        run.click(reached(run, "push button", "Remove 2"), step="second code row removed")
        run.gone("text", "Alert Code 2", timeout=10)

        # A sensor picked from the serial's suggestions, then its number and room label.
        run.click(reached(run, "push button", "Add: External Reference Integer Mapping"), step="number row added")
        type_into(run, "text", "Sensor Serial 1", "DEMO-100")
        run.shot("suggestions")
        run.key("Down")
        run.key("Return", step="serial picked")
        field = run.find("text", "Sensor Serial 1", timeout=10, showing=False)
        serial = run._wait(lambda: field.text if field.text.startswith("DEMO-100") and field.text != "DEMO-100"
                           else None, 10, "a suggested serial in the field")
        type_into(run, "text", "External ID 1", "42")
        run.click(reached(run, "push button", "Add: External Reference String Mapping"), step="label row added")
        # The second table's rows are numbered on their own.
        fields = run.find_all("text", "Sensor Serial 1", showing=False)
        check(len(fields) == 2, "a serial field in each serial table: %d" % len(fields))
        for _ in range(30):
            run.key("Tab")
            if fields[1].focused:
                break
        check(fields[1].focused, "the second table's serial field reached")
        run.type(serial)
        run.key("Escape")
        type_into(run, "text", "Room Label 1", "Couloir")
        run.shot("mappings typed")

        run.click(reached(run, "toggle button", "Aile Nord"), step="Aile Nord chosen")
        save = run.find("push button", "Save changes")
        run._wait(lambda: save.sensitive, 20, "the save button to be enabled")
        run.click(save, step="saved")
        run._wait(lambda: LABEL in held(run), 20, "the server to hold %r" % LABEL)
        run.gone("push button", "Save changes", timeout=20)
        description = json.loads(held(run)[LABEL]["description"] or "{}")
        check(description.get("script") == SCRIPT, "the script held: %r" % description)
        check(description.get("alertCodeMap") == {"5": "chute"}, "the codes held: %r" % description)
        check(description.get("externalRefIntMap") == {serial: 42}, "the numbers held: %r" % description)
        check(description.get("externalRefStrMap") == {serial: "Couloir"}, "the labels held: %r" % description)
        run.find("list item", LABEL, timeout=30)
        run.shot("channel listed")


main(scenario)
