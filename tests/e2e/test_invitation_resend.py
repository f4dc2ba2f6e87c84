"""An administrator resends a pending invitation from the users screen: "Resend invitation" on the row of
"nouvelle.recrue@tilleuls.demo.example", the question answered once with Cancel (nothing sent) and then with
"Resend invitation"; the server holds a second open invitation to the same address, with the same role and care
units, and the pending invitations still list the address once, with the new invitation's expiry."""
import re
import urllib.parse

from tevra_e2e import Run, check, log_in, main, open_from_drawer

ADMIN = "admin@tilleuls.demo.example"
PENDING = "nouvelle.recrue@tilleuls.demo.example"


def held(run):
    query = urllib.parse.urlencode({"organization": "tilleuls"})
    return [i for i in run.control("GET", "/invitations?" + query) if i["email"] == PENDING and not i["used"]]


def rows(run):
    """The pending invitation rows of the address (a row is named by its address, as its label is)."""
    return [n for n in run.find_all(None, PENDING, showing=False) if n.roleName != "label"]


def pill(run):
    """The row's expiry pill ("Expires in 4 days")."""
    row = run._wait(lambda: rows(run)[:1], 10, "the row of %s" % PENDING)[0]
    return run.find("label", re.compile(r"^Expires "), root=row, showing=False).name


def resend_button(run):
    run.reach("label", PENDING, whole=True)
    row = run._wait(lambda: rows(run)[:1], 10, "the row of %s" % PENDING)[0]
    return run.find("push button", "Resend invitation", root=row)


def scenario():
    with Run("invitation_resend", size=(1280, 800)) as run:
        log_in(run, ADMIN)
        open_from_drawer(run, "Users")
        run.find("list item", ADMIN, timeout=40)
        before = held(run)
        expiry = pill(run)
        check(len(before) == 1, "one open invitation to %s at start: %r" % (PENDING, before))
        run.click(resend_button(run), step="resend pressed")
        dialog = run.find("dialog", None)
        run.find("label", "Send the invitation to %s again?" % PENDING, root=dialog)
        run.click(run.find("push button", "Cancel", root=dialog), step="resend cancelled")
        run.gone("label", "Send the invitation to %s again?" % PENDING)
        check(len(held(run)) == 1, "a cancelled resend sent an invitation: %r" % held(run))

        run.click(resend_button(run), step="resend pressed again")
        dialog = run.find("dialog", None)
        run.click(run.find("push button", "Resend invitation", root=dialog))
        run.transient("Invitation sent")
        run.shot("resent")
        run._wait(lambda: len(held(run)) == 2, 20, "the server to hold the resent invitation")
        first, again = held(run)
        for field in ("role", "roomsets", "language"):
            check(again[field] == first[field], "the resent invitation's %s: %r, not %r" %
                  (field, again[field], first[field]))
        # The list shows the address once, however many invitations it has had.
        run._wait(lambda: len(rows(run)) == 1, 20, "one row for %s" % PENDING)
        # Its expiry is the new invitation's, a week from now.
        run._wait(lambda: pill(run) != expiry, 20, "the row's expiry to follow the resent invitation (%s)" % expiry)
        run.reach("label", PENDING, whole=True)
        run.shot("listed once")


main(scenario)
