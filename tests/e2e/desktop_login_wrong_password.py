"""A wrong password: the sign-in error shows, the person stays on the form, nothing is remembered."""
import os
import sys

from tevra_e2e import Run, check, main, size_argument


def scenario():
    with Run("desktop_login_wrong_password", size=size_argument(sys.argv)) as run:
        email = run.find("text", "E-mail", timeout=60)
        run.click(email)
        run.type("admin@tilleuls.demo.example")
        run.key("Tab")  # keyboard traversal reaches the password field
        run.type("not-the-password")
        check(len(run.find("password text", "Password").text) == 16, "Tab did not reach the password field")
        run.click(run.find("check box", "Remember me"), step="remember me")
        run.click(run.find("push button", "Sign in"))
        run.find("label", "Sign-in failed: check your e-mail address and password", timeout=30)
        run.shot("error shown")
        check(run.find_all("text", "E-mail"), "the sign-in form is still there")
        # Nothing of the refused sign-in is kept: no login history, no PIN offer.
        check(not run.find_all("dialog"), "no dialog opened")
        # Regular files only: the home also holds the demonstration sensors' sockets.
        stored = [p for p in (os.path.join(d, f) for d, _, fs in os.walk(run.home) for f in fs) if os.path.isfile(p)]
        leaked = [p for p in stored if b"not-the-password" in open(p, "rb").read()]
        check(not leaked, "the refused password is stored in %s" % leaked)


main(scenario)
