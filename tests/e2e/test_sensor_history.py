"""The sensor history dialogs as the maker's support uses them: support@karvo.demo.example opens the sensor edit
panel of a Tilleuls room whose sensor is in Bluetooth range; "Sensor health" reads the sensor's netlog over
Bluetooth (the demonstration sensor is asked for 48 h) and draws its three charts with the "BT" badge. A room
whose sensor is out of range asks the server ("Backend"). "WiFi signal history" seeds five BSSIDs and the typed
SSID filter narrows the legend."""
import os
import re
import sys

from tevra_e2e import Run, check, main, open_sensor_panel, room_card, settings_panel, size_argument

IN_RANGE = "Chambre 204"
OUT_OF_RANGE = "Chambre 410"


def chart(run, dialog, title):
    """The chart named `title`, once it shows its lines (its description says how many)."""
    return run._wait(lambda: ([c for c in run.find_all("drawing area", title, root=dialog)
                               if (c.description or "").endswith(" lines") and c.description != "0 lines"]
                              or [None])[0], 30, "the %s chart's lines" % title)


def server_logged(run, pattern, since, timeout=30):
    """Waits for a line of the server's log after byte `since` that matches `pattern`."""
    path = os.path.join(run.logs, "server.log")

    def seen():
        with open(path, "rb") as f:
            f.seek(since)
            return pattern.search(f.read().decode(errors="replace"))

    return run._wait(seen, timeout, "the server to log %s" % pattern.pattern)


def open_tool(run, panel, name, dialog_name):
    tile = run.find("push button", name, root=panel, timeout=20, showing=False)
    run.scroll_into_view(tile)
    run.click(tile, step=name + " pressed")
    return run.find("dialog", dialog_name, timeout=30)


def close_dialog(run, dialog, dialog_name):
    run.click(run.find("push button", "Close", root=dialog, timeout=10), step=dialog_name + " closed")
    run.gone("dialog", dialog_name, timeout=20)


def scenario():
    size = size_argument(sys.argv)
    name = "sensor_history" if size == (1280, 800) else "sensor_history_%dx%d" % size
    with Run(name, size=size) as run:
        panel = open_sensor_panel(run, IN_RANGE)
        mark = run.server_log_size()
        health = open_tool(run, panel, "Sensor health", "SensorHealthModal")
        run.wait_server_log(": netlog=2880", timeout=60, since=mark)
        run.find("label", "BT", root=health, timeout=60)
        check(chart(run, health, "CPU").description == "1 lines", "one CPU line")
        check(chart(run, health, "RAM").description == "1 lines", "one RAM line")
        temperature = chart(run, health, "Temperature (junction sensors)")
        check(temperature.description == "4 lines", "four probes: %r" % temperature.description)
        for probe in ("cpu-thermal", "ddr-thermal", "gpu-thermal", "soc-thermal"):
            run.find("label", probe, root=health, timeout=5)
        run.shot("health over bluetooth")
        close_dialog(run, health, "SensorHealthModal")

        run.click(run.find("push button", "Close", root=panel, timeout=10), step="panel closed")
        run.gone("dialog", "SensorEdit", timeout=20)
        card = room_card(run, OUT_OF_RANGE)
        run.scroll_into_view(card)
        run.click(card, step="room out of range tapped")
        panel = settings_panel(run)
        mark = run.server_log_size()
        health = open_tool(run, panel, "Sensor health", "SensorHealthModal")
        server_logged(run, re.compile(r"POST /room/[^/ ]+/health-history 200"), mark)
        run.find("label", "Backend", root=health, timeout=30)
        chart(run, health, "CPU")
        run.shot("health from the server")
        close_dialog(run, health, "SensorHealthModal")

        wifi = open_tool(run, panel, "WiFi signal history", "WifiSignalHistoryView")
        count = run.find("label", re.compile(r"^\d+ BSSIDs · 5 on chart$"), root=wifi, timeout=60)
        listed = int(count.name.split()[0])
        check(listed > 5, "more BSSIDs seen than drawn: %r" % count.name)
        run.shot("wifi history seeded")
        field = run.find("text", "Filter SSID…", root=wifi, timeout=10)
        run.click(field)
        run.type("livebox")
        narrowed = run.find("label", re.compile(r"^1 BSSID · 5 on chart$"), root=wifi, timeout=20)
        check(narrowed is not None, "the filter narrows the legend")
        run.find("push button", re.compile(r"^Livebox-7A3C "), root=wifi, timeout=10)
        run.shot("wifi legend filtered")
        close_dialog(run, wifi, "WifiSignalHistoryView")


if __name__ == "__main__":
    main(scenario)
