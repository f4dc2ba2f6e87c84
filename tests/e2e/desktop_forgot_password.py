"""Forgotten password: the link, the address, "Send the link", then the link-sent view."""
import sys

from tevra_e2e import Run, ScenarioError, main, size_argument


def scenario():
    with Run("desktop_forgot_password", size=size_argument(sys.argv)) as run:
        # A program still busy starting may miss the first press: a person presses the link again when the
        # form does not come.
        link = run.find("push button", "Forgot your password?", timeout=60)
        for attempt in range(3):
            run.click(link)
            try:
                send = run.find("push button", "Send the link", timeout=10)
                break
            except ScenarioError:
                if attempt == 2:
                    raise
                link = run.find("push button", "Forgot your password?", timeout=10)
        email = run.find("text", "E-mail")
        run.click(email)
        run.type("infirmier@tilleuls.demo.example", step="address typed")
        run.click(send)
        run.wait_server_log("POST /user/rset 200", timeout=30)
        run.find("label", "Check your e-mail", timeout=30)
        run.shot("link sent")


main(scenario)
