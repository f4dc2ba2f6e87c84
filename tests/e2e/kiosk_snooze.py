"""A call burst paused from its card: a fall taken in charge whose calls go on shows the call indicator; a
press on it pauses the calls on the server, the card says so and keeps saying so across the kiosk's next polls;
a second press resumes them."""
import sys

from tevra_e2e import Run, check, kiosk_grid, main, room_card, size_argument

# A room at the top of the page: AT-SPI misplaces the controls inside a card once the page is scrolled.
ROOM = "Chambre 202"


def indicator(run, name):
    found = [b for b in run.find_all("push button", name, root=room_card(run, ROOM, timeout=5), showing=False)
             if run.on_screen(b, whole=True)]
    return found[0] if found else None


def press_indicator(run, name, snack, server_line):
    button = run._wait(lambda: indicator(run, name), 30, "the call indicator %r of %s on screen" % (name, ROOM))
    mark = run.server_log_size()
    run.click(button)
    run.transient(snack, timeout=20)
    run.shot(snack)
    run.wait_server_log(server_line, timeout=20, since=mark)


def scenario():
    size = size_argument(sys.argv)
    with Run("kiosk_snooze_%dx%d" % size, kiosk=True, size=size) as run:
        kiosk_grid(run)
        run.control("POST", "/falls", {"organization": "tilleuls", "room": ROOM, "callBurst": True})
        run.shot("call burst")
        press_indicator(run, "Pause the calls", "Calls paused", "snooze of ")
        # The server's copy says so too: the indicator stays paused across the next polls.
        seen = run.server_log_size()
        for poll in range(2):
            seen = run.wait_server_log("POST /short-polling 200", timeout=60, since=seen)
        run._wait(lambda: indicator(run, "Resume the calls"), 10, "the card to stay paused")
        check(not indicator(run, "Pause the calls"), "a poll after the pause brought the calls back on the card")
        run.shot("still paused")
        press_indicator(run, "Resume the calls", "Calls resumed", "unsnooze of ")
        run._wait(lambda: indicator(run, "Pause the calls"), 30, "the calls going on again on the card")


main(scenario)
