"""A fall's take-in-charge confirmed while the servers are stopped: one message says it was not taken in charge
because the servers do not answer, over no control of the page; the card keeps its pill. After the return the
server holds nothing of it, and a new press takes the alert in charge once."""
import re

from tevra_e2e import (Run, card_alerting, card_pill, check, kiosk_grid, main, room_card, wait_alerting)

ROOM = "Chambre 202"
NOT_DONE = "Not taken in charge. The servers do not answer"
FAILURES = re.compile(r"^(Not taken in charge|The alert could not be taken in charge|A server error occurred)")


def clipped(a, b):
    """The part of box `a` inside box `b` (None when they do not meet)."""
    (ax, ay), (aw, ah) = a
    (bx, by), (bw, bh) = b
    x, y = max(ax, bx), max(ay, by)
    right, bottom = min(ax + aw, bx + bw), min(ay + ah, by + bh)
    return ((x, y), (right - x, bottom - y)) if right > x and bottom > y else None


def covered_controls(run, box):
    """The buttons of the page whose visible part (inside their scrolled pane) lies under `box`."""
    out = []
    for button in run.find_all("push button"):
        shown = run.extents(button)
        pane = run._scroll_pane(button)
        if pane is not None:
            shown = clipped(shown, run.extents(pane))
        if shown is not None and clipped(shown, box) is not None:
            out.append(button.name)
    return out


def takes_in_charge(run):
    """The whole press: the pill, then the confirmation's button."""
    card = room_card(run, ROOM)
    check(run.scroll_into_view(card, whole=True), "%s cannot be scrolled into view" % ROOM)
    run.click(card_pill(run, ROOM))
    dialog = run.find("dialog", None)
    run.click(run.find("push button", "Take in charge", root=dialog))


def recorded(run, since):
    with open(run.logs + "/server.log", errors="replace") as f:
        f.seek(since)
        return len(re.findall(r"/take-in-charge \d+", f.read()))


def scenario():
    with Run("kiosk_take_in_charge_outage", kiosk=True) as run:
        kiosk_grid(run)
        run.take_in_charge_all_on_server()
        run.raise_fall(room=ROOM)
        wait_alerting(run, ROOM)

        mark = run.server_log_size()
        run.fault("stopped", seconds=60)
        takes_in_charge(run)
        message = run.transient(re.compile("^" + re.escape(NOT_DONE)), timeout=35)
        run.shot("refused while stopped")
        shown = [n.name for n in run.find_all("label", FAILURES)]
        check(len(shown) == 1, "one message, not %d: %r" % (len(shown), shown))
        # It lies over no control a carer may press next.
        covered = covered_controls(run, run.extents(message.parent))
        check(not covered, "the message covers %r" % covered)
        check(card_alerting(run, ROOM), "the card lost its alert")
        check(card_pill(run, ROOM) is not None, "the card lost its pill")

        run.lift_faults()
        run.wait_server_log("fault lifted: stopped", since=mark)
        # The kiosk's next polls come and go: the alert is still open on the server and on the card.
        seen = run.wait_server_log("POST /short-polling 200", timeout=60, since=mark)
        check(recorded(run, mark) == 0, "the failed take-in-charge reached the server at the return")
        wait_alerting(run, ROOM)

        # Pressed again, it is taken in charge once.
        takes_in_charge(run)
        run.transient("Alert taken in charge", timeout=20)
        run.shot("taken in charge after the return")
        check(not run.find_all("label", FAILURES), "the failure is still said after the success")
        run.wait_server_log("/take-in-charge 200", timeout=20, since=seen)
        check(recorded(run, mark) == 1, "the take-in-charge was recorded %d times" % recorded(run, mark))


main(scenario)
