"""A nurse who ticks "Remember me" sets a PIN when she signs in (a confirmation that differs first, which the
dialog says), changes it from the profile menu (after her
current password), logs out, and signs in again from the recent users with the new PIN; the old one is refused."""
import re
import sys

from tevra_e2e import Run, main, size_argument

NURSE = "infirmier@tilleuls.demo.example"
PASSWORD = "demo-pass-27"
FIRST_PIN = "1357"
NEW_PIN = "2468"


def type_into(run, role, name, text):
    run.click(run.find(role, name))
    run.type(text)


def choose_pin(run, pin):
    """The set-up dialog's two PIN steps; each moves on by itself once it holds four digits."""
    type_into(run, "password text", "Choose your PIN", pin)
    type_into(run, "password text", "Confirm your PIN", pin)


def scenario():
    with Run("desktop_pin_login", size=size_argument(sys.argv)) as run:
        email = run.find("text", "E-mail", timeout=60)
        run._wait(lambda: run.on_screen(email), 20, "the login form on screen")
        run.click(email)
        run.type(NURSE)
        type_into(run, "password text", "Password", PASSWORD)
        run.click(run.find("check box", "Remember me"))
        run.click(run.find("push button", "Sign in"))

        # After the password check, before the session opens: the PIN offer.
        run.click(run.find("push button", "Set a PIN", timeout=30), step="pin offer")
        # A confirmation that differs says so (Confirm stays unavailable), and the right one goes on.
        type_into(run, "password text", "Choose your PIN", FIRST_PIN)
        type_into(run, "password text", "Confirm your PIN", FIRST_PIN[:3] + "9")
        run.find("label", "The PINs do not match: type the same PIN again", timeout=10)
        run.shot("pins differ")
        confirm = run.find("password text", "Confirm your PIN")
        run.click(confirm)
        run._rawinput().keyCombo("<Control>a")
        run.type(FIRST_PIN)
        run.gone("password text", "Confirm your PIN", timeout=20)
        run.find("push button", "Profile", timeout=60)

        # The profile menu offers the change once a PIN is stored; without a password in hand it asks for it.
        run.click(run.find("push button", "Profile"))
        run.click(run.find("push button", "Change PIN", timeout=20))
        run.click(run.find("push button", "Set a PIN"))
        mark = run.server_log_size()
        type_into(run, "password text", "Enter your current password", PASSWORD)
        run.key("Return")
        run.wait_server_log("POST /user/authenticate 200", timeout=30, since=mark)
        choose_pin(run, NEW_PIN)
        run.gone("password text", "Confirm your PIN", timeout=20)
        run.shot("pin changed")

        run.click(run.find("push button", "Profile"))
        run.click(run.find("push button", "Log out"))
        # A press on the tile's avatar, where a person presses.
        run.click(run.find("push button", NURSE, timeout=60), step="recent user")
        # The panel takes the focus: a PIN typed at once, with no press on its field, goes in.
        pin = run.find("password text", "PIN login", timeout=20)
        run._wait(lambda: pin.focused, 10, "the PIN field to take the focus")
        mark = run.server_log_size()
        run.type(FIRST_PIN)
        run.find("label", re.compile(r"^Incorrect PIN"), timeout=20)
        run.shot("old pin refused")
        run.click(pin)
        run.type(NEW_PIN)
        run.wait_server_log("POST /user/authenticate 200", timeout=30, since=mark)
        run.gone("password text", "PIN login", timeout=40)
        run.find("push button", "Profile", timeout=60)
        run.shot("signed in by pin")


main(scenario)
