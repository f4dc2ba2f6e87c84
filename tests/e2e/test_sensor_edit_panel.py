"""The sensor edit panel as the maker's support uses it: support@karvo.demo.example signs in, picks Résidence Les
Tilleuls, taps a room on the kiosk page and presses the room details' settings button: the panel slides in. A
label typed with blanks around the saved one offers no save; a typed rename reaches the server; the quick
toolbox's network dump of the demonstration sensor in range opens the IP view; the change of configuration
publishes "Invités" (the server holds the installation request); the swap panel offers the stock sensors
without the Sensors screen having loaded them; a swap by serial with a stock serial is held
by the server and the report shows its steps; a sensor with open tickets shows them before any new ticket, and
a cancel there opens no creation dialog."""
import re
import sys
import time
import urllib.parse

from tevra_e2e import Run, check, main, open_sensor_panel, room_card, settings_panel, size_argument

ROOM = "Chambre 204"
RENAMED = "Chambre 204 bis"
TICKETED = "Chambre 201"  # the demonstration's tickets name its sensor's serial
STOCK_SERIAL = "SOT-T-0103"  # in tilleuls' "_To Install"
GUESTS = "Invités"


def held_labels(run):
    query = urllib.parse.urlencode({"organization": "tilleuls"})
    labels = []
    for unit in run.control("GET", "/roomsets?" + query):
        labels.extend(unit["roomLabels"])
    return labels


def guest_requests(run):
    query = urllib.parse.urlencode({"organization": "tilleuls"})
    return sum(c["requests"] for c in run.control("GET", "/customizations?" + query) if c["name"] == GUESTS)


def press_tile(run, panel, name, step):
    """Presses the actions section's tile `name`, scrolled into the panel first."""
    found = run.find("push button", name, root=panel, timeout=20, showing=False)
    run.scroll_into_view(found)
    run.click(found, step=step)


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
        run.click(save)
        run.transient("Label saved")
        run.shot("rename saved")
        run._wait(lambda: RENAMED in held_labels(run), 20, "the server to hold the new label")
        run.gone("push button", "Save", timeout=10)
        run.shot("renamed")

        # The demonstration sensor is in Bluetooth range: the quick toolbox's network dump opens the IP view.
        ipd = run.find("push button", "Network state", root=panel, timeout=60)
        run.click(ipd, step="network dump asked")
        run.find("label", "Interfaces", timeout=60)
        run.reach("label", "eth0", timeout=10)
        run.reach("label", "(no IPv4)", timeout=10)
        # The services are further down the sheet: scrolled to, as a person would.
        run.reach("label", "ha-pivar", timeout=10, whole=True)
        run.reach("label", "failed (Result: exit-code) · 58min ago", timeout=10, whole=True)
        run.shot("ip view")
        # A press above the sheet closes it.
        run._rawinput().click(640, 40)
        run.gone("label", "ha-pivar", timeout=20)

        # Another Wi-Fi configuration, published to this sensor: the server holds the installation request.
        before = guest_requests(run)
        press_tile(run, panel, "Change configuration", "change configuration pressed")
        run.find("label", "Change Wi-Fi configuration", timeout=20)
        combo = run.find("combo box", "Wi-Fi configuration", timeout=20)
        run.click(combo)
        run.click(run.find("menu item", re.compile("^" + GUESTS + " · "), timeout=20), step="guests chosen")
        run.click(run.find("push button", "Publish", timeout=10), step="published")
        run._wait(lambda: guest_requests(run) > before, 30, "the server to hold the installation request")
        run.gone("label", "Change Wi-Fi configuration", timeout=20)
        run.shot("configuration published")

        # The swap panel asks for the stock itself: nothing here opened the Sensors screen, which loads it too.
        press_tile(run, panel, "Swap", "swap pressed")
        dialog = run.find("dialog", "SwapSensorPanel", timeout=20)
        run.find("combo box", "Replacement sensor", root=dialog, timeout=30)
        check(not run.find_all("label", "No sensor waits in stock.", root=dialog), "the swap panel says no stock")
        run.shot("swap panel")
        run.click(run.find("push button", "Cancel", root=dialog, timeout=10), step="swap cancelled")
        run.gone("dialog", "SwapSensorPanel", timeout=20)

        # A swap by serial with a stock sensor: the server swaps, and the report lists the steps.
        mark = run.server_log_size()
        press_tile(run, panel, "Swap by serial number", "swap by serial pressed")
        field = run.find("text", "Serial number", timeout=20)
        run.click(field)
        run.type(STOCK_SERIAL)
        run.find("label", re.compile("^✓ "), timeout=20)
        run.click(run.find("push button", "Replace", timeout=10), step="swap confirmed")
        run.wait_server_log("POST /sotra/sensor/swap 200", timeout=30, since=mark)
        run.find("label", "Done", timeout=30)
        run.find("label", "Stock sensor found", timeout=10)
        run.find("label", STOCK_SERIAL, timeout=10)
        run.find("label", "Installed in " + RENAMED, timeout=10)
        run.find("label", re.compile(r"^Old sensor sent to "), timeout=10)
        run.shot("swap report")
        swap = run.find("dialog", "SotraSwapDialog", timeout=10)
        run.click(run.find("push button", "Close", root=swap, timeout=10), step="swap report closed")
        run.gone("dialog", "SotraSwapDialog", timeout=20)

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
