"""An administrator signs in by typing and the machine becomes a support relay: its heartbeat tells the server which
sensors it hears over Bluetooth; a support agent (the control endpoint) opens a session on a room in range, types
`echo hi` and reads "hi" back from the sensor's shell; logging out from the profile menu ends the session with its
"exit" record. No screen shows the relay: the screenshots show the program around it."""
import sys
import time

from tevra_e2e import Run, ScenarioError, check, log_in, main, size_argument

ADMIN = "admin@tilleuls.demo.example"


def heard_room(run, timeout=120):
    """A room the machine reported with a Bluetooth signal, once its heartbeat has come."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        for relay in run.control("GET", "/support/relays") or []:
            for sensor in relay.get("sensors", []):
                if sensor.get("rssi") is not None:
                    return relay, sensor["roomId"]
        time.sleep(0.5)
    raise ScenarioError("no heartbeat listed a sensor heard over Bluetooth")


def wait_session(run, session_id, predicate, what, timeout=60):
    deadline = time.time() + timeout
    seen = None
    while time.time() < deadline:
        seen = run.control("GET", "/support/sessions/" + session_id)
        if predicate(seen):
            return seen
        time.sleep(0.3)
    raise ScenarioError("the session never showed %s (last: %r)" % (what, seen))


def scenario():
    # The relay's own lines (DEBUG) show in the program's output, for the failure report.
    with Run("support_relay", size=size_argument(sys.argv), env={"ENABLE_LOG_DEBUG": "true"}) as run:
        log_in(run, ADMIN)
        run.find("push button", "Profile", timeout=60)
        relay, room = heard_room(run)
        check(relay.get("username") == ADMIN, "the heartbeat came without the signed-in user: %r" % relay)
        run.shot("signed in, heartbeat sent")

        session = run.control("POST", "/support/sessions", {"roomId": room})
        run.wait_server_log("support session %s opened for room %s" % (session["id"], room), timeout=10)
        run.control("POST", "/support/sessions/%s/input" % session["id"], {"text": "echo hi"})
        seen = wait_session(run, session["id"], lambda s: "hi\n" in (s.get("output") or ""), "the echo")
        check(not seen["exited"], "the session ended early: %r" % seen)
        run.shot("agent reads hi")

        run.click(run.find("push button", "Profile", timeout=20))
        run.click(run.find("push button", "Log out"))
        run.find("text", "E-mail", timeout=60)
        wait_session(run, session["id"], lambda s: s.get("exited"), "the exit record")
        run.shot("logged out, session ended")


main(scenario)
