"""The room details in Dutch at 1280x800, opened from a card after a personal login: the summary's four tiles
show their titles whole ("Langdurige afwezigheid uit bed" wraps inside its tile rather than being cut), each
title inside its tile and above its count."""
import re
import sys

from tevra_e2e import DEMO_PASSWORD, Run, check, main, room_card, size_argument

ROOM = "Chambre 202"
NURSE = "infirmier@tilleuls.demo.example"
TITLES = ("Valpartijen", "Bed verlaten", "Langdurige afwezigheid uit bed", "Niet teruggekeerd naar bed")


def scenario():
    size = size_argument(sys.argv)
    with Run("kiosk_room_details_dutch_%dx%d" % size, kiosk=True, size=size,
             env={"LANG": "nl_NL.UTF-8", "LC_ALL": "nl_NL.UTF-8", "LANGUAGE": "nl"}) as run:
        run.wait_output("KioskPage: showing", timeout=90)
        card = room_card(run, ROOM, timeout=60)
        run.click(run.find("label", ROOM, root=card, showing=False), step="card tapped")
        run.find("label", "Persoonlijke aanmelding", timeout=20)
        run.click(run.find("text", "E-mail", timeout=20))
        run.type(NURSE)
        run.key("Return")
        run.type(DEMO_PASSWORD)
        run.key("Return", step="signed in")
        run.click(run.find("push button", "Niet nu", timeout=30), step="no pattern")
        details = run.find("dialog", "SensorDetails", timeout=30)
        # The summary at rest: its period shown, no longer loading.
        run.find(None, re.compile(r"^Laatste \d+ (dagen|maanden)$"), root=details, timeout=30)
        tiles = []
        for title in TITLES:
            label = run.find("label", title, root=details, timeout=10)
            check(run.on_screen(label, whole=True), "the tile title %r is not wholly on screen" % title)
            tiles.append(label)
        run.shot("details in Dutch")
        for label in tiles:
            (lx, ly), (lw, lh) = run.extents(label)
            (tx, ty), (tw, th) = run.extents(label.parent)
            check(tx <= lx and lx + lw <= tx + tw and ty <= ly and ly + lh <= ty + th,
                  "the title %r (%s) stands outside its tile (%s)" % (label.name, ((lx, ly), (lw, lh)),
                                                                     ((tx, ty), (tw, th))))
        # The long title takes more than one line: wrapped, not cut to one.
        (_, _), (_, long_h) = run.extents(tiles[2])
        (_, _), (_, short_h) = run.extents(tiles[0])
        check(long_h > short_h, "the long title is no taller than a one-line one (%d, %d): it is cut" %
              (long_h, short_h))


main(scenario)
