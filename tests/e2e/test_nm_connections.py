"""The sensor edit panel's network connections as the maker's support uses them: support@karvo.demo.example opens
a room of Résidence Les Tilleuls, presses "Network connections" in the panel's administration group: the demonstration
sensor's NetworkManager profiles load through the Pivar hub. The Ethernet profile's detail opens, "Quick IP" sets
192.168.1.50 (the editor adds the /24) and the detail read back from the sensor holds it; "Save as config" stores
the profile's keyfile as a network configuration, which the server then holds."""
import re
import sys

from tevra_e2e import Run, main, open_sensor_panel, size_argument

ROOM = "Chambre 204"


def scenario():
    size = size_argument(sys.argv)
    with Run("nm_connections", size=size) as run:
        panel = open_sensor_panel(run, ROOM)
        tile = run.find("push button", "Network connections", root=panel, timeout=30, showing=False)
        run.scroll_into_view(tile)
        since = run.server_log_size()
        run.click(tile, step="network connections pressed")
        dialog = run.find("dialog", "NmConnectionsDialog", timeout=30)
        run.wait_server_log("nmcli -t -f NAME,UUID,TYPE,DEVICE,STATE connection show", timeout=30, since=since)
        run.find("push button", "Maison Tilleuls", root=dialog, timeout=30)
        wired = run.find("push button", "Filaire bureau", root=dialog, timeout=30)
        run.find("label", re.compile(r"^via Pivar"), root=dialog, timeout=20)
        run.shot("profiles listed")

        # The Ethernet profile: its static address, read from the sensor.
        run.click(wired, step="detail opened")
        run.find("label", "10.20.0.15/24", root=dialog, timeout=30)
        run.find("label", "Static IP", root=dialog, timeout=10)
        run.shot("detail shown")

        # Quick IP: the editor opens on "Static" with the address; 192.168.1.50 typed and saved.
        run.click(run.find("push button", "Quick IP", root=dialog, timeout=20), step="quick editor opened")
        editor = run.find("dialog", "NmIpEditDialog", timeout=20)
        address = run.find("text", "Address (CIDR) *", root=editor, timeout=20)
        run.click(address)
        run._rawinput().keyCombo("<Control>a")
        run.type("192.168.1.50")
        run.shot("address typed")
        since = run.server_log_size()
        run.click(run.find("push button", "Save", root=editor, timeout=10), step="quick edit saved")
        run.gone("dialog", "NmIpEditDialog", timeout=20)
        run.wait_server_log("nmcli connection modify", timeout=30, since=since)
        # The detail is read again from the sensor's profile: it holds the new address.
        run.find("label", "192.168.1.50/24", root=dialog, timeout=30)
        run.shot("address held by the sensor")

        # "Save as config": the keyfile becomes a configuration of the organization on the server.
        run.click(run.find("push button", "Save as config", root=dialog, timeout=20), step="capture pressed")
        prompt = run.find("dialog", "NmPromptDialog", timeout=30)
        run.find("text", "Configuration name", root=prompt, timeout=10)
        run.shot("name asked")
        since = run.server_log_size()
        run.click(run.find("push button", "Save", root=prompt, timeout=10))
        # The snack bar lives seconds: looked for first, the server's log after.
        run.transient("Static config saved (manual deployment only)", timeout=30, showing=False)
        run.shot("configuration stored")
        run.gone("dialog", "NmPromptDialog", timeout=20)
        run.wait_server_log("customization created in", timeout=30, since=since)

        run.click(run.find("push button", "Close", root=dialog, timeout=10), step="dialog closed")
        run.gone("dialog", "NmConnectionsDialog", timeout=20)


if __name__ == "__main__":
    main(scenario)
