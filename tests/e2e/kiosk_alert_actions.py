"""At 1280x800 the banner row and the grid's 225-px rows left the first alert cards' "Take in charge" below the
window's bottom: the carer had to scroll to act. A fall raised in the second row of cards: once the page is still,
its card reaches no further below the page's visible part than the space under its pill, so the pill
is whole; a turn of the wheel that stops with a pill cut is followed by the page moving to show it."""
import sys
import time

from tevra_e2e import Run, check, kiosk_grid, main, room_card, size_argument, wait_alerting

ROOMS = ("Chambre 205",)  # the second row at 1280x800, calm in the demonstration
UNDER_PILL = 14  # the card's padding and margin under its pill


def pills_whole(run):
    (_, py), (_, ph) = run.extents(run._scroll_pane(room_card(run, ROOMS[0])))
    for room in ROOMS:
        (_, y), (_, h) = run.extents(room_card(run, room))
        if y + h - UNDER_PILL > py + ph:
            return False
    return True


def scenario():
    size = size_argument(sys.argv)
    with Run("kiosk_alert_actions_%dx%d" % size, kiosk=True, size=size) as run:
        kiosk_grid(run)
        for room in ROOMS:
            run.raise_fall(room=room)
        for room in ROOMS:
            wait_alerting(run, room)
        run._wait(lambda: pills_whole(run), 10, "the second row's pills whole on the page")
        run.shot("pills whole")
        # A notch of the wheel down and back up: the page stops where no pill is cut.
        (x, y), (w, h) = run.extents(run._scroll_pane(room_card(run, ROOMS[0])))
        for notch in ("b5c", "b4c"):
            run._pointer(x + w // 2, y + h // 2, "abs")
            run._pointer(x + w // 2, y + h // 2, notch)
            time.sleep(1.5)
            check(pills_whole(run), "the page stopped with a pill cut after %s" % notch)
            run.shot("after %s" % notch)


main(scenario)
