"""The details of a room opened during its fall, by a carer already signed in on the kiosk: until the room's
alerts are in, the summary says it is loading (never a period with every count 0 that changes a moment later),
then it rests on the last 7 days, and the fall in progress is listed, from the room's own record while the
kiosk's alert list does not hold it, with its tile counting it."""
import re
import sys

from tevra_e2e import DEMO_PASSWORD, Run, check, drawer_open, kiosk_grid, main, room_card, size_argument, wait_alerting

ROOM = "Chambre 202"
NURSE = "infirmier@tilleuls.demo.example"
PERIODS = re.compile(r"^Last (7 days|30 days|3 months|6 months)$")


def summary_state(run, details):
    """What the summary shows now: its period, whether it says it is loading, and its list's texts."""
    labels = [n.name or "" for n in run.find_all("label", None, root=details)]
    faces = [n.name for n in run.find_all(None, PERIODS, root=details)]
    return {
        "period": faces[0] if faces else None,
        "loading": bool(run.find_all("label", "Loading the room's events…", root=details)),
        "empty": "No events in this period" in labels,
        "pending": any(t.startswith("The alert in progress is listed here") for t in labels),
        "live": "In progress" in labels,
    }


def scenario():
    size = size_argument(sys.argv)
    with Run("kiosk_room_details_live_%dx%d" % size, kiosk=True, size=size) as run:
        kiosk_grid(run)
        # Signed in first from the menu, as a carer starting her round: the details open without a login.
        run.click(run.find("push button", "Menu"))
        run.find("label", "Personal login", timeout=20)
        run.click(run.find("text", "E-mail", timeout=20))
        run.type(NURSE)
        run.key("Return")
        run.type(DEMO_PASSWORD)
        run.key("Return", step="signed in")
        try:
            run.click(run.find("push button", "Not now", timeout=20), step="no pattern")
        except Exception:
            pass  # no pattern offer on this machine
        run.gone("label", "Personal login", timeout=30)
        wx, wy, ww, wh = run.window_box()
        run._rawinput().click(wx + ww * 3 // 4, wy + wh // 2)  # the drawer closed beside it
        run._wait(lambda: not drawer_open(run), 10, "a press beside the drawer to close it")
        check(not run.find_all("dialog", "SensorDetails"), "the press beside the drawer opened a room")

        run.raise_fall(room=ROOM)
        wait_alerting(run, ROOM)
        card = room_card(run, ROOM)
        run.click(run.find("label", ROOM, root=card, showing=False), step="card tapped")
        details = run.find("dialog", "SensorDetails", timeout=30)
        # Every look until the summary rests: no period shown while it loads, and none that changes after.
        seen = []

        def rests():
            state = summary_state(run, details)
            if not seen or seen[-1] != state:
                seen.append(state)
            return state["period"] == "Last 7 days" and state["live"]
        try:
            run._wait(rests, 30, "the summary to rest", interval=0.1)
        except Exception:
            pass  # what it rested on is told below
        run.shot("details")
        print("summary states seen: %r" % seen)
        check(seen[-1]["period"] == "Last 7 days", "the summary never rested on the last 7 days: %r" % seen)
        check(seen[-1]["live"], "the fall in progress is not listed: %r" % seen)
        rested = [s["period"] for s in seen if s["period"] and not s["loading"]]
        check(all(p == "Last 7 days" for p in rested), "the summary showed another period first: %r" % seen)
        check(not any(s["empty"] or s["pending"] for s in seen), "the summary said it had no events: %r" % seen)
        falls = run.find_all("label", "Falls", root=details, showing=False)
        counts = [n.name for f in falls for n in f.parent.findChildren(
            lambda c: c.roleName == "label" and (c.name or "").isdigit(), recursive=True)]
        check(counts and int(counts[0]) >= 1, "the Falls tile does not count the fall in progress: %r" % counts)


main(scenario)
