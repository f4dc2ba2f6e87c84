"""An installer opens Sensors from the drawer: the stock section with horizon's five stock sensors and the two
installer chips in the toolbar. The wizard installs a "_To Install" sensor into "Bloc A" as "Chambre 399" with
"Demo-horizon": the server holds the move and the installation request, and the next poll shows the sensor in
Bloc A. The MAC export writes a workbook into the run's Downloads."""
import os
import re
import sys
import time

from tevra_e2e import Run, check, log_in, main, open_from_drawer, size_argument

ADMIN = "admin@horizon.demo.example"
SENSOR = "SOT-H-0101"


def skip_prompts(run):
    """The Bluetooth auto-apply runs while this screen is shown: its prompts are answered "Skip"."""
    for _ in range(5):
        skips = run.find_all("push button", "Skip")
        if not skips:
            return
        run.click(skips[0], step="auto-apply prompt skipped")
        time.sleep(0.5)


def choose(run, combo_name, item, step):
    skip_prompts(run)
    run.click(run.find("combo box", combo_name, timeout=20))
    run.click(run.find("menu item", item, timeout=20), step=step)


def scenario():
    size = size_argument(sys.argv)
    name = "sotra_sensors" if size == (1280, 800) else "sotra_sensors_%dx%d" % size
    with Run(name, size=size) as run:
        log_in(run, ADMIN)
        run.find("push button", "Menu", timeout=40)
        open_from_drawer(run, "Sensors", max_x=60)
        run.find("push button", "Stock", timeout=60)
        run.find("push button", "Bloc A", timeout=20)
        toolbar = run.find("push button", "Install a sensor", timeout=20)
        chips = [c for c in run.find_all("push button", "Bluetooth discovery") if c.position[1] > 60]
        check(chips and abs(chips[0].position[1] - toolbar.position[1]) < 30, "the Bluetooth chip in the toolbar")
        run.shot("sensors screen")

        skip_prompts(run)
        run.click(run.find("push button", "Stock"), step="stock section opened")
        for serial in ("SOT-H-0101", "SOT-H-0102", "SOT-H-0103", "SOT-H-0104", "SOT-H-0201"):
            run.find("push button", serial, timeout=20)

        # The wizard: stock, firewall, discover, configure.
        skip_prompts(run)
        run.click(run.find("push button", "Install a sensor"), step="wizard")
        run.find("label", "Sensors waiting to be installed:", timeout=20)
        for step in ("firewall", "discover", "configure"):
            skip_prompts(run)
            run.click(run.find("push button", "Next", timeout=20), step=step)
        choose(run, "Sensor", "%s (SN %s)" % (SENSOR, SENSOR), "sensor chosen")
        choose(run, "Care unit", "Bloc A", "care unit chosen")
        choose(run, "Wi-Fi configuration", re.compile(r"^Demo-horizon · "), "configuration chosen")
        field = run.find("text", "Room label", timeout=20)
        check(field.text == SENSOR, "the label filled from the sensor: %r" % field.text)
        skip_prompts(run)
        run.click(field)
        run.key("End")
        for _ in range(len(SENSOR) + 2):
            run.key("BackSpace")
        run.type("Chambre 399", step="label typed")
        mark = run.server_log_size()
        skip_prompts(run)
        run.click(run.find("push button", "Finish", timeout=20), step="finish")
        run.wait_server_log("POST /room 200", timeout=30, since=mark)
        run.wait_server_log("PUT /customization/request 200", timeout=30, since=mark)
        run.gone("push button", "Finish", timeout=20)
        run.shot("installed")

        # The next poll files the sensor in Bloc A under its new label.
        skip_prompts(run)
        run.click(run.find("push button", "Bloc A"), step="Bloc A opened")
        row = run.find("push button", "Chambre 399", timeout=60, showing=False)
        # Its Demo-horizon cell, on the same line (below the window's edge, so read without showing): the
        # installation requested.
        run._wait(lambda: [p for p in run.find_all("label", "Requested", showing=False)
                           if abs(p.position[1] + p.size[1] / 2 - row.position[1] - row.size[1] / 2) < 12], 60,
                  "the requested cell beside Chambre 399")
        run.shot("sensor in Bloc A")

        # The MAC whitelist: the save dialog dismissed, the workbook lands in Downloads.
        downloads = os.path.join(run.home, "Downloads")
        os.makedirs(downloads, exist_ok=True)
        skip_prompts(run)
        run.click(run.find("push button", "Export MAC addresses"), step="export")
        run.find("push button", "Save", timeout=30)
        run.key("Escape", step="save dialog dismissed")
        books = run._wait(lambda: [f for f in os.listdir(downloads) if f.endswith(".xlsx") and not f.startswith(".")],
                          60, "the workbook in Downloads")
        check(re.match(r"^horizon_mac_whitelist_\d{4}-\d{2}-\d{2}\.xlsx$", books[0]), "the file name: %r" % books[0])
        check(open(os.path.join(downloads, books[0]), "rb").read(2) == b"PK", "the workbook is no zip file")
        run.shot("exported")


if __name__ == "__main__":
    main(scenario)
