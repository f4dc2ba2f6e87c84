"""A nurse signs in on the desktop, in an organization of the core server ("core") or of the open API ("openapi"):
her client does not ask for the organization's sensor customizations (administrators' data the server refuses
her), and no error popup shows while her home settles."""
import re
import sys
import time

from tevra_e2e import Run, check, log_in, main, size_argument

ORGANIZATIONS = {"core": "tilleuls", "openapi": "beaulieu"}
# What an error popup or banner of the program says when a request fails.
ERRORS = re.compile(r"unknown error|went wrong|HTTP \d{3}|not allowed|forbidden", re.IGNORECASE)


def scenario():
    variant = sys.argv[1] if len(sys.argv) > 1 else "core"
    with Run("desktop_nurse_login_" + variant, size=size_argument(sys.argv)) as run:
        mark = run.server_log_size()
        log_in(run, "infirmier@%s.demo.example" % ORGANIZATIONS[variant])
        run.find("push button", "Profile", timeout=60)
        run.shot("home")
        # The background fetches of a login are made within seconds; a popup would stay on for as long.
        deadline = time.monotonic() + 8
        while time.monotonic() < deadline:
            shown = [n.name for n in run.find_all("label", ERRORS)]
            check(not shown, "an error shows after the nurse's login: %r" % shown)
            time.sleep(0.5)
        run.shot("settled")
        with open(run.logs + "/server.log", "rb") as log:
            asked = [line for line in log.read()[mark:].decode(errors="replace").splitlines()
                     if "/customization" in line]
        check(not asked, "the nurse's client asked for customizations: %r" % asked[:5])


main(scenario)
