"""The kiosk in French: a fall's card shows its "Prendre en charge" pill wholly inside the card and on screen
(the pill's text wraps rather than being cut: a view test checks the text is never ellipsized; the screenshots
show it), and the pill opens the confirmation in French."""
import sys

from tevra_e2e import Run, check, kiosk_grid, main, pill_name, room_card, size_argument, wait_alerting

ROOM = "Chambre 202"  # at the top of the page: AT-SPI misplaces the controls of a scrolled card
ACTION = "Prendre en charge"


def scenario():
    size = size_argument(sys.argv)
    with Run("kiosk_french_%dx%d" % size, kiosk=True, size=size,
             env={"LANG": "fr_FR.UTF-8", "LC_ALL": "fr_FR.UTF-8", "LANGUAGE": "fr"}) as run:
        run.wait_output("KioskPage: showing", timeout=90)
        run.take_in_charge_all_on_server()
        room = run.raise_fall(room=ROOM)["room"]

        def pill():
            found = run.find_all("push button", pill_name(room, "fr"), root=room_card(run, room, timeout=5), showing=False)
            shown = [p for p in found if run.on_screen(p, whole=True)]
            return shown[0] if shown else None
        button = run._wait(pill, 40, "the card's %r on screen" % ACTION)
        run.shot("fall in French")
        (cx, cy), (cw, ch) = run.extents(room_card(run, room))
        (px, py), (pw, ph) = run.extents(button)
        check(cx <= px and px + pw <= cx + cw and cy <= py and py + ph <= cy + ch,
              "the card's %r stands outside its card" % ACTION)
        run.click(button)
        run.find("label", "Prendre en charge ?", timeout=20)
        run.shot("confirmation in French")


main(scenario)
