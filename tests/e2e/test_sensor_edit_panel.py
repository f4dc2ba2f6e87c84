"""The sensor edit panel as the maker's support uses it: support@karvo.demo.example signs in, picks Résidence Les
Tilleuls, taps a room on the kiosk page and presses the room details' settings button: the panel slides in. A
label typed with blanks around the saved one offers no save; a typed rename reaches the server; the quick
toolbox's network dump of the demonstration sensor in range opens the IP view; a sensor with open tickets shows
them before any new ticket, and a cancel there opens no creation dialog."""
import re
import sys
import time
import urllib.parse

from tevra_e2e import Run, check, main, open_sensor_panel, room_card, settings_panel, size_argument

ROOM = "Chambre 204"
RENAMED = "Chambre 204 bis"
TICKETED = "Chambre 201"  # the demonstration's tickets name its sensor's serial


def held_labels(run):
    query = urllib.parse.urlencode({"organization": "tilleuls"})
    labels = []
    for unit in run.control("GET", "/roomsets?" + query):
        labels.extend(unit["roomLabels"])
    return labels


def scenario():
    size = size_argument(sys.argv)
    name = "sensor_edit_panel" if size == (1280, 800) else "sensor_edit_panel_%dx%d" % size
    with Run(name, size=size) as run:
        panel = open_sensor_panel(run, ROOM)
        run.find("label", "Sensor settings", root=panel, timeout=20)
        field = run.find("text", "Label", root=panel, timeout=20)
        check(field.text == ROOM, "the label field holds the saved label: %r" % field.text)
        run.shot("panel")

        # Blanks around the saved label are no change: no save button.
        run.click(field)
        run.key("End")
        run.type("  ")
        check(not run.find_all("push button", "Save", root=panel), "no save button for blanks around the label")

        # A rename typed as a person types it.
        run._rawinput().keyCombo("<Control>a")
        run.type(RENAMED)
        save = run.find("push button", "Save", root=panel, timeout=10)
        run.click(save, step="rename saved")
        run.find("label", "Label saved", timeout=20)
        run._wait(lambda: RENAMED in held_labels(run), 20, "the server to hold the new label")
        run.gone("push button", "Save", timeout=10)
        run.shot("renamed")

        # The demonstration sensor is in Bluetooth range: the quick toolbox's network dump opens the IP view.
        ipd = run.find("push button", "Network state", root=panel, timeout=60)
        run.click(ipd, step="network dump asked")
        run.find("label", "Interfaces", timeout=60)
        run.find("label", "eth0", timeout=10)
        run.find("label", "(no IPv4)", timeout=10)
        run.find("label", "ha-pivar", timeout=10)
        run.find("label", "failed (Result: exit-code) · 58min ago", timeout=10)
        run.shot("ip view")
        # A press above the sheet closes it.
        run._rawinput().click(640, 40)
        run.gone("label", "ha-pivar", timeout=20)

        close = run.find("push button", "Close", root=panel, timeout=10)
        run.click(close, step="panel closed")
        run.gone("dialog", "SensorEdit", timeout=20)

        # A sensor with an open ticket: the existing tickets come first, and cancelling opens no creation dialog.
        card = room_card(run, TICKETED)
        run.scroll_into_view(card)
        run.click(card, step="ticketed room tapped")
        panel = settings_panel(run)
        tile = run.find("push button", "Support ticket", root=panel, timeout=20, showing=False)
        run.scroll_into_view(tile)
        run.click(tile, step="support ticket pressed")
        run.find("label", "Existing tickets", timeout=30)
        run.find("push button", re.compile(r"^#\d+ · \[DEMO-\d+\] "), timeout=10)
        run.shot("existing tickets")
        run.click(run.find("push button", "Cancel", timeout=10), step="existing tickets cancelled")
        run.gone("label", "Existing tickets", timeout=20)
        time.sleep(1)
        check(not run.find_all("dialog", "TicketCreate"), "no creation dialog after a cancel")


if __name__ == "__main__":
    main(scenario)
