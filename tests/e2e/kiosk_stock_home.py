"""A kiosk fresh from stock (its kiosk account in the maker's organization "karvo") asks for its set-up on its
home screen. A nurse of "tilleuls" may not set it up: she is told so and signed out again. The maker's support
signs in, reads which organization the kiosk is configured for, searches the target organizations (a search
that finds none says so), picks "tilleuls", cancels the confirmation once and then confirms: the servers move
the kiosk account and the program ends two seconds later with status 0. Started again, the kiosk authenticates
in "tilleuls" and shows its rooms."""
import sys
import time

from tevra_e2e import DEMO_PASSWORD, Run, ScenarioError, check, kiosk_grid, main, size_argument

NURSE = "infirmier@tilleuls.demo.example"
SUPPORT = "support@karvo.demo.example"
TILLEULS = "Résidence Les Tilleuls"


def kiosk_organization(run):
    """The organization of the machine's kiosk account, as the server holds it."""
    for organization in ("karvo", "tilleuls", "horizon"):
        for user in run.control("GET", "/users?organization=%s" % organization):
            if user["role"] == 0 and user["username"] == "kiosk@karvo.demo.example":
                return organization
    return None


def connect(run, account, password=DEMO_PASSWORD):
    """The set-up screen's form: an e-mail and a password typed, then Connect."""
    for attempt in range(3):
        email = run.find("text", "E-mail address", timeout=30)
        password_field = run.find("password text", "Password", timeout=10)
        run.click(email)
        run._rawinput().keyCombo("<Control>a")
        run.type(account)
        run.click(password_field)
        run._rawinput().keyCombo("<Control>a")
        run.type(password)
        try:
            run._wait(lambda: (email.text or "") == account, 10, "the typed e-mail")
            break
        except ScenarioError:
            if attempt == 2:
                raise
    mark = run.server_log_size()
    run.click(run.find("push button", "Connect", timeout=10))
    return mark


def scenario():
    size = size_argument(sys.argv)
    with Run("kiosk_stock_home", kiosk=True, size=size, server_args=["--kiosk-organization", "karvo"]) as run:
        run.find("label", "Kiosk configuration required", timeout=90)
        check(kiosk_organization(run) == "karvo", "the kiosk account starts in karvo")
        run.shot("set-up asked")

        # An e-mail without its "@" is refused before anything is sent.
        mark = connect(run, "infirmier", "x")
        run.find("label", "This is not a valid e-mail address", timeout=10)
        run.shot("e-mail refused")

        # A nurse may not set the kiosk up.
        mark = connect(run, NURSE)
        run.wait_server_log("POST /user/authenticate 200", timeout=30, since=mark)
        run.find("label", "Only an administrator of the organization can set up this kiosk.", timeout=30,
                 showing=False)
        run.shot("nurse refused")
        run.find("label", "Kiosk configuration required", timeout=30)
        check(kiosk_organization(run) == "karvo", "the nurse's sign-in moved the kiosk")

        # The maker's support redirects it.
        mark = connect(run, SUPPORT)
        run.wait_server_log("POST /user/authenticate 200", timeout=30, since=mark)
        # The maker's staff first choose an organization to work in; home is then the kiosk's configuration.
        run.find("label", "Choose an organization", timeout=30)
        run.click(run.find("push button", "Karvo", timeout=30), step="organization chosen")
        run.find("label", "This kiosk is currently configured for:", timeout=30)
        run.find("label", "karvo", timeout=10)
        run.shot("configuration screen")
        run.click(run.find("push button", "Change Target Organization", timeout=10))
        run.find("label", "Select the target organization", timeout=20)
        search = run.find("text", "Search for an organization...", timeout=10)
        run.click(search)
        run.type("nowhere")
        run.find("label", "No organization found", timeout=10)
        run.shot("search finds none")
        # The selector's footer has Cancel alone: a tile's press picks, no Confirm that never enables.
        check(not run.find_all("push button", "Confirm"), "the target selector shows a Confirm button")
        # The search's clear button (a cross beside the field) empties it.
        run.click(run.find("push button", "Clear the search", timeout=10), step="search cleared")
        run._wait(lambda: not (search.text or ""), 10, "the search field emptied by its clear button")
        run.click(search)
        run.type("tilleul")
        tile = run.find("push button", TILLEULS, timeout=20)
        run.shot("search finds tilleuls")
        run.click(tile)
        run.find("label", "Confirm Organization Change", timeout=20)
        run.find("label", "Current organization: karvo", timeout=5)
        run.find("label", "Target organization: tilleuls", timeout=5)
        run.shot("confirmation")
        run.click(run.find("push button", "Cancel", timeout=10))
        run.gone("label", "Confirm Organization Change", timeout=10)
        check(kiosk_organization(run) == "karvo", "a cancelled change moved the kiosk")

        run.click(run.find("push button", "Change Target Organization", timeout=10))
        run.find("label", "Select the target organization", timeout=20)
        tile = run.find("push button", TILLEULS, timeout=20)
        run.scroll_into_view(tile)
        run.click(tile)
        confirm = run.find("push button", "Confirm", timeout=20)
        pressed = time.monotonic()
        run.click(confirm)
        run.shot("changed")
        status = run.tevra.wait(timeout=40)
        check(status == 0, "the program ends with status 0 (got %s)" % status)
        check(time.monotonic() - pressed >= 2, "the program ends two seconds after the change")
        check(kiosk_organization(run) == "tilleuls", "the server holds the kiosk account in tilleuls")

        # Started again, the kiosk is one of tilleuls.
        run.start()
        kiosk_grid(run)
        run.shot("kiosk of tilleuls")


main(scenario)
