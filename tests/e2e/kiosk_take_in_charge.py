"""A fall raised on the server turns its card to the alert and starts the sound; "Take in charge" opens
exactly one dialog, the confirmation; confirming reaches the server and the sound stops."""
import re
import sys

from tevra_e2e import Run, card_text, check, kiosk_grid, main, room_card, size_argument, wait_alerting, card_pill

SOUND_ON = "AlertSoundService: Son d'alerte démarré"
SOUND_OFF = "AlertSoundService: Son d'alerte arrêté"


def scenario():
    size = size_argument(sys.argv)
    with Run("kiosk_take_in_charge_%dx%d" % size, kiosk=True, size=size) as run:
        kiosk_grid(run)
        # A calm unit first, so that the sound is this fall's.
        mark = run.output_size()
        run.take_in_charge_all_on_server()
        run.wait_output(SOUND_OFF, timeout=40, since=mark)
        mark = run.output_size()
        # A room at the top of the page: AT-SPI misplaces the controls inside a card once the page is scrolled
        # (GTK compares their window-relative place with the page's offset), so its pill could not be found
        # on screen further down.
        room = run.raise_fall(room="Chambre 202")["room"]
        card = room_card(run, room)
        wait_alerting(run, room)
        check(re.search("fall", card_text(room_card(run, room)), re.I), "%s does not say it is a fall" % room)
        run.wait_output(SOUND_ON, timeout=10, since=mark)
        card = room_card(run, room)
        check(run.scroll_into_view(card, whole=True), "%s cannot be scrolled into view" % room)
        run.shot("fall on the card")

        pill = card_pill(run, room)
        run.click(pill, step="pill pressed")
        dialog = run.find("dialog", None)
        confirm = run.find("push button", "Take in charge", root=dialog)
        # Exactly one dialog: the confirmation, not also the rights check of the room details.
        dialogs = run.find_all("dialog")
        check(len(dialogs) == 1, "%d dialogs opened" % len(dialogs))
        check(run.find_all("label", "Take in charge?", root=dialog), "the dialog is not the confirmation")
        mark_server = run.server_log_size()
        mark = run.output_size()
        run.click(confirm)
        # The snack bar lives seconds: looked for first, the server's log and the sound after.
        run.transient("Alert taken in charge", timeout=20)
        run.shot("taken in charge")
        run.wait_server_log("/take-in-charge 200", timeout=20, since=mark_server)
        run.wait_output(SOUND_OFF, timeout=20, since=mark)


main(scenario)
