"""An administrator opens Users from the drawer: the organization's people without the kiosk account; "INFIRM"
finds the two nurses; inviting "nouvelle@tilleuls.demo.example" as Administrator with two of the three care units
leaves the invitation on the server with role 4 and those units, and the pending invitations list it; deleting
"medecin" through its confirmation removes the account on the server and from the list."""
import sys
import urllib.parse

from tevra_e2e import Run, check, log_in, main, open_from_drawer, size_argument

ADMIN = "admin@tilleuls.demo.example"
DOMAIN = "@tilleuls.demo.example"
LISTED = tuple(n + DOMAIN for n in ("admin", "infirmier", "infirmiere", "medadmin", "medecin"))
NURSES = ("infirmier" + DOMAIN, "infirmiere" + DOMAIN)
INVITED = "nouvelle" + DOMAIN
DOCTOR = "medecin" + DOMAIN


def control(run, what):
    return run.control("GET", "/%s?%s" % (what, urllib.parse.urlencode({"organization": "tilleuls"})))


def held_users(run):
    return {u["username"] for u in control(run, "users")}


def held_invitation(run, email):
    found = [i for i in control(run, "invitations") if i["email"] == email and not i["used"]]
    return found[-1] if found else None


def unit_oids(run, labels):
    units = {u["label"]: u["oid"] for u in run.control("GET", "/roomsets?organization=tilleuls")}
    return [units[label] for label in labels]


def rows_shown(run):
    return sorted(n.name for n in run.find_all("list item", None) if n.name and n.name.endswith(DOMAIN))


def scenario():
    size = size_argument(sys.argv)
    name = "users" if size == (1280, 800) else "users_%dx%d" % size
    with Run(name, size=size) as run:
        log_in(run, ADMIN)
        open_from_drawer(run, "Users")
        run._wait(lambda: rows_shown(run) == sorted(LISTED), 40, "the tilleuls users: %s" % (LISTED,))
        # Nobody deletes their own account.
        own = run.find("list item", ADMIN)
        check(not run.find_all("push button", "Delete", root=own), "the signed-in administrator can delete itself")
        run.shot("users")

        run.click(run.find("text", "Search"))
        run.type("INFIRM")
        run._wait(lambda: rows_shown(run) == sorted(NURSES), 20, "the two nurses")
        run.shot("search")
        run._rawinput().keyCombo("<Control>a")
        run.key("BackSpace")
        run._wait(lambda: rows_shown(run) == sorted(LISTED), 20, "every user again")

        run.click(run.find("push button", "Invite"), step="invite dialog")
        dialog = run.find("dialog", None)
        run.click(run.find("text", "email", root=dialog))
        run.type(INVITED)
        run.click(run.find("radio button", "Administrator", root=dialog))
        # Every care unit starts chosen; the third one is taken off. Its chip may lie below the dialog's visible
        # part, where GTK gives the chips no place on screen: reached with the keyboard.
        run.tab_to("push button", "Remove Unité Iris")
        run.key("space", step="invitation filled")
        run._wait(lambda: not run.find_all("push button", "Remove Unité Iris", showing=False), 10, "the chip to go")
        invite = run.find("push button", "Invite", root=dialog)
        run._wait(lambda: invite.sensitive, 10, "Invite to be enabled")
        run.click(invite)
        # The banner lives seconds: looked for first, what the server holds after.
        run.transient("Invitation sent")
        run._wait(lambda: held_invitation(run, INVITED), 20, "the server to hold the invitation")
        made = held_invitation(run, INVITED)
        check(made["role"] == 4, "the invitation's role: %r" % made["role"])
        wanted = unit_oids(run, ["Aile Nord", "Aile Sud"])
        check(made["roomsets"] == wanted, "the invitation's units: %r, not %r" % (made["roomsets"], wanted))
        run.reach("label", INVITED, timeout=20)  # in the pending invitations, below the users
        run.shot("invited")

        row = run.reach("list item", DOCTOR, whole=True)
        run.click(run.find("push button", "Delete", root=row), step="delete pressed")
        dialog = run.find("dialog", None)
        run.find("label", "Delete user", root=dialog)
        run.click(run.find("push button", "Delete", root=dialog))
        run.transient("User deleted")
        run.shot("deletion confirmed")
        run._wait(lambda: DOCTOR not in held_users(run), 20, "the server to delete %s" % DOCTOR)
        run._wait(lambda: not run.find_all("list item", DOCTOR, showing=False), 20, "%s to leave the list" % DOCTOR)
        # The others stay: each scrolled to, since the list need not fit the window.
        for other in sorted(set(LISTED) - {DOCTOR}):
            run.reach("list item", other, timeout=10)
        run.shot("user deleted")

        # Away and back: the list the page let go is gone with it, and the new page lists the server's users again,
        # the deleted one still absent.
        open_from_drawer(run, "Care units")
        run._wait(lambda: not rows_shown(run), 20, "the users list to leave with its page")
        open_from_drawer(run, "Users")
        left = sorted(set(LISTED) - {DOCTOR})
        run._wait(lambda: rows_shown(run) == left, 40, "the users again: %s" % left)
        run.shot("users again")


main(scenario)
