"""The debug overlay's Security tab and what its deletions and wipes remove from the run's secure storage. An
administrator of "tilleuls" signs in and out, then the maker's support signs in: both are stored users of this
machine. On the Security tab, the administrator's delete icon asks first (with the warning for a record of no
organization); "Cancel" leaves the secure storage as it was, "Delete" takes the administrator off the tab. The
support's own record cannot be deleted while signed in. "Clear Login History" empties the history and its entry
goes from the storage. A short press on the red kiosk control does nothing; held two seconds it wipes every entry
of the secure storage, says so, and the program ends."""
import json
import os
import re
import subprocess
import sys
import time

from tevra_e2e import Run, ScenarioError, check, log_in, main, size_argument

ADMIN = "admin@tilleuls.demo.example"
SUPPORT = "support@karvo.demo.example"


def seven_clicks(run, find):
    """Seven real clicks at the centre of the node `find` gives, as quick as a person's (straight to XTEST)."""
    node = find()
    (x, y), (w, h) = run._settled_extents(node)
    check(run.on_screen(node), "%r is on screen" % node.name)
    subprocess.run(["xdotool", "mousemove", "--sync", str(int(x + w / 2)), str(int(y + h / 2)),
                    "click", "--repeat", "7", "--delay", "150", "1"], env=run.env, capture_output=True, timeout=20,
                   check=True)


def open_tab(run, title, shows):
    """The tab button `title`, pressed again when its body `shows` did not come (a first press under load)."""
    for attempt in range(3):
        if run.find_all("label", shows, showing=False):
            break
        run.click(run.find("push button", title, timeout=10))
        try:
            run.find("label", shows, timeout=5 if attempt < 2 else 10, showing=False)
            break
        except ScenarioError:
            if attempt == 2:
                raise
    run.shot("tab %s" % title)


def stored_keys(run):
    """The entries of the run's secure storage, by their ids (keys and values are sealed: only their number and
    ids can be compared; the wipe's log names the keys)."""
    path = os.path.join(run.home, ".local", "share", "tevra", "secure_storage", "secure_storage.json")
    try:
        return set(json.load(open(path)))
    except (OSError, ValueError):
        return set()


def delete_icon(run, index):
    """The delete icon of the Local Users section's record `index` (its tooltip names it), scrolled on screen."""
    def lookup():
        icons = [b for b in run.find_all("push button", None, showing=False)
                 if (b.name or b.description or "") == "Delete this user"]
        return icons[index] if len(icons) > index else None
    icon = run._wait(lookup, 20, "the delete icon of stored user %d" % index)
    check(run.scroll_into_view(icon, whole=True), "the delete icon is not on screen after scrolling to it")
    return icon


def user_rows(run):
    """The users the Local Users section lists, newest first (the History section, above, lists the same)."""
    return [n.name for n in run.find_all("label", re.compile(r"^\S+@\S+$"), showing=False)
            if n.name.endswith("@*")]


def scenario():
    size = size_argument(sys.argv)
    name = "debug_security" if size == (1280, 800) else "debug_security_%dx%d" % size
    with Run(name, size=size) as run:
        log_in(run, ADMIN)
        run.click(run.find("push button", "Profile", timeout=60))
        run.click(run.find("push button", "Log out"), step="administrator out")
        log_in(run, SUPPORT)
        run.click(run.find("push button", "Karvo", timeout=40), step="organization chosen")
        signed_in = stored_keys(run)

        seven_clicks(run, lambda: run.find("label", re.compile(r"^v\d"), timeout=40))
        run.find("label", "Local Tevra Administration", timeout=20)
        open_tab(run, "Security", "Current User")
        run.reach("label", "Local Users")
        run._wait(lambda: len(run.find_all("label", "Total users:", showing=False)) == 1, 10, "the users' count")
        run.find("label", "Login History", timeout=10, showing=False)  # the support's role sees the history
        run.find("label", "Token Store Status", timeout=10, showing=False)
        run.shot("security tab")

        # The newest record is the support's, then the administrator's.
        icon = delete_icon(run, 1)
        run.click(icon, step="administrator's delete icon")
        run.find("label", "Are you sure you want to delete %s@* from this device?" % ADMIN, timeout=20)
        # Signed in on a desktop, the record has no organization ("*"): the dialog warns of a maker's account.
        run.find("label", re.compile(r"WARNING: This user may be a Karvo Admin"), timeout=5)
        run.shot("delete asked")
        run.click(run.find("push button", "Cancel", timeout=10), step="cancelled")
        run.gone("label", re.compile(r"^Are you sure you want to delete"), timeout=10)
        check(stored_keys(run) == signed_in, "a cancelled deletion changed the secure storage")
        check("%s@*" % ADMIN in user_rows(run), "a cancelled deletion took the administrator off the tab")

        run.click(delete_icon(run, 1), step="delete icon again")
        run.find("label", re.compile(r"^Are you sure you want to delete %s@\*" % re.escape(ADMIN)), timeout=20)
        run.click(run.find("push button", "Delete", timeout=10))
        run.transient("User %s@* deleted successfully" % ADMIN, timeout=20, showing=False)
        run.shot("administrator deleted")
        run._wait(lambda: "%s@*" % ADMIN not in user_rows(run), 10, "the administrator to leave the tab")
        after_delete = stored_keys(run)

        # One's own record stays while signed in.
        run.click(delete_icon(run, 0), step="own delete icon")
        run.transient("Cannot delete yourself while logged in", timeout=20, showing=False)
        time.sleep(1)
        check(stored_keys(run) == after_delete, "a refused deletion of oneself changed the secure storage")

        button = run.reach("push button", "Clear Login History")
        run.click(button, step="history cleared")
        run.transient("Login history cleared successfully", timeout=20, showing=False)
        run._wait(lambda: stored_keys(run) < after_delete, 10, "the login history's entry to go")
        run.reach("label", "No local users:", timeout=10)
        run.shot("history cleared")
        held = stored_keys(run)
        check(held, "clearing the history emptied the whole secure storage")

        # The kiosk wipe: a short press does nothing, a press held two seconds wipes and ends the program.
        control = run.reach("push button", "Clear Kiosk Auth (Long Press 2s)", whole=True)
        (x, y), (w, h) = run._settled_extents(control)
        cx, cy = int(x + w / 2), int(y + h / 2)
        raw = run._rawinput()
        raw.press(cx, cy)
        time.sleep(0.3)
        raw.release(cx, cy)
        time.sleep(3)
        check(run.tevra.poll() is None, "a short press on the kiosk wipe ended the program")
        check(stored_keys(run) == held, "a short press on the kiosk wipe changed the secure storage")
        run.find("push button", "Clear Kiosk Auth (Long Press 2s)", timeout=5)
        run.shot("short press")

        raw.press(cx, cy)
        time.sleep(2.5)
        raw.release(cx, cy)
        # The banner lives the two seconds before the program ends: looked for at once.
        run.transient(re.compile(r"^All authentication data cleared successfully"), timeout=20, showing=False)
        run.shot("wiped")
        status = run.tevra.wait(timeout=30)
        check(status == 0, "the program ends with status 0 after the wipe (got %s)" % status)
        left = stored_keys(run)
        check(not left, "the wipe left %d entries in the run's secure storage" % len(left))


if __name__ == "__main__":
    main(scenario)
