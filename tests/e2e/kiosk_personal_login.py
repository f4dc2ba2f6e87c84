"""A new carer signs in on a touch-only kiosk: the menu button asks for a personal login, a press on the e-mail
field raises the on-screen keyboard, and her e-mail and password are typed on its keys alone (the AZERTY layout
chosen on its layout key for the password's dashes); the keyboard's Enter signs her in: the server authenticates
her, and the keyboard leaves with the form."""
import sys

from tevra_e2e import DEMO_PASSWORD, Run, check, kiosk_grid, main, size_argument

NURSE = "infirmier@tilleuls.demo.example"


def key_centre(run, name):
    key = run.find("push button", name, timeout=10)
    check(run.on_screen(key, whole=True), "the on-screen key %r is not wholly on screen" % name)
    (x, y), (w, h) = run.extents(key)
    return int(x + w / 2), int(y + h / 2)


def type_on_keys(run, field, text, shifted=()):
    """Presses the on-screen key of each character of `text`, the shift key first for those in `shifted` (the
    keys are then drawn with their shifted faces); waits after each for the field to hold one more character."""
    raw = run._rawinput()
    for typed, ch in enumerate(text, 1):
        if ch in shifted:
            raw.click(*key_centre(run, "Shift"))
            run.find("push button", ch, timeout=10)  # drawn again with the shifted faces
        raw.click(*key_centre(run, ch))
        run._wait(lambda: len(field.text or "") == typed, 10, "%d characters in the field" % typed)
        check(len(field.text or "") == typed, "a press typed more than its key: %d characters for %d presses"
              % (len(field.text or ""), typed))


def scenario():
    size = size_argument(sys.argv)
    with Run("kiosk_personal_login_%dx%d" % size, kiosk=True, size=size) as run:
        kiosk_grid(run)
        run.click(run.find("push button", "Menu"))
        run.find("label", "Personal login", timeout=20)
        email = run.find("text", "E-mail", timeout=20)
        run.click(email)
        run.find("push button", "Shift", timeout=20)
        run.shot("keyboard up")
        type_on_keys(run, email, NURSE)
        check(email.text == NURSE, "the e-mail field holds %r" % email.text)

        # The password's dashes are on the AZERTY layout (shift and 6), chosen on the keyboard's layout key.
        password = run.find("password text", "Password", timeout=20)
        run.click(password)

        def azerty():
            return run.extents(run.find("push button", "z"))[0][1] < run.extents(run.find("push button", "s"))[0][1]
        # A press the keyboard missed is pressed again; one it took may take a while to reach the tree on a
        # loaded machine, and pressing again too soon would switch the layout back.
        for attempt in range(5):
            run.click(run.find("push button", "Keyboard layout"))
            try:
                run._wait(azerty, 10, "the AZERTY layout")
                break
            except Exception:
                if attempt == 4:
                    raise
        type_on_keys(run, password, DEMO_PASSWORD, shifted=("-",))
        run.shot("password typed")
        since = run.server_log_size()
        raw = run._rawinput()
        raw.click(*key_centre(run, "Enter"))
        # The server authenticates her, and the pattern offer is hers, with no keyboard left over it.
        run.wait_server_log("POST /user/authenticate 200", timeout=30, since=since)
        run.find("label", "infirmier", timeout=30)
        run.gone("push button", "Shift", timeout=10)
        run.click(run.find("push button", "Not now", timeout=20), step="no pattern")
        run.gone("label", "Personal login", timeout=30)
        run.shot("signed in")
        check(DEMO_PASSWORD not in open(run.output, errors="replace").read(), "the password is in the output")


main(scenario)
