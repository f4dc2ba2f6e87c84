"""The sensor edit panel's network connections beyond a quick address: the maker's support opens Chambre 204's
"Network connections" and creates an Ethernet profile ("New"), which the sensor then lists and activates. The
active Wi-Fi profile's full editor ("Edit") sets its firewall zone; saved, the sensor's profile holds it, and the
question that follows applies it at once. Deactivating that Wi-Fi profile is asked first and left alone. "Apply a
config" installs the organization's stored "Invités" configuration, which the sensor then lists."""
import sys

from tevra_e2e import Run, check, main, open_sensor_panel, size_argument

ROOM = "Chambre 204"
CREATED = "Filaire couloir"
WIFI = "Maison Tilleuls"
ZONE = "trusted"
STORED = "Invités"


def profiles(run):
    """The sensor's NetworkManager profiles as the demonstration holds them, by name."""
    held = run.control("GET", "/sensor-connections?organization=tilleuls&room=" + ROOM.replace(" ", "%20"))
    return {p["name"]: p for p in held}


def question(run, title):
    """The centred yes/no question whose title is `title`."""
    return run.find("label", title, timeout=20).parent


def tile(run, dialog, name, timeout=30):
    node = run.find("push button", name, root=dialog, timeout=timeout, showing=False)
    run.scroll_into_view(node)
    return node


def scenario():
    size = size_argument(sys.argv)
    with Run("nm_connections_edit", size=size) as run:
        panel = open_sensor_panel(run, ROOM)
        opener = run.find("push button", "Network connections", root=panel, timeout=30, showing=False)
        run.scroll_into_view(opener)
        run.click(opener, step="network connections pressed")
        dialog = run.find("dialog", "NmConnectionsDialog", timeout=30)
        tile(run, dialog, WIFI)

        # "New": an Ethernet profile by name (an empty name is refused first).
        run.click(run.find("push button", "New", root=dialog, timeout=20), step="new pressed")
        create = run.find("dialog", "NmCreateDialog", timeout=20)
        run.click(run.find("radio button", "Ethernet", root=create, timeout=10), step="ethernet chosen")
        run.click(run.find("push button", "Create", root=create, timeout=10), step="created without a name")
        run.find("label", "Required", root=create, timeout=10)
        run.click(run.find("text", "Name *", root=create, timeout=10))
        run.type(CREATED)
        run.shot("creation form")
        run.click(run.find("push button", "Create", root=create), step="create pressed")
        run.gone("dialog", "NmCreateDialog", timeout=20)
        created_profile = run._wait(lambda: profiles(run).get(CREATED), 30, "the sensor to hold %r" % CREATED)
        check(created_profile["type"] == "802-3-ethernet", "an Ethernet profile: %r" % created_profile)
        created = tile(run, dialog, CREATED)
        run.shot("profile created")

        # Its detail, then "Activate": the sensor brings it up and the list says so.
        run.click(created, step="new profile's detail")
        activate = run.find("push button", "Activate", root=dialog, timeout=30, showing=False)
        run.scroll_into_view(activate)
        run.click(activate, step="activate pressed")
        run._wait(lambda: profiles(run)[CREATED]["state"] == "activated", 30, "the new profile up on the sensor")
        # Read again from the sensor: the open detail now offers to take it down.
        run.find("push button", "Deactivate", root=dialog, timeout=30, showing=False)
        run.shot("new profile active")
        run.click(tile(run, dialog, CREATED), step="new profile's detail closed")

        # The Wi-Fi profile's full editor: the firewall zone typed, saved and applied.
        run.click(tile(run, dialog, WIFI), step="wi-fi detail")
        edit = run.find("push button", "Edit", root=dialog, timeout=30, showing=False)
        run.scroll_into_view(edit)
        run.click(edit, step="full editor opened")
        editor = run.find("dialog", "NmFullEditDialog", timeout=20)
        zone = run.find("text", "Firewall zone", root=editor, timeout=30, showing=False)
        run.scroll_into_view(zone, whole=True)
        run.click(zone)
        run._rawinput().keyCombo("<Control>a")
        run.type(ZONE)
        run.shot("zone typed")
        run.click(run.find("push button", "Save", root=editor, timeout=10), step="full edit saved")
        run.gone("dialog", "NmFullEditDialog", timeout=20)
        run._wait(lambda: profiles(run)[WIFI]["properties"].get("connection.zone") == ZONE, 30,
                  "the sensor's Wi-Fi profile to hold the zone")
        apply = question(run, "Apply now?")
        run.shot("apply asked")
        run.click(run.find("push button", "Apply", root=apply, timeout=10), step="applied now")
        run.gone("label", "Apply now?", timeout=20)
        run._wait(lambda: profiles(run)[WIFI]["state"] == "activated", 30, "the Wi-Fi profile up again")
        # Read back from the sensor: the editor opened again shows the zone it holds.
        edit = run.find("push button", "Edit", root=dialog, timeout=30, showing=False)
        run.scroll_into_view(edit)
        run.click(edit, step="full editor reopened")
        editor = run.find("dialog", "NmFullEditDialog", timeout=20)
        run._wait(lambda: run.find("text", "Firewall zone", root=editor, timeout=30, showing=False).text == ZONE,
                  30, "the zone held by the sensor")
        run.click(run.find("push button", "Cancel", root=editor, timeout=10), step="editor left")
        run.gone("dialog", "NmFullEditDialog", timeout=20)

        # Deactivating the active Wi-Fi over Pivar is asked first: cancelled, nothing is sent.
        deactivate = run.find("push button", "Deactivate", root=dialog, timeout=30, showing=False)
        run.scroll_into_view(deactivate)
        run.click(deactivate, step="deactivate pressed")
        lockout = question(run, "Deactivate this connection?")
        run.shot("deactivation asked")
        run.click(run.find("push button", "Cancel", root=lockout, timeout=10), step="deactivation cancelled")
        run.gone("label", "Deactivate this connection?", timeout=20)
        check(profiles(run)[WIFI]["state"] == "activated", "the cancelled deactivation reached the sensor")

        # "Apply a config": the stored "Invités" configuration picked and applied.
        run.click(run.find("push button", "Apply a config", root=dialog, timeout=20), step="apply a config")
        picker = run.find("dialog", "NmPickerDialog", timeout=30)
        run.find("push button", "Demo-tilleuls", root=picker, timeout=10)
        run.shot("stored configurations")
        run.click(run.find("push button", STORED, root=picker, timeout=10), step="configuration picked")
        confirm = question(run, "Apply now?")
        run.click(run.find("push button", "Apply", root=confirm, timeout=10), step="configuration applied")
        run.transient("Configuration applied", timeout=30, showing=False)
        run._wait(lambda: profiles(run).get(STORED, {}).get("state") == "activated", 30,
                  "the sensor to hold %r, up" % STORED)
        tile(run, dialog, STORED)
        run.shot("configuration installed")

        run.click(run.find("push button", "Close", root=dialog, timeout=10), step="dialog closed")
        run.gone("dialog", "NmConnectionsDialog", timeout=20)


if __name__ == "__main__":
    main(scenario)
