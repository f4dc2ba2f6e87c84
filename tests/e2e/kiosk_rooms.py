"""Every room of every care unit on the kiosk can be scrolled into view and read, the last one included; with
the argument "scale2000", the same over 2,000 rooms in 20 units (the grid builds only the cards near the
screen, so each room must still be found by name and come to life when scrolled to)."""
import re
import sys

from tevra_e2e import (KIOSK_ROOMS, KIOSK_UNITS, Run, check, kiosk_grid, kiosk_page_shows_whole, main, room_card,
                       card_text, size_argument)


def read_rooms(run, units, headings=None, quick=False):
    """Top to bottom, as a carer reads the page: each unit's heading, then its rooms (name to card)."""
    for unit, rooms in units:
        heading = (headings or {}).get(unit) or run.find("label", unit, showing=False)
        check(run.scroll_into_view(heading), "the heading of %s cannot be scrolled into view" % unit)
        for room, card in rooms:
            card = card or room_card(run, room)
            check(run.scroll_into_view(card, whole=True), "%s cannot be scrolled wholly into view" % room)
            # At scale, the card's description (its state, set when its content is built) instead of every label.
            text = (card.name or "") + (card.description or "") if quick else card_text(card)
            check(len(text) > len(room), "%s shows no state: %r" % (room, text))


def scenario():
    if "scale2000" in sys.argv[1:]:
        with Run("kiosk_rooms_scale2000", kiosk=True, size=(1920, 1080), server_args=("--scale", "2000:20")) as run:
            run.wait_output("KioskPage: showing 2000 rooms", timeout=180)
            run.find("label", "Chambre 1001", timeout=60)
            # Every room is on the tree once the grid has placed them: the walk waits for that.
            run.wait_output("KioskGrid: every room has its place", timeout=120)
            run.shot("grid")
            # One walk of the tree for the 2,000 cards and the headings: a search per room would walk it each time.
            found = run.find_all(None, re.compile(r"^(Chambre|Unité) \d+$"), showing=False)
            cards = {c.name: c for c in found if c.roleName == "push button"}
            check(len(cards) == 2000, "%d room cards on the tree, not 2000" % len(cards))
            # The headings of the grid's page, not the unit selector's labels of the same names.
            page = run._scroll_pane(cards["Chambre 1001"])
            headings = {c.name: c for c in found
                        if c.roleName == "label" and c.name.startswith("Unité") and run._scroll_pane(c) == page}
            check(len(headings) == 20, "%d unit headings on the page, not 20" % len(headings))
            # In the page's order (the tree's: units sort by label, "Unité 10" before "Unité 2").
            units = []
            for unit in headings:
                u = int(unit.split()[1])
                names = ["Chambre %d" % (u * 1000 + r) for r in range(1, 101)]
                units.append((unit, [(n, cards.get(n)) for n in names]))
            read_rooms(run, units, headings, quick=True)
            run.shot("last room")
        return
    size = size_argument(sys.argv)
    with Run("kiosk_rooms_%dx%d" % size, kiosk=True, size=size) as run:
        kiosk_grid(run)
        # At rest the page shows its top: the organization's message card above the grid, whole.
        card = run.find("push button", "Maintenance planifiée", timeout=30)
        run._wait(lambda: kiosk_page_shows_whole(run, card), 10, "the message card whole at the page's top")
        run.shot("grid")
        read_rooms(run, [(unit, [(room, None) for room in KIOSK_ROOMS[10 * u:10 * u + 10]])
                         for u, unit in enumerate(KIOSK_UNITS)])
        run.shot("last room")


main(scenario)
