"""A nurse changes her password from the profile menu: a wrong current password is refused with its own message,
the right one changes it on the server, and after a logout only the new password signs her in. The administrator,
signed in next, asks for a reset link from the same dialog: it goes to the account's address."""
import sys

from tevra_e2e import Run, check, log_in, main, size_argument

NURSE = "infirmier@tilleuls.demo.example"
ADMIN = "admin@tilleuls.demo.example"
OLD = "demo-pass-27"
NEW = "nouveau-mot-27"


def sign_in(run, password, fill_email=True, account=NURSE):
    if fill_email:
        email = run.find("text", "E-mail", timeout=60)
        run.click(email)
        clear(run, email)
        run.type(account)
    field = run.find("password text", "Password")
    run.click(field)
    clear(run, field)
    run.type(password)
    run.key("Return")


def clear(run, field):
    run.key("End")
    for _ in range(len(field.text or "")):
        run.key("BackSpace")


def type_into(run, name, text):
    field = run.find("password text", name)
    run.click(field)
    clear(run, field)
    run.type(text)


def open_profile_entry(run, entry):
    run.click(run.find("push button", "Profile", timeout=60))
    run.click(run.find("push button", entry))


def scenario():
    with Run("desktop_change_password", size=size_argument(sys.argv)) as run:
        # The first sign-in as the harness does it: a program still starting may drop the first keys.
        log_in(run, NURSE, OLD)
        open_profile_entry(run, "Change password")
        run.find("label", "Change password")
        run.shot("dialog")

        # A wrong current password is refused before any server is asked; the dialog stays open as typed.
        mark = run.server_log_size()
        type_into(run, "Current password", "pas-le-bon-27")
        type_into(run, "New password", NEW)
        type_into(run, "Confirm the new password", NEW)
        run.click(run.find("push button", "Change password"))
        run.find("label", "The current password is incorrect: nothing was changed", timeout=20)
        check(not run.find_all("label", "The password could not be changed"), "the refusal names no cause")
        run.shot("wrong current password")
        with open(run.logs + "/server.log", "rb") as log:
            check(b"password changed" not in log.read()[mark:], "the server took a wrong current password")

        type_into(run, "Current password", OLD)
        run.click(run.find("push button", "Change password"))
        # The result lives 3 s: looked for first, the server's log after.
        run.transient("Your password has been changed", timeout=30)
        run.shot("changed")
        run.wait_server_log("password changed for " + NURSE, timeout=30, since=mark)
        run.gone("password text", "Current password")
        # The result sits over the profile button for its 3 s.
        run.gone("label", "Your password has been changed", timeout=20)

        open_profile_entry(run, "Log out")
        mark = run.server_log_size()
        sign_in(run, OLD)
        run.wait_server_log("POST /user/authenticate 401", timeout=30, since=mark)
        run.find("label", "Sign-in failed: check your e-mail address and password", timeout=20)
        run.shot("old password refused")

        mark = run.server_log_size()
        sign_in(run, NEW, fill_email=False)
        run.wait_server_log("POST /user/authenticate 200", timeout=30, since=mark)
        run.gone("text", "E-mail", timeout=40)
        run.find("push button", "Profile", timeout=40)
        run.shot("signed in with the new password")

        # The administrator's forgotten password, from the dialog: the link goes to the account's address.
        open_profile_entry(run, "Log out")
        mark = run.server_log_size()
        sign_in(run, OLD, account=ADMIN)
        run.wait_server_log("POST /user/authenticate 200", timeout=30, since=mark)
        open_profile_entry(run, "Change password")
        mark = run.server_log_size()
        run.click(run.find("push button", "Forgot your password?", timeout=20))
        run.transient("We have sent a link to %s to reset your password." % ADMIN, timeout=20)
        run.shot("reset link sent")
        run.wait_server_log("password reset link requested for " + ADMIN, timeout=30, since=mark)
        check(not run.find_all("label", "No e-mail address is known for this account"), "the address was unknown")


main(scenario)
