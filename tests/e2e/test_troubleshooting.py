"""An installer opens Troubleshooting from the drawer: the offline rooms, the installed rooms never oriented,
the two rooms whose sensor has an open ticket and the stock sensors waiting to be installed are listed in their
cards, as the server holds them; "Diagnose" opens the sensor's edit panel, "Orient" the orientation assistant and
"View ticket" that ticket's page."""
import re
import sys

from gi.repository import GLib

from tevra_e2e import Run, check, log_in, main, open_from_drawer, size_argument

ADMIN = "admin@horizon.demo.example"
# Horizon's stock waiting to be installed: the "_To Install" care unit's four sensors, not the after-sales
# unit's (demo_stock.cpp).
TO_INSTALL = ["SOT-H-0101", "SOT-H-0102", "SOT-H-0103", "SOT-H-0104"]


def facts(run):
    """What the server says the screen should list for horizon (demo_troubleshooting.cpp)."""
    return run.control("GET", "/troubleshooting?organization=horizon")


def card(run, title, timeout=30):
    return run.find("panel", title, timeout=timeout, showing=False)


def lines(run, root):
    """The rooms a card lists (its lines scroll inside the card: showing or not)."""
    try:
        return sorted(n.name for n in run.find_all("list item", None, root=root, showing=False))
    except GLib.GError:
        # A line the card replaced while it was read: read again at the next look.
        return None


def wait_lines(run, title, expected, timeout=40):
    node = card(run, title)
    run._wait(lambda: lines(run, node) == sorted(expected), timeout,
              "the %r card to list %r (it lists %r)" % (title, sorted(expected), lines(run, node)))
    return node


def scenario():
    size = size_argument(sys.argv)
    name = "troubleshooting" if size == (1280, 800) else "troubleshooting_%dx%d" % size
    with Run(name, size=size) as run:
        log_in(run, ADMIN)
        open_from_drawer(run, "Troubleshooting")
        run.find("label", "Troubleshooting", timeout=30)
        seed = facts(run)
        check(seed["offline"], "the seed has offline rooms in horizon")
        check(seed["orientationPending"], "the seed has installed rooms never oriented in horizon")
        check(len(seed["openTickets"]) == 2, "the seed has two open tickets naming horizon's sensors: %r" %
              seed["openTickets"])

        wait_lines(run, "Offline", seed["offline"])
        wait_lines(run, "Waiting for orientation", seed["orientationPending"])
        wait_lines(run, "To install", TO_INSTALL)
        run.shot("buckets")

        # A sensor to diagnose opens its edit panel, which closes back onto the screen.
        # The card is built again when its bucket fills (it can still show "All good" here): wait for the
        # button, finding the card again each time.
        first = run._wait(lambda: run.find_all("push button", "Diagnose", root=card(run, "To diagnose", timeout=5),
                                               showing=False), 40, "the To diagnose card to offer Diagnose")
        run.scroll_into_view(card(run, "To diagnose"))
        run.scroll_into_view(first[0], whole=True)
        run.click(first[0], step="diagnose pressed")
        panel = run.find("dialog", "SensorEdit", timeout=30)
        run.find("label", "Sensor settings", root=panel, timeout=20)
        run.shot("sensor edit panel")
        run.click(run.find("push button", "Close", root=panel, timeout=10), step="panel closed")
        run.gone("dialog", "SensorEdit", timeout=20)

        tickets = wait_lines(run, "With an open ticket", [t["room"] for t in seed["openTickets"]])
        run.scroll_into_view(tickets, whole=True)
        run.shot("tickets")

        # A room waiting for its orientation opens the sensor's orientation assistant.
        pending = card(run, "Waiting for orientation")
        orient = run.find_all("push button", "Orient", root=pending, showing=False)
        check(orient, "the Waiting for orientation card offers Orient")
        run.scroll_into_view(orient[0], whole=True)
        run.click(orient[0], step="orient pressed")
        assistant = run.find("dialog", "OrientationAssistant", timeout=30)
        run.shot("orientation assistant")
        run.click(run.find("push button", "Cancel", root=assistant, timeout=10), step="assistant closed")
        run.gone("dialog", "OrientationAssistant", timeout=20)

        # A ticket's action opens its page.
        ticket = seed["openTickets"][0]
        row = run.find("list item", ticket["room"], root=tickets, showing=False)
        action = run.find("push button", "View ticket", root=row, showing=False)
        run.scroll_into_view(action, whole=True)
        run.click(action, step="ticket action pressed")
        # The support desk's French subject word reads in English on an English screen.
        words = {"Détection": "Detection", "Configuration capteur": "Sensor configuration", "Facturation": "Billing"}
        shown = re.sub(r"^(\[[^\]]*\] )?(%s):" % "|".join(words), lambda m: (m.group(1) or "") + words[m.group(2)] + ":",
                       ticket["subject"])
        run.find("label", shown, timeout=30)
        run.gone("panel", "With an open ticket", timeout=20)
        run.shot("ticket opened")


main(scenario)
