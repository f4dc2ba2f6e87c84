"""A saved Wi-Fi profile deleted from the kiosk's network page on the demonstration machine: the row's delete
button asks first; Cancel keeps the profile (on the page and on the machine), Delete removes it from the
machine's NetworkManager (its `nmcli con delete`) and from the page's list, and the active profile stays."""
import json
import os
import sys

from tevra_e2e import Run, check, kiosk_grid, long_press, main, size_argument

PROFILE = "Residence-Guest"  # saved, not connected
PROFILE_UUID = "5f0c1a52-6d0e-4c4a-9d1e-0a0000000003"
ACTIVE = "Residence-Staff"


def machine_profiles(machine):
    with open(os.path.join(machine, "state.json")) as f:
        return [p["name"] for p in json.load(f)["profiles"]]


def applied(machine):
    path = os.path.join(machine, "applied.log")
    return open(path).read() if os.path.exists(path) else ""


def press_delete(run):
    """Presses the profile's delete button, scrolled to in the page; returns the confirmation dialog."""
    run.click(run.reach("push button", "Delete " + PROFILE), step="delete pressed")
    run.find("label", "Delete saved network", timeout=20)
    node = run.find("label", 'Delete the saved network "%s"?' % PROFILE, timeout=10)
    while node is not None and node.roleName != "dialog":
        node = node.parent
    check(node is not None, "the question is not in a dialog")
    return node


def scenario():
    size = size_argument(sys.argv)
    with Run("kiosk_network_saved", kiosk=True, size=size) as run:
        kiosk_grid(run)
        machine = os.path.join(run.home, ".demo-machine")
        check(PROFILE in machine_profiles(machine), "the demonstration machine holds no %s profile" % PROFILE)

        long_press(run, run.find("push button", "Menu"), "label", "Network configuration")
        # The saved networks are listed with the Wi-Fi settings.
        run.click(run.find("radio button", "WiFi"))
        run.reach("label", "Saved networks", timeout=30)
        run.reach("label", PROFILE, timeout=30)
        run.reach("label", ACTIVE, timeout=10)
        run.shot("saved networks")

        # Cancel: nothing is deleted, here or on the machine.
        # The page has a Cancel button of its own, under the dialog.
        dialog = press_delete(run)
        run.click(run.find("push button", "Cancel", root=dialog, timeout=10), step="cancelled")
        run.gone("label", "Delete saved network", timeout=20)
        check(PROFILE in machine_profiles(machine), "a cancelled deletion removed %s from the machine" % PROFILE)
        check("con delete" not in applied(machine), "a cancelled deletion ran:\n" + applied(machine))
        run.reach("push button", "Delete " + PROFILE, timeout=10)

        # Delete: gone from the machine and from the list; the connected profile stays.
        dialog = press_delete(run)
        run.click(run.find("push button", "Delete", root=dialog, timeout=10))
        # The page's message box says so, wherever the page is scrolled to (it lives seconds: looked for first).
        run.transient('"%s" deleted' % PROFILE, timeout=30, showing=False)
        run.shot("deleted")
        run._wait(lambda: PROFILE not in machine_profiles(machine), 20, "the machine to forget %s" % PROFILE)
        check("nmcli con delete uuid " + PROFILE_UUID in applied(machine),
              "the machine did not record the deletion by its uuid:\n" + applied(machine))
        check(ACTIVE in machine_profiles(machine), "the connected profile %s went too" % ACTIVE)
        run.gone("push button", "Delete " + PROFILE, timeout=20)
        run.reach("push button", "Delete " + ACTIVE, timeout=10)
        run.shot("list after deletion")


main(scenario)
