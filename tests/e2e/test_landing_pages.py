"""The e-mailed links, opened as the desktop hands them over (TEVRA_DEEPLINK): an open invitation's page takes the
names and a password typed into it, and the new account then signs in by typing; a password-reset link's page
sets a new password, which the server then accepts at sign-in. The program's output holds neither token nor
password."""
import os
import re
import sys

from tevra_e2e import Run, check, log_in, main, size_argument

ORGANIZATION = "tilleuls"
INVITED_PASSWORD = "Bienvenue-2026"
RESET_PASSWORD = "Nouveau-2026!"

# The invitation page opens in the invitation's language (any of the three); the person then picks English.
FIRST_NAME = ("First name", "Prénom", "Voornaam")
LANGUAGE = ("Language", "Langue", "Taal")
ENGLISH = ("English", "Anglais", "Engels")


def find_any(run, role, names, timeout=40):
    found = []

    def lookup():
        for name in names:
            nodes = run.find_all(role, name)
            if nodes:
                found.append(nodes[0])
                return True
        return False

    run._wait(lookup, timeout, "%s named one of %s" % (role, ", ".join(names)))
    return found[0]


def type_into(run, node, text):
    for _attempt in range(3):
        run.click(node)
        run._rawinput().keyCombo("<Control>a")
        run.type(text)
        try:
            run._wait(lambda: len(node.text or "") == len(text), 5, "the typed text")
            return
        except Exception:
            continue
    check(False, "the field did not take the typed text")


def server_log_since(run, since):
    with open(os.path.join(run.logs, "server.log"), "rb") as f:
        f.seek(since)
        return f.read().decode("utf-8", "replace")


def scenario():
    size = size_argument(sys.argv)
    with Run("landing_pages", size=size, start_tevra=False) as run:
        run.start_server()
        invitation = run.urls["DEMO_invitation_token_" + ORGANIZATION]
        reset = run.urls["DEMO_reset_token_" + ORGANIZATION]
        reset_account = run.urls["DEMO_reset_user_" + ORGANIZATION]

        # The invitation: names typed with blanks around them are sent trimmed.
        run.env["TEVRA_DEEPLINK"] = "tevra://x/app/session?token=" + invitation
        run.start()
        find_any(run, "text", FIRST_NAME, timeout=60)
        run.shot("invitation form")
        # The form's language field (the second selector, below the page's bar).
        field = [n for name in LANGUAGE for n in run.find_all("combo box", name)][-1]
        run.click(field)
        run.click(find_any(run, "menu item", ENGLISH, timeout=20), step="English chosen")
        first = run.find("text", "First name", timeout=20)
        type_into(run, first, " Camille ")
        type_into(run, run.find("text", "Last name"), "Lambert")
        type_into(run, run.find("password text", "Password"), INVITED_PASSWORD)
        type_into(run, run.find("password text", "Confirm the password"), INVITED_PASSWORD)
        mark = run.server_log_size()
        run.click(run.find("push button", "Accept the invitation"), step="invitation accepted")
        run.wait_server_log("invitation accepted: account ", 30, since=mark)
        account = re.search(r"invitation accepted: account (\S+) created", server_log_since(run, mark)).group(1)
        log_in(run, account, INVITED_PASSWORD)
        run.shot("invited account signed in")
        run.click(run.find("push button", "Profile", timeout=60))
        run.click(run.find("push button", "Log out"))
        run.find("text", "E-mail", timeout=40)
        run.stop_tevra()

        # The reset link of the broker ("e").
        run.env["TEVRA_DEEPLINK"] = "tevra://x/reset?token=%s&i=e" % reset
        run.start()
        new = run.find("password text", "New Password", timeout=60)
        run.shot("reset form")
        type_into(run, new, RESET_PASSWORD)
        type_into(run, run.find("password text", "Confirm New Password"), RESET_PASSWORD)
        mark = run.server_log_size()
        run.click(run.find("push button", "Set the new password"), step="password reset")
        run.wait_server_log("password reset: new password set for " + reset_account, 30, since=mark)
        log_in(run, reset_account, RESET_PASSWORD)
        run.shot("reset account signed in")

        with open(run.output, "rb") as f:
            output = f.read().decode("utf-8", "replace")
        for secret in (invitation, reset, INVITED_PASSWORD, RESET_PASSWORD):
            check(secret not in output, "the program's output holds a token or a password")


main(scenario)
