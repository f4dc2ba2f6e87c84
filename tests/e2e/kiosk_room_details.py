"""The details of a room with a fall in progress, opened from its card after a personal login: the summary counts
that fall (its tile and its row), and the sleep card says what it has (a night, or none yet), never a bare HTTP
status."""
import re
import sys

from tevra_e2e import DEMO_PASSWORD, Run, check, kiosk_grid, main, room_card, size_argument, wait_alerting

ROOM = "Chambre 202"
NURSE = "infirmier@tilleuls.demo.example"


def scenario():
    size = size_argument(sys.argv)
    with Run("kiosk_room_details_%dx%d" % size, kiosk=True, size=size) as run:
        kiosk_grid(run)
        run.raise_fall(room=ROOM)
        wait_alerting(run, ROOM)
        card = room_card(run, ROOM)
        # The room's name, away from the pill: a tap on the card itself.
        name = run.find("label", ROOM, root=card, showing=False)
        run.click(name, step="card tapped")
        run.find("label", "Personal login", timeout=20)
        run.click(run.find("text", "E-mail", timeout=20))
        run.type(NURSE)
        run.key("Return")
        run.type(DEMO_PASSWORD)
        run.key("Return", step="signed in")
        try:
            run.click(run.find("push button", "Not now", timeout=20), step="no pattern")
        except Exception:
            pass
        details = run.find("dialog", "SensorDetails", timeout=30)
        run._wait(lambda: run.find_all(None, re.compile(r"^%s\b" % ROOM), root=details), 10,
                  "the room details to name %s" % ROOM)
        run.shot("details")

        def falls_counted():
            for title in run.find_all("label", "Falls", root=details, showing=False):
                tile = title.parent
                counts = [n.name for n in tile.findChildren(lambda c: c.roleName == "label" and (c.name or "").isdigit(),
                                                            recursive=True)]
                if counts and int(counts[0]) >= 1:
                    return True
            return False
        # At once, not at the next alert synchronisation: the card shows the fall.
        run._wait(falls_counted, 10, "the summary's Falls to count the fall in progress")
        texts = [n.name or "" for n in run.find_all("label", None, root=details, showing=False)]
        check(not any("No events in this period" in t for t in texts), "the summary says there are no events")
        check(not any(re.search(r"HTTP \d{3}$", t) for t in texts), "the sleep card shows a bare HTTP status")
        run.shot("summary")


main(scenario)
