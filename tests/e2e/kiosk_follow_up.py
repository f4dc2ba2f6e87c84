"""A room's follow-up from its kiosk card, where the care units' close follow-up is on. The card's eye asks for
a personal login (a nurse of "tilleuls"), then shows the room's follow-up: its switch asks first and turns the
room's live image on on the server, which then sends the room's frames; a tap opens the room in a floating window
over the grid, a second room's eye opens another one beside it, and each window closes from its own cross. From
the follow-up, "View room details" opens the room's details."""
import re
import sys

from tevra_e2e import DEMO_PASSWORD, Run, ScenarioError, check, kiosk_grid, main, size_argument

NURSE = "infirmier@tilleuls.demo.example"


def card_of(node):
    """The room card holding `node`: its nearest ancestor that is a button named after a room."""
    parent = node.parent
    while parent is not None:
        if parent.roleName == "push button" and re.match(r"^Chambre \d+", parent.name or ""):
            return parent
        parent = parent.parent
    return None


def eyes_on_screen(run):
    return [e for e in run.find_all("push button", "Follow-up") if run.in_view(e, whole=True) and card_of(e)]


def icon_button(run, description, root=None, timeout=20):
    """A button that shows an icon only: its tooltip names it."""
    return run._wait(lambda: ([b for b in run.find_all("push button", None, root=root)
                               if (b.name or b.description or "") == description] or [None])[0],
                     timeout, "the %r button" % description)


def personal_login(run):
    run.find("label", "Personal login", timeout=30)
    email = run.find("text", "E-mail", timeout=20)
    run.click(email)
    run.type(NURSE)
    run.click(run.find("password text", "Password", timeout=10))
    run.type(DEMO_PASSWORD)
    mark = run.server_log_size()
    run.click(run.find("push button", "Sign in", timeout=10))
    run.wait_server_log("POST /user/authenticate 200", timeout=30, since=mark)
    run.click(run.find("push button", "Not now", timeout=30), step="no pattern")
    run.gone("label", "Personal login", timeout=30)


def room_of(eye):
    return re.match(r"^(Chambre \d+)", card_of(eye).name).group(1)


def scenario():
    size = size_argument(sys.argv)
    with Run("kiosk_follow_up", kiosk=True, size=size, server_args=["--close-follow-up", "tilleuls"]) as run:
        kiosk_grid(run)
        eyes = run._wait(lambda: eyes_on_screen(run), 30, "a room card's follow-up eye on screen")
        first = room_of(eyes[0])
        run.click(eyes[0], step="eye of %s" % first)
        personal_login(run)

        # The follow-up of the room: its switch asks, then turns the live image on at the server.
        run.find("label", "Follow-up", timeout=30)
        run.find("label", re.compile(r" / %s$" % first), timeout=10)
        switch = run.find("push button", "Switch follow-up on", timeout=10)
        run.shot("follow-up of %s" % first)
        run.click(switch)
        run.find("label", "The live image of this room will be shown to carers.", timeout=10)
        run.shot("switch asked")
        mark = run.server_log_size()
        run.click(run.find("push button", "Switch on", timeout=10))
        run.wait_server_log("enable-follow-up-on 200", timeout=30, since=mark)
        run.find("push button", "Switch follow-up off", timeout=20)
        run.wait_server_log("sync-preview 200", timeout=30, since=mark)
        run.find("label", re.compile(r"^Last updated: \S"), timeout=30)
        run.shot("live image on")

        # In a floating window over the grid; a second room's eye opens another one.
        run.click(icon_button(run, "Open in a floating window"), step="floating window")
        run.gone("label", "Switch follow-up off", timeout=20)
        run.find("label", re.compile(r"\b%s$" % first), timeout=20)
        others = run._wait(lambda: [e for e in eyes_on_screen(run) if room_of(e) != first], 20,
                           "another room's follow-up eye on screen")
        second = room_of(others[0])
        run.click(others[0], step="second floating window")
        run._wait(lambda: len(run.find_all("push button", "✕")) == 2, 20, "two floating windows")
        run.find("push button", "2 rooms under watch", timeout=20)
        run.shot("two rooms under watch")
        for left in (1, 0):
            # The top one first: the second window cascades over the first one's cross.
            run.click(run.find_all("push button", "✕")[-1])
            run._wait(lambda: len(run.find_all("push button", "✕")) == left, 20, "a floating window to close")
        run.gone("push button", re.compile(r"under watch$"), timeout=20)
        # The card of the room switched on shows it followed.
        run._wait(lambda: [e for e in eyes_on_screen(run) if room_of(e) == first and e.description == "Follow-up is on"],
                  20, "the eye of %s showing the room followed" % first)
        run.shot("floating windows closed")

        # From the follow-up to the room's details.
        run.click(run._wait(lambda: ([e for e in eyes_on_screen(run) if room_of(e) == second] or [None])[0], 20,
                            "the eye of %s" % second))
        run.find("label", "Follow-up", timeout=30)
        run.click(run.find("push button", "View room details", timeout=10))
        run.find("dialog", "SensorDetails", timeout=30)
        run.shot("room details of %s" % second)
        check(not run.find_all("push button", "View room details"), "the follow-up stays under the details")


main(scenario)
