"""A care-unit message of 40,000 characters without a break, posted while the kiosk runs, gets its card with its
texts cut, and the kiosk goes on as before: a fall raised after it is on its room's card within a second, and a
press gets its answer at once (such a message held the main loop for good while Pango broke its run)."""
import time

from tevra_e2e import Run, card_alerting, check, kiosk_grid, main, press_answers, wait_alerting

UNIT = "Aile Nord"
ROOM = "Chambre 204"
TITLE = "Long message"
LENGTH = 40000
WITHIN = 1.0  # from the fall's raise to its card, over the stream
PRESS = 1.0


def scenario():
    with Run("kiosk_long_message", kiosk=True) as run:
        kiosk_grid(run)
        run.take_in_charge_all_on_server()
        wait_alerting(run, ROOM, alerting=False)
        run.wait_server_log("stream opened for tilleuls (kiosk)", timeout=60)
        run.post_message(TITLE, care_unit=UNIT, content="x" * LENGTH)
        card = run.find("push button", TITLE, timeout=40)
        description = card.description or ""
        check(len(description) < 1000 and description.endswith("\u2026"),
              "the card does not cut the message: %d characters" % len(description))
        run.shot("long message card")

        raised = time.monotonic()
        run.raise_fall(room=ROOM)
        run._wait(lambda: card_alerting(run, ROOM), 10, "%s to show its alert" % ROOM, interval=0.05)
        took = time.monotonic() - raised
        print("e2e: the fall was on its card %.2f s after it was raised" % took)
        check(took <= WITHIN, "the fall reached its card %.2f s after it was raised" % took)
        answered = press_answers(run)
        print("e2e: a press was answered in %.2f s" % answered)
        check(answered <= PRESS, "a press took %.2f s to be answered" % answered)
        run.shot("fall shown beside the long message")


main(scenario)
