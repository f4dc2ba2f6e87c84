"""The sensor tools over Bluetooth as the maker's support uses them: support@karvo.demo.example opens the sensor
edit panel of a Tilleuls room whose sensor is in Bluetooth range. "Diagnose" runs the eight checks on the
demonstration sensor and streams them in; "Send to support" creates the ticket on the server and opens it.
"Bluetooth logs" fetches the sensor's logs and, the save dialog dismissed, writes them into the run's Downloads;
sent to support, they come back with the server's analysis in the snack bar and their ticket opens.
"BT Shell" answers a typed `echo hi` over the sensor's Bluetooth link and lists the sensor's NetworkManager profiles
on its "Network" page; back on "Shell" the answer is still there."""
import os
import re
import sys

from tevra_e2e import (Run, check, kiosk_grid, main, open_from_drawer, open_sensor_panel, room_card, settings_panel,
                       size_argument)

ROOM = "Chambre 204"
FINISHED = re.compile(r" · (success|warning|failure|skipped)( · |$)")


def open_tool(run, panel, name, dialog_name):
    tile = run.find("push button", name, root=panel, timeout=30, showing=False)
    run.scroll_into_view(tile)
    run.click(tile, step=name + " pressed")
    return run.find("dialog", dialog_name, timeout=30)


def finished_checks(run, dialog):
    return [n for n in run.find_all(None, None, root=dialog, showing=False) if FINISHED.search(n.name or "")]


def texts(run):
    out = []
    for node in run.find_all("text", None):
        try:
            out.append(node.text or "")
        except Exception:
            pass
    return out


def reopen_panel(run):
    """Back on the kiosk page, the room's sensor edit panel again."""
    if not run.find_all("dialog", "SensorEdit"):
        open_from_drawer(run, "Kiosk")
        kiosk_grid(run)
    else:
        return run.find("dialog", "SensorEdit")
    card = room_card(run, ROOM)
    run.scroll_into_view(card)
    run.click(card, step="room tapped again")
    return settings_panel(run)


def scenario():
    size = size_argument(sys.argv)
    with Run("bluetooth_tools", size=size) as run:
        panel = open_sensor_panel(run, ROOM)

        # Diagnose: eight checks streamed in over Bluetooth, then sent to support.
        diag = open_tool(run, panel, "Diagnose", "DiagnoseSensorPanel")
        since = run.server_log_size()
        run.click(run.find("push button", "Start diagnostic", root=diag, timeout=20), step="diagnostic started")
        run.wait_server_log(": ifaces", timeout=60, since=since)
        send = run.find("push button", "Send to support", root=diag, timeout=180)
        rows = run._wait(lambda: (lambda f: f if len(f) == 8 else None)(finished_checks(run, diag)), 30,
                         "eight finished checks")
        check(any(r.name.startswith("Interfaces · success") for r in rows), "the interfaces check passed")
        run.shot("diagnostic done")
        # A finished check opens the sensor's answer laid out: the interfaces' cards.
        interfaces = [r for r in rows if r.name.startswith("Interfaces · ")][0]
        run.click(interfaces, step="interfaces opened")
        payload = run.find("dialog", "BtPayloadDialog", timeout=20)
        run.find("label", "wlan0", root=payload, timeout=10)
        run.find("label", "192.168.50.20/24", root=payload, timeout=10)
        run.shot("interfaces payload")
        run.click(run.find("push button", "Close", root=payload, timeout=10), step="payload closed")
        run.gone("dialog", "BtPayloadDialog", timeout=20)
        since = run.server_log_size()
        run.click(send, step="sent to support")
        run.wait_server_log("bt diagnostic ticket in ", timeout=60, since=since)
        run.gone("dialog", "DiagnoseSensorPanel", timeout=30)
        run._wait(lambda: any("Diagnostic Bluetooth" in t for t in texts(run)), 60, "the ticket's diagnostic")
        run.shot("diagnostic ticket")

        # Bluetooth logs: fetched, then saved with the save dialog dismissed: they land in Downloads.
        panel = reopen_panel(run)
        logs = open_tool(run, panel, "Bluetooth logs", "BluetoothLogsDownloadModal")
        since = run.server_log_size()
        run.click(run.find("push button", "Fetch the logs", root=logs, timeout=20), step="logs asked")
        run.wait_server_log(": logs", timeout=60, since=since)
        ready = run.find(None, re.compile(r"^Logs received \(\d+\.\d KB\)$"), root=logs, timeout=300)
        check(float(re.search(r"\((\d+\.\d) KB\)", ready.name).group(1)) > 1024, "a few MiB: %r" % ready.name)
        run.shot("logs received")
        downloads = os.path.join(run.home, "Downloads")
        os.makedirs(downloads, exist_ok=True)
        run.click(run.find("push button", "Save on this computer", root=logs, timeout=20), step="save pressed")
        run.find("push button", "Save", timeout=30)
        run.key("Escape", step="save dialog dismissed")
        saved = run._wait(lambda: [f for f in os.listdir(downloads) if f.startswith("sensor-logs-")], 60,
                          "the logs in Downloads")
        check(re.match(r"^sensor-logs-.+-\d{4}-\d{2}-\d{2}T\d{2}-\d{2}-\d{2}\.json$", saved[0]), "name: %r" % saved[0])
        check(os.path.getsize(os.path.join(downloads, saved[0])) > 1024 * 1024, "the whole logs written")
        run.shot("logs saved")
        # Sent to support: the server's analysis finds the uploader's warnings, and the new ticket opens.
        since = run.server_log_size()
        run.click(run.find("push button", "Send to support", root=logs, timeout=20), step="logs sent")
        run.wait_server_log('bluetooth logs ticket in tilleuls: {"TicketId":', timeout=120, since=since)
        run.gone("dialog", "BluetoothLogsDownloadModal", timeout=60)
        run.find("label", re.compile(r"warnings, all from ulvi-uploader"), timeout=30, showing=False)
        run._wait(lambda: any("Logs du capteur" in t for t in texts(run)), 60, "the logs ticket")
        run.shot("logs ticket")
        # The ticket's page took the sensor panel's place; under load the panel's node can still be there a moment.
        run.gone("dialog", "SensorEdit", timeout=30)
        panel = reopen_panel(run)

        # BT Shell: a command typed over the Bluetooth link.
        shell = open_tool(run, panel, "BT Shell", "BluetoothShellModal")
        run.find("label", re.compile(r"^BT — \S+"), root=shell, timeout=20)
        since = run.server_log_size()
        prompt = run.find("text", re.compile(r"^Enter a command"), root=shell, timeout=30)
        run.click(prompt)
        run.type("echo hi")
        run.key("Return")
        run.wait_server_log(": bash", timeout=60, since=since)
        run.find("label", re.compile(r"^hi\s*$"), root=shell, timeout=60)
        run.shot("echo answered")
        run.click(run.find("radio button", "Network", root=shell, timeout=10), step="network page")
        # The sensor's NetworkManager profiles, read over the same Bluetooth link.
        run.find("push button", "Filaire bureau", root=shell, timeout=60)
        run.find("label", re.compile(r"^via Bluetooth"), root=shell, timeout=20)
        run.shot("profiles over bluetooth")
        run.click(run.find("radio button", "Shell", root=shell, timeout=10), step="shell page again")
        run.find("label", re.compile(r"^hi\s*$"), root=shell, timeout=10)
        run.click(run.find("push button", "Close", root=shell, timeout=10), step="shell closed")
        run.gone("dialog", "BluetoothShellModal", timeout=20)


if __name__ == "__main__":
    main(scenario)
