"""Every room of every care unit on the kiosk can be scrolled into view and read, the last one included."""
import sys

from tevra_e2e import KIOSK_ROOMS, KIOSK_UNITS, Run, check, kiosk_grid, main, room_card, card_text, size_argument


def scenario():
    size = size_argument(sys.argv)
    with Run("kiosk_rooms_%dx%d" % size, kiosk=True, size=size) as run:
        kiosk_grid(run)
        run.shot("grid")
        # Top to bottom, as a carer reads the page: each unit's heading, then its ten rooms.
        for u, unit in enumerate(KIOSK_UNITS):
            heading = run.find("label", unit, showing=False)
            check(run.scroll_into_view(heading), "the heading of %s cannot be scrolled into view" % unit)
            for room in KIOSK_ROOMS[10 * u:10 * u + 10]:
                card = room_card(run, room)
                check(run.scroll_into_view(card, whole=True), "%s cannot be scrolled wholly into view" % room)
                text = card_text(card)
                check(len(text) > len(room), "%s shows no state: %r" % (room, text))
        run.shot("last room")


main(scenario)
