"""Forgotten password: the link, the address, "Send the link", then the link-sent view."""
import sys

from tevra_e2e import Run, main, size_argument


def scenario():
    with Run("desktop_forgot_password", size=size_argument(sys.argv)) as run:
        run.click(run.find("push button", "Forgot your password?", timeout=60))
        email = run.find("text", "E-mail")
        run.click(email)
        run.type("infirmier@tilleuls.demo.example", step="address typed")
        run.click(run.find("push button", "Send the link"))
        run.wait_server_log("POST /user/rset 200", timeout=30)
        run.find("label", "Check your e-mail", timeout=30)
        run.shot("link sent")


main(scenario)
