"""A nurse signed in switches to Français from the profile menu while the kiosk page shows an open fall: the page
already on screen says "Chambres sous surveillance" and the fall's pill "Prendre en charge" at once, with none of
their English texts left; then to Nederlands, with neither the English nor the French left; back to English,
the English texts come back."""
import re
import sys

from tevra_e2e import (Run, check, kiosk_grid, log_in, main, open_from_drawer, pill_name, room_card,
                       size_argument, wait_alerting)

NURSE = "infirmier@tilleuls.demo.example"
ROOM = "Chambre 202"
ENGLISH = ("Rooms under monitoring", "Take in charge")
FRENCH = ("Chambres sous surveillance", "Prendre en charge")


PROFILE = re.compile(r"^(Profile|Profil|Profiel)$")


def choose_language(run, name):
    """Profile, its language entry ("Language (English)", "Langue (Français)"...), the language `name`; the menu,
    back on its first page, is closed by its button."""
    run.click(run.find("push button", PROFILE, timeout=30), step="profile")
    run.click(run.find("push button", re.compile(r"^(Language|Langue|Taal) \("), timeout=10), step="language page")
    run.click(run.find("push button", name, timeout=10), step=name)
    run.find("push button", re.compile(r"^(Language|Langue|Taal) \("), timeout=10)
    run.click(run.find("push button", PROFILE, timeout=10), step="menu closed")


def pill(run, language):
    """The fall's pill, named in `language` (its action, the alert and the room)."""
    return run._wait(lambda: (run.find_all("push button", pill_name(ROOM, language), root=room_card(run, ROOM),
                                           showing=False) or [None])[0], 20,
                     "the pill of %s named in %s" % (ROOM, language))


def scenario():
    with Run("test_language_switch", size=size_argument(sys.argv)) as run:
        log_in(run, NURSE)
        open_from_drawer(run, "Kiosk")
        kiosk_grid(run)
        run.raise_fall(room=ROOM)
        wait_alerting(run, ROOM)
        run.find("label", "Rooms under monitoring", timeout=10)
        run.shot("english")

        choose_language(run, "Français")
        run.find("label", "Chambres sous surveillance", timeout=20)
        pill(run, "fr")
        for text in ENGLISH:
            check(not run.find_all(None, text, showing=False), "%r is still shown in French" % text)
        run.shot("français")

        choose_language(run, "Nederlands")
        run.find("label", "Bewaakte kamers", timeout=20)
        pill(run, "nl")
        for text in ENGLISH + FRENCH:
            check(not run.find_all(None, text, showing=False), "%r is still shown in Dutch" % text)
        run.shot("nederlands")

        choose_language(run, "English")
        run.find("label", "Rooms under monitoring", timeout=20)
        pill(run, "en")
        run.shot("english again")


main(scenario)
