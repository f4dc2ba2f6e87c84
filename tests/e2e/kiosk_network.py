"""The kiosk's network page on the demonstration machine: a long press on the top bar's menu button opens it;
"Residence-Staff" picked from the drop-down and its password typed on the on-screen keyboard, then applied:
the machine records the keyfile (mode 0600) and its activation, and the page closes by itself. Then the
servers stop: the connectivity dialog comes over the grid, closes by itself once they are back, and the
grid is live again (a fall raised then turns its card to the alert look)."""
import os
import stat
import sys

from tevra_e2e import Run, artifacts_name, check, kiosk_grid, long_press, main, size_argument, wait_alerting

# Lower-case letters of the keyboard's left half: at kiosk scale its keys overflow the panel, and a press on a
# key outside the panel falls through to the page below (the keyboard's own fault, left to its owner).
PASSWORD = "greatday"
OUTAGE = 150  # three failed checks 30 s apart, from wherever the monitor's period stands


def type_on_screen_keyboard(run, field, text):
    """Presses the keys of `text` on the on-screen keyboard (looked up once: a lookup walks the whole tree), each
    once the field holds what the keys before it typed."""
    places = {}
    for ch in set(text):
        key = run.find("push button", ch, timeout=10)
        check(run.on_screen(key), "the on-screen key %r is not on screen" % ch)
        (x, y), (w, h) = key.position, key.size
        places[ch] = (int(x + w / 2), int(y + h / 2))
    raw = run._rawinput()
    for typed, ch in enumerate(text, start=1):
        raw.click(*places[ch])
        run._wait(lambda: len(field.text or "") >= typed, 10, "%d characters in the field" % typed)


def scenario():
    size = size_argument(sys.argv)
    with Run(artifacts_name("kiosk_network", size), kiosk=True, size=size) as run:
        kiosk_grid(run)
        machine = os.path.join(run.home, ".demo-machine")
        check(os.path.isdir(machine), "the demonstration machine was not seeded in %s" % machine)
        run.shot("grid")

        long_press(run, run.find("push button", "Menu"), "label", "Network configuration")
        # The machine's interfaces and saved profiles, as the demonstration machine holds them.
        run.find("radio button", "enp3s0")
        run.find("radio button", "wlp2s0")
        run.shot("page")

        run.click(run.find("radio button", "WiFi"))
        run.click(run.find("text", "Network name"), "name field")
        # The drop-down lists each network once; the hidden one is not there.
        run.click(run.find("push button", "Residence-Staff"), "network picked")
        password = run.find("password text", "Password")
        check(run.scroll_into_view(password, whole=True), "the password field cannot be scrolled into view")
        run.click(password)
        type_on_screen_keyboard(run, password, PASSWORD)
        run.shot("password typed")
        check(len(password.text or "") == len(PASSWORD), "the password field holds %d characters, not %d"
              % (len(password.text or ""), len(PASSWORD)))
        apply_button = run.find("push button", "Apply", showing=False)
        check(run.scroll_into_view(apply_button), "the apply button cannot be scrolled into view")
        run.click(apply_button)
        # The page closes itself soon after it says so: looked for first.
        run.transient("Connected to the network", timeout=30)
        run.shot("connected")
        run.gone("push button", "Apply", timeout=15)
        keyfile = os.path.join(machine, "root/etc/NetworkManager/system-connections/Residence-Staff.nmconnection")
        check(os.path.exists(keyfile), "no keyfile was written for Residence-Staff")
        check(stat.S_IMODE(os.stat(keyfile).st_mode) == 0o600, "the keyfile is not private (mode 0600)")
        applied = open(os.path.join(machine, "applied.log")).read()
        check("nmcli connection reload" in applied and "nmcli con up id Residence-Staff" in applied,
              "the machine did not record the reload and the activation:\n" + applied)
        check(PASSWORD not in open(run.output, errors="replace").read(), "the password is in the program's output")
        kiosk_grid(run)
        run.shot("page closed")

        # The servers stop: after three failed checks the dialog comes over the grid.
        mark = run.server_log_size()
        run.fault("stopped", seconds=OUTAGE)
        run.find("label", "Connection lost", timeout=OUTAGE)
        run.find("push button", "Configure the network")
        run.shot("connectivity dialog")
        run.wait_server_log("fault lifted: stopped", timeout=OUTAGE + 30, since=mark)
        run.gone("label", "Connection lost", timeout=60)
        run.shot("dialog closed")
        room = run.raise_fall()["room"]
        wait_alerting(run, room, timeout=60)
        run.shot("grid live")


main(scenario)
