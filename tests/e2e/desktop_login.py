"""An administrator signs in by hand: clicks the e-mail field, types, types the password, presses Enter."""
import sys

from tevra_e2e import Run, check, main, size_argument

ADMIN = "admin@tilleuls.demo.example"
PASSWORD = "demo-pass-27"


def scenario():
    size = size_argument(sys.argv)
    with Run("desktop_login_%dx%d" % size, size=size) as run:
        email = run.find("text", "E-mail", timeout=60)
        run.shot("login screen")
        run.click(email)
        run.type(ADMIN)
        # Enter in the e-mail field moves to the password field.
        run.key("Return")
        run.type(PASSWORD, step="typed")
        check(email.text == ADMIN, "the e-mail field holds %r" % email.text)
        password = run.find("password text", "Password")
        check(len(password.text) == len(PASSWORD), "the password field holds %d characters" % len(password.text))
        run.key("Return")
        run.wait_server_log("POST /user/authenticate 200", timeout=30)
        # The home screen: the login form is gone and the administrator's organization is shown (its installation
        # is live: the Sotra setup screen's dashboard).
        run.gone("text", "E-mail", timeout=40)
        run.find("label", "Needs attention", timeout=40)
        run.shot("home")


main(scenario)
