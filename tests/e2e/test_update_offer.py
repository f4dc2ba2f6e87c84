"""A newer build is published: the demonstration server announces it on every "/version" before the desktop
program starts. Two seconds after its first screen the program's version check finds it and offers the update:
the dialog names the running and the new version and shows the command that installs it; "Understood" closes
it and the login screen is usable."""
import re

from tevra_e2e import Run, check, main

NEW = {"version": "0.2.0", "buildNumber": "99999", "branch": "master"}


def scenario():
    with Run("update_offer", size=(1280, 800), start_tevra=False) as run:
        run.start_server()
        announced = run.control("POST", "/version", NEW)
        check(announced == NEW, "the server announces %r" % announced)
        run.start()
        run.find("label", "A newer version of the application is available.", timeout=90)
        run.find("label", "%s.%s" % (NEW["version"], NEW["buildNumber"]), timeout=10)
        run.find("label", re.compile(r"^sudo apt update && sudo apt upgrade tevra$"), timeout=10)
        run.shot("update offered")
        run.click(run.find("push button", "Understood", timeout=10), step="understood")
        run.gone("push button", "Understood", timeout=20)
        run.find("text", "E-mail", timeout=20)
        run.shot("login after the offer")


main(scenario)
