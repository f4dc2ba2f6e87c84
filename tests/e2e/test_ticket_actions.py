"""An administrator closes, reopens and follows tickets from the ticket panel. "Close ticket" on the sensor
configuration ticket: the server holds it closed and the panel offers "Reopen" under a solved stage; "Reopen":
the server holds it open again and the panel offers "Close ticket". On the night's false bed exits ticket, which
she follows first of four, "Unfollow" takes her off the server's followers and the bar no longer names her;
"Follow" puts her back, last of the four."""
import re

from tevra_e2e import Run, check, log_in, main, open_from_drawer

ADMIN = "admin@tilleuls.demo.example"
# The server's subjects; a card shows the category in the user's language ("Sensor configuration: hors ligne").
CONFIGURATION = re.compile(r"\] Configuration capteur: hors ligne$")
THREAD = "Détection: fausses sorties de lit la nuit"
CARDS = {CONFIGURATION: re.compile(r"\] Sensor configuration: hors ligne"),
         THREAD: re.compile(r"Detection: fausses sorties de lit la nuit")}


def held(run, subject):
    """The server's record of the ticket whose subject matches `subject`."""
    found = [t for t in run.control("GET", "/tickets?organization=tilleuls")
             if (subject.search(t["subject"]) if hasattr(subject, "search") else t["subject"] == subject)]
    check(len(found) == 1, "the server holds %d tickets %r" % (len(found), subject))
    return found[0]


def stage(run):
    return run.find("label", re.compile(r"^#\d+ · "), timeout=20).name


def open_ticket(run, subject):
    run.click(run.reach("push button", CARDS[subject]), step="card pressed")
    run.find("text", "Write a reply…", timeout=30)


def close_panel(run):
    run.click(run.find("push button", "Close"), step="panel closed")
    run.gone("text", "Write a reply…", timeout=20)


def scenario():
    with Run("ticket_actions", size=(1280, 800)) as run:
        log_in(run, ADMIN)
        open_from_drawer(run, "Tickets")
        run.find("push button", CARDS[THREAD], timeout=40)
        check(not held(run, CONFIGURATION)["closed"], "the configuration ticket starts closed")

        # Closed, then reopened: each press held by the server and shown by the panel's header.
        open_ticket(run, CONFIGURATION)
        run.click(run.find("push button", "Close ticket"), step="close pressed")
        run._wait(lambda: held(run, CONFIGURATION)["closed"], 20, "the server to hold the ticket closed")
        run.find("push button", "Reopen", timeout=20)
        check(not run.find_all("push button", "Close ticket"), "a closed ticket still offers Close ticket")
        check("Solved" in stage(run), "the closed ticket's stage: %r" % stage(run))
        run.shot("ticket closed")
        run.click(run.find("push button", "Reopen"), step="reopen pressed")
        run._wait(lambda: not held(run, CONFIGURATION)["closed"], 20, "the server to hold the ticket open")
        run.find("push button", "Close ticket", timeout=20)
        check("Solved" not in stage(run), "the reopened ticket's stage: %r" % stage(run))
        run.shot("ticket reopened")
        close_panel(run)

        # Followed by her at start: unfollowed, then followed again.
        check(ADMIN in held(run, THREAD)["followers"], "the administrator does not follow %r at start" % THREAD)
        open_ticket(run, THREAD)
        run.find("label", re.compile(r"^You, .* \+1$"), timeout=20)
        run.click(run.find("push button", "Unfollow", timeout=20), step="unfollow pressed")
        run._wait(lambda: ADMIN not in held(run, THREAD)["followers"], 20, "the server to drop her from the followers")
        run.find("push button", "Follow", timeout=20)
        run._wait(lambda: not run.find_all("label", re.compile(r"^You")), 20, "the bar to stop naming her")
        run.shot("unfollowed")
        run.click(run.find("push button", "Follow"), step="follow pressed")
        run._wait(lambda: ADMIN in held(run, THREAD)["followers"], 20, "the server to hold her as a follower")
        run.find("push button", "Unfollow", timeout=20)
        # Back at the end of the server's list: the bar names the first three and counts her.
        run.find("label", re.compile(r"^Support Karvo, .* \+1$"), timeout=20)
        run.shot("followed again")
        close_panel(run)


main(scenario)
