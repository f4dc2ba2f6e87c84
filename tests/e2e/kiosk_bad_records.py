"""A kiosk started while the core server sends wrongly typed values shows every room it can read, not "The rooms could
not be loaded": the flags sent as 1 (in the first room of "Aile Nord", in the care unit "Aile Sud" itself, in the
organization's details and in its message) read as absent, so those rooms, that unit and the message banner stay; the
room whose label is a number is left out, and the care unit whose location is a text is left out with a line that
says so. Once the server sends good values again, the room that was left out comes onto the grid and the line goes."""
import re

from tevra_e2e import Run, check, main, room_card

UNREAD = re.compile(r"Unité Iris")


def cards(run, room):
    return run.find_all("push button", re.compile(r"^%s\b" % re.escape(room)), showing=False)


def scenario():
    with Run("kiosk_bad_records", kiosk=True, server_args=["--fault", "mistypedValues"]) as run:
        run.wait_output("KioskPage: showing", timeout=90)
        room_card(run, "Chambre 202", timeout=40)
        room_card(run, "Chambre 201")
        room_card(run, "Chambre 301")
        run.find("label", UNREAD)
        run.shot("grid under the fault")
        check(not cards(run, "Chambre 203"), "the room whose label is a number is on the grid")
        check(not cards(run, "Chambre 401"), "a room of the care unit whose location is a text is on the grid")
        check(run.find_all(name="Maintenance planifiée", showing=False),
              "the message with a wrong flag is not shown")
        check(not run.find_all("label", "The rooms could not be loaded", showing=False),
              "the kiosk says the rooms could not be loaded")
        run.lift_faults()
        room_card(run, "Chambre 203", timeout=40)
        run.gone("label", UNREAD, timeout=40)
        run.shot("grid once the values are good")


main(scenario)
