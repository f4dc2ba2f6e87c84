"""An administrator opens Care units from the drawer: the three units with their rooms, none of them deletable;
adding "Unité Lys" with the zone "Europe/Paris" through the side panel creates it on the server with that zone;
deleting that empty unit through its confirmation removes it on the server and from the list."""
import re
import sys
import urllib.parse

from tevra_e2e import Run, check, log_in, main, open_from_drawer, size_argument

ADMIN = "admin@tilleuls.demo.example"
SEEDED = ("Aile Nord", "Aile Sud", "Unité Iris")
NEW = "Unité Lys"
ZONE = "Europe/Paris"




def held(run):
    """The care units the server holds for tilleuls, by label."""
    query = urllib.parse.urlencode({"organization": "tilleuls"})
    return {u["label"]: u for u in run.control("GET", "/roomsets?" + query)}


def rows_shown(run):
    return sorted(n.name for n in run.find_all("list item", None) if n.name in SEEDED + (NEW,))


def scenario():
    size = size_argument(sys.argv)
    name = "care_units" if size == (1280, 800) else "care_units_%dx%d" % size
    with Run(name, size=size) as run:
        log_in(run, ADMIN)
        open_from_drawer(run, "Care units")
        run._wait(lambda: rows_shown(run) == sorted(SEEDED), 40, "the seeded care units: %s" % (SEEDED,))
        # Units with rooms cannot be deleted from the list.
        nord = run.find("list item", "Aile Nord")
        check(not run.find("push button", "Delete", root=nord).sensitive, "a unit with rooms offers its deletion")
        run.shot("care units")

        run.click(run.find("push button", "Add care unit"), step="add panel")
        run.click(run.find("text", "Name", timeout=20))
        run.type(NEW)
        run.find("label", NEW, timeout=10)  # the panel's title follows the name
        # The zone's field starts with the zone shown as selected: select it all and type over it.
        run.click(run.find("text", "Time zone"))
        run._rawinput().keyCombo("<Control>a")
        run.type("Paris")
        run.click(run.find("list item", ZONE, timeout=10), step="zone picked")
        run.click(run.find("push button", "Save"))
        run._wait(lambda: NEW in held(run), 20, "the server to hold %s" % NEW)
        check(held(run)[NEW]["timezone"] == ZONE, "the server holds %s with %r" % (NEW, held(run)[NEW]["timezone"]))
        run._wait(lambda: NEW in rows_shown(run), 20, "%s in the list" % NEW)
        run.shot("unit added")

        row = run.find("list item", NEW)
        run.click(run.find("push button", "Delete", root=row), step="delete pressed")
        dialog = run.find("dialog", None)
        check(run.find_all("label", re.compile(re.escape(NEW)), root=dialog), "the dialog names the unit")
        run.click(run.find("push button", "Delete", root=dialog))
        # The banner lives seconds: looked for first, what the server holds and the list after.
        run.transient("Care unit deleted")
        run.shot("deletion confirmed")
        run._wait(lambda: NEW not in held(run), 20, "the server to delete %s" % NEW)
        run._wait(lambda: NEW not in rows_shown(run), 20, "%s to leave the list" % NEW)
        check(rows_shown(run) == sorted(SEEDED), "the other units stay: %s" % rows_shown(run))
        run.shot("unit deleted")


main(scenario)
