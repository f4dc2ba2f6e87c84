"""An administrator opens Tickets from the drawer: the server's open tickets of the scope; a card opens the
thread in the side panel without the text of the body's script (the list refreshed by hand first); a reply typed with bold reaches the server as
<p>…<strong>…</strong></p>; a ticket made in the create dialog is held by the server and shown in the list."""
import os
import re
import sys

from tevra_e2e import Run, check, log_in, main, open_from_drawer, size_argument

ADMIN = "admin@tilleuls.demo.example"
# The open tickets of "mine" for the administrator of tilleuls (demo_tickets.cpp). The support desk's French
# subject words show in the reader's language ("Détection:" reads "Detection:"); the server keeps them.
THREAD = "Detection: fausses sorties de lit la nuit"
OPEN_MINE = re.compile(r"^(Detection: fausses sorties|\[DEMO-\d+\] Sensor configuration|Billing: facture)")
NEW_SUBJECT = "Badge perdu chambre 104"


def server_log_since(run, since):
    with open(os.path.join(run.logs, "server.log"), "rb") as f:
        f.seek(since)
        return f.read().decode("utf-8", "replace")


def cards(run):
    return [n.name for n in run.find_all("push button", None) if OPEN_MINE.search(n.name or "") or
            (n.name or "").endswith(NEW_SUBJECT)]


def texts(run):
    out = []
    for node in run.find_all("text", None):
        try:
            out.append(node.text or "")
        except Exception:
            pass
    return out


def text_holding(run, part):
    """The text node holding `part`, whether its page shows it now or not."""
    for node in run.find_all("text", None, showing=False):
        try:
            if part in (node.text or ""):
                return node
        except Exception:
            pass
    return None


def scenario():
    size = size_argument(sys.argv)
    with Run("tickets", size=size) as run:
        log_in(run, ADMIN)
        open_from_drawer(run, "Tickets")
        run._wait(lambda: len(cards(run)) == 3, 40, "the three open tickets of the administrator")
        run.shot("list")

        # The list asked again by hand: one more request to the server, the same tickets.
        mark = run.server_log_size()
        run.click(run.find("push button", "Refresh the tickets"), step="list refreshed")
        run.wait_server_log("GET /ticketing 200", timeout=20, since=mark)
        run._wait(lambda: len(cards(run)) == 3, 20, "the three open tickets after the refresh")

        # The thread in the side panel: the mail's text, not its script's, and no image fetched.
        mark = run.server_log_size()
        run.click(run.find("push button", THREAD), step="card pressed")
        run._wait(lambda: any("sorties de lit la nuit alors" in t for t in texts(run)), 30, "the thread's mail")
        check(not any("demo-script-text" in t for t in texts(run)), "the script's text is shown")
        check(any("[logo résidence]" in t for t in texts(run)), "the image's alt text is shown")
        # A screen reader reads each message by its name: the message itself.
        check(any("Plusieurs fausses alertes" in (n.name or "") for n in run.find_all("text", None)),
              "the first message is not named by its text")
        run.shot("panel")

        # A reply with a bold word.
        editor = run.find("text", "Write a reply…")
        run.click(editor)
        run.type("Merci ")
        run.click(run.find("toggle button", "Bold"))
        run.type("urgent")
        run.click(run.find("push button", "Send"), step="reply sent")
        run.wait_server_log("reply by %s: <p>Merci <strong>urgent</strong></p>" % ADMIN, 30, since=mark)
        # The reply comes last in the thread: scrolled to, as a person would.
        reply = run._wait(lambda: text_holding(run, "Merci urgent"), 30, "the reply in the thread")
        check(run.scroll_into_view(reply), "the reply cannot be scrolled into view")
        check("ticket image fetched" not in server_log_since(run, mark), "the remote image was fetched")
        run.shot("reply shown")
        run.click(run.find("push button", "Close"), step="panel closed")
        run.gone("text", "Write a reply…", timeout=20)

        # A new ticket through the dialog: held by the server, then in the list.
        run.click(run.find("push button", "New ticket"))
        subject = run.find("text", "Subject")
        run.click(subject)
        run.type(NEW_SUBJECT)
        run.click(run.find("text", "Description"))
        run.type("Le badge de la chambre 104 est introuvable.")
        run.shot("dialog")
        mark = run.server_log_size()
        run.click(run.find("push button", "Create ticket"), step="ticket created")
        run.wait_server_log("created in tilleuls: Détection: %s | <p>Le badge de la chambre 104 est introuvable.</p>"
                            % NEW_SUBJECT, 30, since=mark)
        # The new ticket opens in the panel; closing it shows the list with it.
        run.find("push button", "Close", timeout=30)
        run.click(run.find("push button", "Close"), step="new ticket panel closed")
        run._wait(lambda: any(c.endswith(NEW_SUBJECT) for c in cards(run)), 30, "the new ticket in the list")
        run.shot("list with the new ticket")


main(scenario)
