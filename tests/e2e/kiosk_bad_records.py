"""A kiosk started while the core server sends booleans as 1 (in the first room of "Aile Nord" and in the care unit
"Aile Sud" itself) shows every other room on its grid, not "The rooms could not be loaded"; once the server sends
good values again, the room that was left out comes onto the grid."""
import re

from tevra_e2e import Run, check, main, room_card


def cards(run, room):
    return run.find_all("push button", re.compile(r"^%s\b" % re.escape(room)), showing=False)


def scenario():
    with Run("kiosk_bad_records", kiosk=True, server_args=["--fault", "mistypedValues"]) as run:
        run.wait_output("KioskPage: showing", timeout=90)
        room_card(run, "Chambre 202", timeout=40)
        room_card(run, "Chambre 401")
        run.shot("grid under the fault")
        check(not cards(run, "Chambre 201"), "the room with the wrong value is on the grid")
        check(not cards(run, "Chambre 301"), "a room of the care unit with the wrong value is on the grid")
        check(not run.find_all("label", "The rooms could not be loaded", showing=False),
              "the kiosk says the rooms could not be loaded")
        run.lift_faults()
        room_card(run, "Chambre 201", timeout=40)
        run.shot("grid once the values are good")


main(scenario)
