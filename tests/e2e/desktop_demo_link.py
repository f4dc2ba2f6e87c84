"""The demonstration link of a deployment that allows it (TEVRA_DEMO_SCENARIO=1), handed over as the desktop does
(TEVRA_DEEPLINK): the program signs the demonstration account in by itself, opens the page the link names
(Statistics) and fills it with the presentation figures (26 falls) for screenshots. Its output names the account
but never the password."""
import re
import sys

from tevra_e2e import DEMO_PASSWORD, Run, check, main, size_argument

ADMIN = "medadmin@tilleuls.demo.example"  # the insights are hers


def scenario():
    size = size_argument(sys.argv)
    link = "tevra://demo?email=%s&password=%s&autoLogin=true&redirect=statistics" % (ADMIN, DEMO_PASSWORD)
    with Run("desktop_demo_link", size=size, env={"TEVRA_DEMO_SCENARIO": "1", "TEVRA_DEEPLINK": link}) as run:
        run.wait_server_log("POST /user/authenticate 200", timeout=90)
        run.wait_output("[deeplink] Demo auto-login successful", timeout=60)
        run.find("push button", "Profile", timeout=60)
        run.wait_output("Navigating to Statistics page", timeout=60)
        run.wait_output("DemoDataService: Fake statistics populated successfully", timeout=60)
        # The presentation figures, each read with its name.
        for figure in ("Fall: 26", "Bed exit: 87", "Long absence from bed: 38", "No return to bed: 19"):
            run.find("label", figure, timeout=30)
        run.shot("statistics of the demonstration")
        output = open(run.output, errors="replace").read()
        check(ADMIN in output, "the output does not name the demonstration account")
        check(DEMO_PASSWORD not in output, "the output holds the demonstration password")
        check(not re.search(r"password=[^*&\s\"]", output), "the output holds the link's password")


main(scenario)
