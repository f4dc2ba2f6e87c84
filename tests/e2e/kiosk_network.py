"""The kiosk's network page on the demonstration machine, typed on the on-screen keyboard as a carer does: a
long press on the top bar's menu button opens it; "Residence-Staff" picked from the drop-down and its password
typed with keys of every row of the keyboard (shift included), each press landing on its key, with the field in
sight above or below the keyboard; applied, the machine records the keyfile (mode 0600) with that password and
its activation, and the page closes by itself. Opened again, a static address typed the same way is the one the
field holds, and the page is cancelled."""
import os
import stat
import sys
import time

from tevra_e2e import Run, artifacts_name, check, kiosk_grid, long_press, main, size_argument

# Keys of every row: digits, the three letter rows (upper case through shift) and the bottom row's shift.
PASSWORD = "quiz4.Map7"
ADDRESS = "192.168.1.50"


def overlaps(a, b):
    (ax, ay), (aw, ah) = a
    (bx, by), (bw, bh) = b
    return ax < bx + bw and bx < ax + aw and ay < by + bh and by < ay + ah


def keyboard_keys(run, text):
    """The on-screen keys `text` needs (shift for its capitals), as centres looked up once (a lookup walks the
    whole tree), and the box around every key of the keyboard."""
    places = {}
    needed = {c.lower() for c in text} | ({"Shift"} if any(c.isupper() for c in text) else set())
    for name in needed:
        key = run.find("push button", name, timeout=10)
        check(run.on_screen(key, whole=True), "the on-screen key %r is not wholly on screen" % name)
        (x, y), (w, h) = run.extents(key)
        places[name] = (int(x + w / 2), int(y + h / 2))
    keys = [k for k in run.find_all("push button", None) if (k.name or "") in needed]
    boxes = [run.extents(k) for k in keys]
    left = min(x for (x, _), _ in boxes)
    top = min(y for (_, y), _ in boxes)
    right = max(x + w for (x, _), (w, _) in boxes)
    bottom = max(y + h for (_, y), (_, h) in boxes)
    return places, ((left, top), (right - left, bottom - top))


def type_on_screen_keyboard(run, field, text, exact):
    """Presses the keys of `text`, each once the field holds what the keys before it typed: exactly that text
    (`exact`), or as many characters (a password field shows none). The field must stay in sight."""
    places, keyboard = keyboard_keys(run, text)
    check(not overlaps(run.extents(field), keyboard), "the keyboard (%s) covers the field (%s)"
          % (keyboard, run.extents(field)))
    raw = run._rawinput()
    for typed in range(1, len(text) + 1):
        ch = text[typed - 1]
        if ch.isupper():
            raw.click(*places["Shift"])
            time.sleep(0.3)  # the keys are drawn again in capitals
        raw.click(*places[ch.lower()])
        if exact:
            run._wait(lambda: (field.text or "") == text[:typed], 10, "the field to hold %r" % text[:typed])
        else:
            run._wait(lambda: len(field.text or "") == typed, 10, "%d characters in the field" % typed)
        check(len(field.text or "") == typed, "a press typed more than its key: %d characters for %d presses"
              % (len(field.text or ""), typed))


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
        name_field = run.find("text", "Network name")
        run.click(name_field, "name field")
        # The drop-down opens beside the field it completes, never over it (below it when there is room).
        first = run.find("push button", "Residence-Staff")
        check(not overlaps(run.extents(run._scroll_pane(first)), run.extents(name_field)),
              "the networks' drop-down (%s) covers the name field (%s)"
              % (run.extents(run._scroll_pane(first)), run.extents(name_field)))
        # The drop-down lists each network once; the hidden one is not there.
        run.click(first, "network picked")
        password = run.find("password text", "Password")
        check(run.scroll_into_view(password, whole=True), "the password field cannot be scrolled into view")
        run.click(password)
        run.find("push button", "Shift", timeout=20)
        run.shot("keyboard up")
        type_on_screen_keyboard(run, password, PASSWORD, exact=False)
        run.shot("password typed")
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
        check("psk=%s\n" % PASSWORD in open(keyfile).read(), "the keyfile does not hold the password typed")
        applied = open(os.path.join(machine, "applied.log")).read()
        check("nmcli connection reload" in applied and "nmcli con up id Residence-Staff" in applied,
              "the machine did not record the reload and the activation:\n" + applied)
        check(PASSWORD not in open(run.output, errors="replace").read(), "the password is in the program's output")
        kiosk_grid(run)
        run.shot("page closed")

        # A static address, typed on the keyboard: the field holds exactly what was pressed.
        long_press(run, run.find("push button", "Menu"), "label", "Network configuration")
        static = run.find("radio button", "Static address", showing=False)
        check(run.scroll_into_view(static), "the static address choice cannot be scrolled into view")
        run.click(static, "static address")
        address = run.find("text", "IP address", timeout=20, showing=False)
        check(run.scroll_into_view(address, whole=True), "the address field cannot be scrolled into view")
        run.click(address)
        run.find("push button", "Shift", timeout=20)
        type_on_screen_keyboard(run, address, ADDRESS, exact=True)
        run.shot("address typed")
        cancel = run.find("push button", "Cancel", showing=False)
        check(run.scroll_into_view(cancel), "the cancel button cannot be scrolled into view")
        run.click(cancel)
        run.gone("label", "Network configuration", timeout=20)
        run.shot("page cancelled")


main(scenario)
