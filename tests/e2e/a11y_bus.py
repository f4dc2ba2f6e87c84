"""A screen reader finds tevra in a session started by dbus-run-session: the session bus is not at
$XDG_RUNTIME_DIR/bus and the X root window names no accessibility bus, so the program, which removes the session
bus's address before GTK starts, must have asked the session bus for the accessibility bus first. The program is
looked for on that bus, from inside the same session, as a screen reader would."""
import os
import signal
import subprocess
import sys
import tempfile
import time

from tevra_e2e import Run, ScenarioError, check, main

INSIDE = "--inside"
LAUNCHER = "/usr/libexec/at-spi-bus-launcher"


def inside():
    """Runs in the dbus-run-session session: its accessibility bus, no root window property, tevra, the lookup."""
    launcher = subprocess.Popen([LAUNCHER, "--launch-immediately"], start_new_session=True, stderr=subprocess.DEVNULL)
    tevra = None
    try:
        for _ in range(150):
            if subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                               "org.a11y.Bus.GetAddress"], capture_output=True).returncode == 0:
                break
            time.sleep(0.2)
        else:
            print("e2e: the session's accessibility bus did not start", file=sys.stderr)
            return 1
        # What the sessions without it look like: no bus named on the root window.
        subprocess.run(["xprop", "-root", "-remove", "AT_SPI_BUS"], capture_output=True)
        with open(os.environ["A11Y_OUTPUT"], "ab") as out:
            tevra = subprocess.Popen(sys.argv[2:], stdout=out, stderr=subprocess.STDOUT, start_new_session=True)
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi
        Atspi.init()
        deadline = time.monotonic() + 90
        while time.monotonic() < deadline:
            desktop = Atspi.get_desktop(0)
            for i in range(desktop.get_child_count()):
                app = desktop.get_child_at_index(i)
                try:
                    if app and app.get_name() in ("com.karvo.tevra", "tevra") and app.get_child_count() > 0:
                        print("e2e: tevra on the session's accessibility bus, %d windows" % app.get_child_count())
                        return 0
                except Exception:  # an application that went meanwhile
                    pass
            time.sleep(0.5)
        print("e2e: tevra is not on the session's accessibility bus after 90 s", file=sys.stderr)
        return 1
    finally:
        for p in (tevra, launcher):
            if p and p.poll() is None:
                os.killpg(p.pid, signal.SIGTERM)
                try:
                    p.wait(10)
                except subprocess.TimeoutExpired:
                    os.killpg(p.pid, signal.SIGKILL)


def scenario():
    with Run("a11y_bus", kiosk=True, start_tevra=False) as run:
        run.start_server()
        env = run._run_env()
        env["RUN_SERVER_URLS"] = os.path.join(run.logs, "urls.env")
        env["A11Y_OUTPUT"] = os.path.join(run.logs, "output.log")
        for k in ("DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "NO_AT_BRIDGE"):
            env.pop(k, None)
        # A runtime folder without the user's bus socket, as such sessions have.
        env["XDG_RUNTIME_DIR"] = tempfile.mkdtemp(prefix="runtime-", dir=run.work)
        os.chmod(env["XDG_RUNTIME_DIR"], 0o700)
        probe = subprocess.run(["dbus-run-session", "--", sys.executable, os.path.abspath(__file__), INSIDE,
                                *run._run_argv()], env=env, capture_output=True, text=True, timeout=180,
                               cwd=os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
        print(probe.stdout + probe.stderr)
        if probe.returncode != 0:
            raise ScenarioError("e2e: tevra was not found on the accessibility bus of a dbus-run-session session")
        check("on the session's accessibility bus" in probe.stdout, "the probe said nothing of tevra")


if __name__ == "__main__":
    if len(sys.argv) > 1 and sys.argv[1] == INSIDE:
        sys.exit(inside())
    main(scenario)
