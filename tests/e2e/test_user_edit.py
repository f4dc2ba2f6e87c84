"""An administrator opens Users from the drawer and edits "medecin": a new first name and "Aile Sud" taken off its
care units, saved. The server holds the new name, "Aile Sud" no longer lists the user while the other units and
the stock unit "_Stock" still do; the list shows the new name. Opened again, the reset link reaches the logistic
instance (its log names the address) and leaves the form clean, so the dialog closes without a question. A carer
(role 2, which the form shows as medical staff) with only the last name changed keeps role 2 on the server and
"Carer" in the list."""
import sys
import time
import urllib.parse

from tevra_e2e import Run, ScenarioError, check, log_in, main, open_from_drawer, size_argument

ADMIN = "admin@tilleuls.demo.example"
DOCTOR = "medecin@tilleuls.demo.example"
CARER = "infirmier@tilleuls.demo.example"
NEW_FIRST_NAME = "Bérénice"
NEW_LAST_NAME = "Vandenberghe"


def control(run, what):
    return run.control("GET", "/%s?%s" % (what, urllib.parse.urlencode({"organization": "tilleuls"})))


def held_user(run, username=DOCTOR):
    return next(u for u in control(run, "users") if u["username"] == username)


def units_listing_doctor(run):
    return sorted(u["label"] for u in control(run, "roomsets") if DOCTOR in u.get("persons", []))


def reach(run, role, name, timeout=20):
    """The node inside the dialog's scrolling body, rolled into view with the wheel over that body. Looked up
    again after each turn."""
    node = run.find(role, name, timeout=timeout, showing=False)
    pane, n = None, node.parent
    while n is not None and n.roleName not in ("frame", "window"):
        if n.roleName == "scroll pane":
            pane = n
        n = n.parent
    check(pane is not None, "%s %r is in no scrolling page" % (role, name))
    (sx, sy), (sw, sh) = run.extents(pane)
    raw = run._rawinput()
    raw.absoluteMotion(int(sx + sw // 2), int(sy + sh // 2))
    for _ in range(80):
        shown = [n for n in run.find_all(role, name) if run.in_view(n, whole=True)]
        if shown:
            return shown[0]
        raw.click(int(sx + sw // 2), int(sy + sh // 2), 5)
        time.sleep(0.1)
    run.shot("not reached")
    raise AssertionError("%s %r could not be scrolled into view" % (role, name))


def open_edit(run, username=DOCTOR):
    """Presses the row's Edit until the dialog shows (a press on a row the list was just rebuilding, after a save
    refreshed the users, is pressed again, as a person would)."""
    for attempt in range(3):
        row = run.find("list item", username, timeout=40)
        run.click(run.find("push button", "Edit", root=row), step="edit pressed")
        try:
            return run.find("text", "First name", timeout=10)
        except ScenarioError:
            if attempt == 2:
                raise


def scenario():
    size = size_argument(sys.argv)
    name = "user_edit" if size == (1280, 800) else "user_edit_%dx%d" % size
    with Run(name, size=size) as run:
        before = units_listing_doctor(run)
        check(before == ["Aile Nord", "Aile Sud", "Unité Iris", "_Stock"], "the seeded units of medecin: %r" % before)
        log_in(run, ADMIN)
        open_from_drawer(run, "Users")

        first = open_edit(run)
        run.find("text", "email")  # shown, read-only
        run.click(first)
        run._rawinput().keyCombo("<Control>a")
        run.type(NEW_FIRST_NAME, step="first name typed")
        run._wait(lambda: first.text == NEW_FIRST_NAME, 10, "the first name to read %r" % NEW_FIRST_NAME)
        run.tab_to("push button", "Remove Aile Sud")
        run.key("space", step="Aile Sud taken off")
        run._wait(lambda: not run.find_all("push button", "Remove Aile Sud", showing=False), 10, "the chip to go")
        save = run.find("push button", "Save changes")
        run._wait(lambda: save.sensitive, 10, "the save button to be enabled")
        run.click(save)
        # The banner lives seconds: looked for first, what the server holds after.
        run.transient("User data saved")
        run.shot("saved")
        run._wait(lambda: held_user(run)["firstName"] == NEW_FIRST_NAME, 20, "the server to hold the new name")
        run._wait(lambda: units_listing_doctor(run) == ["Aile Nord", "Unité Iris", "_Stock"], 20,
                  "Aile Sud to drop medecin, the others and _Stock to keep it")
        run.gone("push button", "Save changes", timeout=20)

        # The reset link, from the dialog opened again.
        open_edit(run)
        since = run.server_log_size()
        run.click(reach(run, "push button", "Send a reset link"))
        run.transient("A password reset link has been sent")
        run.shot("reset link sent")
        run.wait_server_log("logistic password reset link requested for " + DOCTOR, timeout=20, since=since)
        save = run.find("push button", "Save changes")
        check(not save.sensitive, "the reset link left the form clean")
        run.click(run.find("push button", "Close"), step="closed")
        run.gone("push button", "Save changes", timeout=20)
        check(not run.find_all("push button", "Leave"), "a clean form asks no question")

        # A carer renamed: the role the form cannot show goes back as it was.
        check(held_user(run, CARER)["role"] == 2, "the seeded carer's role: %r" % held_user(run, CARER)["role"])
        open_edit(run, CARER)
        last = run.find("text", "Last name")
        save = run.find("push button", "Save changes")
        check(not save.sensitive, "the carer's form opens changed")
        run.click(last)
        run._rawinput().keyCombo("<Control>a")
        run.type(NEW_LAST_NAME, step="carer's last name typed")
        run._wait(lambda: last.text == NEW_LAST_NAME, 10, "the last name to read %r" % NEW_LAST_NAME)
        run._wait(lambda: save.sensitive, 10, "the save button to be enabled")
        run.click(save)
        run.transient("User data saved")
        run._wait(lambda: held_user(run, CARER)["lastName"] == NEW_LAST_NAME, 20, "the server to hold the new name")
        check(held_user(run, CARER)["role"] == 2, "the rename changed the carer's role to %r" %
              held_user(run, CARER)["role"])
        run.gone("push button", "Save changes", timeout=20)
        row = run.find("list item", CARER, timeout=40)
        run._wait(lambda: run.find_all("label", "Carer", root=row, showing=False), 20, "the list to say Carer")
        check(not run.find_all("label", "Medical staff", root=row, showing=False), "the list calls the carer medical")
        run.shot("carer renamed")


main(scenario)
