"""The kiosk's reset to stock, done as the maker's support does it on the kiosk, after the personal sign-in of the
top bar typed with support@karvo.demo.example (which opens the organization selector, its kiosk section naming
the kiosk account).

"tab": an organization chosen, seven quick clicks on the bottom bar's version open the debug overlay, and
"Remettre en Stock" on its Kiosk Reset tab moves the kiosk account to "karvo" on the servers, wipes the kiosk's
credentials and ends the program with status 0 two seconds later.
"dialog": the kiosk section's reset button opens the kiosk reset dialog; confirmed, its three rows turn green one
after the other as the servers move the account, and the program ends with status 0 five seconds later."""
import json
import os
import re
import subprocess
import sys
import time

from tevra_e2e import DEMO_PASSWORD, Run, ScenarioError, check, main

SUPPORT = "support@karvo.demo.example"


def seven_clicks(run, node):
    """Seven real clicks at the node's centre, as quick as a person's (straight to XTEST)."""
    (x, y), (w, h) = run._settled_extents(node)
    check(run.on_screen(node), "%r is on screen" % node.name)
    subprocess.run(["xdotool", "mousemove", "--sync", str(int(x + w / 2)), str(int(y + h / 2)),
                    "click", "--repeat", "7", "--delay", "150", "1"], env=run.env, capture_output=True, timeout=20,
                   check=True)


def personal_login(run, account):
    """The top bar's personal sign-in, a new account typed in its form."""
    # A kiosk still busy starting may miss the first press: a person presses again when the form does not come.
    button = run.find("push button", "Personal sign-in", timeout=60)
    for attempt in range(3):
        run.click(button, step="personal sign-in")
        try:
            run.find("label", "Personal login", timeout=10)
            break
        except ScenarioError:
            if attempt == 2:
                raise
    # Without a remembered account the form is open already; otherwise "New user" opens it.
    if not run.find_all("text", "E-mail"):
        run.click(run.find("push button", "New user", timeout=20), step="new user")
    email = run.find("text", "E-mail", timeout=20)
    run.click(email)
    run.type(account)
    password = run.find("password text", "Password", timeout=10)
    run.click(password)
    run.type(DEMO_PASSWORD)
    run._wait(lambda: (email.text or "") == account, 10, "the typed e-mail")
    mark = run.server_log_size()
    run.click(run.find("push button", "Sign in", timeout=10), step="signed in")
    run.wait_server_log("POST /user/authenticate 200", timeout=30, since=mark)
    # A pattern is offered to a new account: not now.
    try:
        run.click(run.find("push button", "Ignore", timeout=10), step="no pattern")
    except ScenarioError:
        pass
    run.gone("label", "Personal login", timeout=30)


def kiosk_account(run):
    """The kiosk account of the run's machine (the one the server says is in a kiosk role), and its organization."""
    for organization in ("tilleuls", "horizon", "karvo"):
        for user in run.control("GET", "/users?organization=%s" % organization):
            if user["role"] == 0 and user["username"].startswith("kiosk@"):
                yield user["username"], organization


def reset_from_tab(run):
    tile = run.find("push button", "Résidence Les Tilleuls", timeout=30, showing=False)
    run.scroll_into_view(tile)
    run.click(tile, step="organization chosen")
    run.find("label", "Rooms under monitoring", timeout=60)
    bottom = run.find("label", re.compile(r"^v\d"), timeout=40)
    seven_clicks(run, bottom)
    run.find("label", "Local Tevra Administration", timeout=20)
    # The tallest tab on the kiosk's 800 px screen: the overlay and its footer stay inside the window.
    run.click(run.find("push button", "Profiling", timeout=10), step="profiling tab")
    run.click(run.find("push button", "Kiosk Reset", timeout=10), step="kiosk reset tab")
    button = run.find("push button", "Remettre en Stock", timeout=20, showing=False)
    run.scroll_into_view(button, whole=True)
    run.shot("kiosk reset tab")
    mark = run.output_size()
    pressed = time.monotonic()
    run.click(button)
    # The program ends two seconds after it says so: looked for straight after the press.
    run.transient(re.compile(r"Kiosk successfully reset to stock"), timeout=30, showing=False)
    run.shot("reset done")
    status = run.tevra.wait(timeout=30)
    ended = time.monotonic() - pressed
    check(status == 0, "the program ends with status 0 (got %s)" % status)
    check(ended >= 2, "the program ends two seconds after the reset (%.1f s)" % ended)
    stored = os.path.join(run.home, ".local", "share", "tevra", "secure_storage", "secure_storage.json")
    keys = json.load(open(stored)) if os.path.exists(stored) else {}
    check(not keys, "the run's secure storage holds no key (%d left)" % len(keys))
    return 2


def reset_from_dialog(run):
    run.find("label", "Kiosk information", timeout=30)
    run.find("label", re.compile(r"^Username: kiosk@"), timeout=10)
    run.click(run.find("push button", "Reset kiosk", timeout=10), step="reset dialog")
    run.find("label", "Kiosk reset", timeout=10)
    mark = run.server_log_size()
    pressed = time.monotonic()
    run.click(run.find("push button", "Confirm", timeout=10), step="reset confirmed")
    for label in ("ULVICore Logistic", "ULVICore Broker", "OpenAPI"):
        run.find("label", label, timeout=20)
    run.wait_server_log("openapi POST /user 200", timeout=30, since=mark)
    # Every row green: the icons tell their status in their tooltips, read as their descriptions.
    run._wait(lambda: len([n for n in run.find_all("icon", None) if (n.description or "") == "success"]) == 3,
              20, "three green rows")
    run.shot("rows green")
    status = run.tevra.wait(timeout=30)
    ended = time.monotonic() - pressed
    check(status == 0, "the program ends with status 0 (got %s)" % status)
    check(ended >= 5, "the program ends five seconds after the last answer (%.1f s)" % ended)
    return 5


def scenario():
    mode = sys.argv[1] if len(sys.argv) > 1 and sys.argv[1] in ("tab", "dialog") else "tab"
    with Run("kiosk_reset" if mode == "tab" else "kiosk_reset_dialog", kiosk=True) as run:
        run.find("label", "Rooms under monitoring", timeout=90)
        before = dict(kiosk_account(run))
        personal_login(run, SUPPORT)
        run.shot("support signed in")
        (reset_from_tab if mode == "tab" else reset_from_dialog)(run)
        after = dict(kiosk_account(run))
        moved = [name for name in before if after.get(name) == "karvo" and before[name] != "karvo"]
        check(moved, "a kiosk account moved to karvo (before %s, after %s)" % (before, after))


main(scenario)
