"""A carer's pattern on the kiosk, from its set-up to her removal from the machine. The administrator of "tilleuls"
signs in personally with her password and takes the pattern offer: too few dots are refused, a confirmation that
differs says so and starts again, and the pattern drawn twice is saved. Back to the kiosk account, her tile on the
personal login opens the pattern screen: a wrong pattern counts an attempt, the right one signs her in (the server
authenticates her password, which only the pattern could have unlocked). A long press on her tile asks to remove
her, and her pattern proves it is her: the kiosk then keeps nothing of her, and the login opens on its form."""
import json
import os
import re
import sys
import time

from tevra_e2e import DEMO_PASSWORD, Run, ScenarioError, check, kiosk_grid, main, size_argument

ADMIN = "admin@tilleuls.demo.example"
PATTERN = [0, 1, 2, 5, 8]  # the top row, then down the right side
OTHER = [6, 7, 8, 5]
TOO_SHORT = [0, 4, 8]


def pattern_area(run, root=None):
    """The pattern control on screen: the drawing area of the dialog that shows it."""
    def lookup():
        areas = [a for a in run.find_all("drawing area", None, root=root) if run.on_screen(a, whole=True)]
        return areas[-1] if areas else None
    return run._wait(lookup, 20, "the pattern control")


def draw(run, dots, step=None, root=None):
    """One drag through `dots` (row x 3 + column) with the button held, as a finger draws: pressed on the first,
    moved in small steps to each next one, let go on the last."""
    area = pattern_area(run, root)
    (x, y), (w, h) = run._settled_extents(area)
    margin = 0.1 * w

    def centre(i):
        return (x + margin + (w - 2 * margin) / 4 * (i % 3 + 1), y + margin + (h - 2 * margin) / 4 * (i // 3 + 1))

    cx, cy = centre(dots[0])
    run._pointer(cx, cy, "abs")
    time.sleep(0.05)
    run._pointer(cx, cy, "b1p")
    time.sleep(0.05)
    for i in dots[1:]:
        nx, ny = centre(i)
        for k in range(1, 6):
            run._pointer(cx + (nx - cx) * k / 5, cy + (ny - cy) * k / 5, "abs")
            time.sleep(0.02)
        cx, cy = nx, ny
    run._pointer(cx, cy, "b1r")
    time.sleep(0.3)
    if step:
        run.shot(step)


def secure_keys(run):
    path = os.path.join(run.home, ".local", "share", "tevra", "secure_storage", "secure_storage.json")
    return json.load(open(path)) if os.path.exists(path) else {}


def open_personal_login(run):
    button = run.find("push button", "Personal sign-in", timeout=60)
    # A kiosk still busy starting may miss the first press: a person presses again when the login does not come.
    for attempt in range(3):
        run.click(button)
        try:
            run.find("label", "Personal login", timeout=10)
            return
        except ScenarioError:
            if attempt == 2:
                raise


def back_to_kiosk(run):
    run.click(run.find("push button", "Profile", timeout=30))
    run.click(run.find("push button", "Log out", timeout=20), step="logged out")
    run.find("push button", "Personal sign-in", timeout=60)


def scenario():
    size = size_argument(sys.argv)
    with Run("kiosk_pattern_login", kiosk=True, size=size) as run:
        kiosk_grid(run)
        kiosk_keys = set(secure_keys(run))
        open_personal_login(run)
        email = run.find("text", "E-mail", timeout=20)
        run.click(email)
        run.type(ADMIN)
        run.click(run.find("password text", "Password", timeout=10))
        run.type(DEMO_PASSWORD)
        mark = run.server_log_size()
        run.click(run.find("push button", "Sign in", timeout=10))
        run.wait_server_log("POST /user/authenticate 200", timeout=30, since=mark)
        run.click(run.find("push button", "Draw a pattern", timeout=30), step="pattern offer taken")

        draw(run, TOO_SHORT)
        run.find("label", "Connect at least 4 dots", timeout=10)
        run.shot("too few dots")
        draw(run, PATTERN)
        run.find("label", "Draw the pattern again to confirm it", timeout=10)
        draw(run, OTHER)
        run.find("label", "The patterns do not match", timeout=10)
        run.shot("confirmation differs")
        run.click(run.find("push button", "Start again", timeout=10))
        run.find("label", "Draw your pattern", timeout=10)
        draw(run, PATTERN)
        run.find("label", "Draw the pattern again to confirm it", timeout=10)
        draw(run, PATTERN, step="pattern confirmed")
        run.gone("label", "Personal login", timeout=30)
        run.find("push button", "Profile", timeout=30)
        run.shot("signed in after the set-up")
        with_her = set(secure_keys(run))
        check(with_her > kiosk_keys, "the kiosk keeps nothing more once her pattern is saved")

        # Her tile on the personal login: the pattern signs her in.
        back_to_kiosk(run)
        open_personal_login(run)
        tile = run.find("push button", re.compile(r"admin", re.I), timeout=20)
        run.shot("her tile")
        run.click(tile)
        run.find("label", "Draw your pattern to log in", timeout=20)
        draw(run, OTHER)
        run.find("label", re.compile(r"^Wrong pattern, \d+ attempts left"), timeout=20)
        run.shot("wrong pattern")
        mark = run.server_log_size()
        draw(run, PATTERN)
        run.wait_server_log("POST /user/authenticate 200", timeout=30, since=mark)
        run.gone("label", "Personal login", timeout=30)
        run.find("push button", "Profile", timeout=30)
        run.shot("signed in by her pattern")

        # A long press on her tile removes her, once her pattern proves it.
        back_to_kiosk(run)
        open_personal_login(run)
        tile = run.find("push button", re.compile(r"admin", re.I), timeout=20)
        (tx, ty), (tw, th) = run._settled_extents(tile)
        raw = run._rawinput()
        raw.press(int(tx + tw / 2), int(ty + th / 2))
        try:
            run.find("label", "Remove this user?", timeout=10)
        finally:
            raw.release(int(tx + tw / 2), int(ty + th / 2))
        run.shot("removal asked")
        run.click(run.find("push button", "Delete", timeout=10))
        draw(run, PATTERN, step="removal proved")
        run.find("text", "E-mail", timeout=20)
        check(not run.find_all("push button", re.compile(r"admin", re.I)), "her tile is still on the login")
        run.shot("no user left")
        # What the kiosk keeps of her (her password sealed by the pattern among it) is gone; its own keys stay.
        left = set(secure_keys(run))
        check(kiosk_keys <= left, "the removal took the kiosk's own keys")
        check(left < with_her, "the kiosk still keeps all it kept of her after her removal")


main(scenario)
