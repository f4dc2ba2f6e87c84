"""A message about a room and one about a care unit, posted on the server while the kiosk runs, each get their
card above the grid; the room's card names its room. Dismissing the care unit's card reaches the server and
takes that card alone away; "View" on the room's card records the click and, after the carer's personal
login, opens that room's details."""
import re

from tevra_e2e import Run, card_text, check, kiosk_grid, main

ROOM = "Chambre 203"
UNIT = "Aile Nord"
NURSE = "infirmier@tilleuls.demo.example"
PASSWORD = "demo-pass-27"


def scenario():
    with Run("kiosk_messages", kiosk=True) as run:
        kiosk_grid(run)
        # The messages come while the kiosk listens to its event stream.
        run.wait_server_log("stream opened for tilleuls (kiosk)", timeout=60)
        about_room = run.post_message("Fall to review", room=ROOM, content="Watch the video with the family")
        about_unit = run.post_message("Night round changed", care_unit=UNIT, content="Rounds start at 22:00")
        # The kiosk hears of them on its event stream and fetches the messages again.
        room_card = run.find("push button", "Fall to review", timeout=40)
        unit_card = run.find("push button", "Night round changed", timeout=10)
        check(ROOM in card_text(room_card), "the room's card does not name %s: %r" % (ROOM, card_text(room_card)))
        check(ROOM not in card_text(unit_card), "the care unit's card names a room: %r" % card_text(unit_card))
        run.shot("message cards")

        mark = run.server_log_size()
        run.click(run.find("push button", "Dismiss", root=unit_card), step="dismissed")
        run.wait_server_log("POST /message/%s/dismiss 200" % about_unit["id"], timeout=20, since=mark)
        run.wait_server_log("message %s dismissed by kiosk@" % about_unit["id"], timeout=5, since=mark)
        run.gone("push button", "Night round changed", timeout=10)
        check(run.find_all("push button", "Fall to review"), "dismissing one card took the other away")
        check("POST /message/%s/dismiss" % about_room["id"] not in open(run.logs + "/server.log").read()[mark:],
              "the room's message was dismissed too")

        # "View": the click first; on a kiosk with nobody signed in, the room needs a personal login.
        mark = run.server_log_size()
        room_card = run.find("push button", "Fall to review")
        run.click(run.find("label", "View", root=room_card), step="view pressed")
        run.wait_server_log("message %s clicked" % about_room["id"], timeout=20, since=mark)
        run.find("label", "Personal login", timeout=20)
        run.click(run.find("text", "E-mail", timeout=20))
        run.type(NURSE)
        run.key("Return")
        run.type(PASSWORD)
        run.key("Return", step="signed in")
        # The kiosk offers a pattern for the next time; not now.
        run.click(run.find("push button", "Not now", timeout=30), step="no pattern")
        details = run.find("dialog", "SensorDetails", timeout=30)
        run._wait(lambda: run.find_all(None, re.compile(r"^%s\b" % ROOM), root=details), 10,
                  "the room details to name %s" % ROOM)
        check(not run.find_all("label", "Personal login"), "the personal login is still shown")
        run.shot("room details")


main(scenario)
