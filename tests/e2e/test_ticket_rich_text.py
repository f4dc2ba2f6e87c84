"""An administrator writes a new support ticket with the rich text editor. Sent empty, the dialog asks for the
subject and then for the description. The description has an italic word (Ctrl+I), a bulleted and a numbered
list from the toolbar (Return keeps a list going, the button ends it), a heading and a quote toggled on a line,
a link whose address is refused for its scheme and then taken, undone and done again, and a word made bold
after it was selected. With the category "Billing" and the priority "Urgent", the server holds the ticket with
that priority and the description as HTML: the italic word, both lists, the link and the bold word."""
import re
import time

from tevra_e2e import Run, check, log_in, main, open_from_drawer

ADMIN = "admin@tilleuls.demo.example"
DETAIL = "Facture de novembre"
LINK = "https://factures.example.org/2026-11"


def server_ticket(run):
    tickets = run.control("GET", "/tickets?organization=tilleuls") or []
    return next((t for t in tickets if t["subject"].endswith(DETAIL)), None)


def editor_text(editor):
    try:
        return editor.text or ""
    except Exception:
        return ""


def combo(run, keys):
    run._rawinput().keyCombo(keys)
    time.sleep(0.2)


def tool(run, name, toggle=False):
    return run.find("toggle button" if toggle else "push button", name, timeout=10)


def scenario():
    with Run("ticket_rich_text", size=(1280, 800)) as run:
        log_in(run, ADMIN)
        open_from_drawer(run, "Tickets")
        run.click(run.find("push button", "New ticket", timeout=40))
        create = run.find("push button", "Create ticket", timeout=20)

        # Nothing written: the subject is asked for first, then the description.
        run.click(create)
        run.find("label", "Required", timeout=10)
        run.click(run.find("text", "Subject"))
        run.type(DETAIL)
        run.click(create)
        run.transient("Required", timeout=10)
        run.shot("required")

        run.click(run.find("push button", "Detection", timeout=10))
        run.click(run.find("push button", "Billing", timeout=10))
        run.click(run.find("push button", "Normal", timeout=10))
        run.click(run.find("push button", "Urgent", timeout=10), step="category and priority")

        editor = run.find("text", "Description")
        run.click(editor)
        run.type("Montant ")
        combo(run, "<Control>i")
        run.type("double")
        combo(run, "<Control>i")
        run.key("Return")
        # Return carries the list to the next line; the button ends it there.
        run.click(tool(run, "Bulleted list"))
        run.type("janvier")
        run.key("Return")
        run.type("novembre")
        run.key("Return")
        run.click(tool(run, "Bulleted list"))
        run.click(tool(run, "Numbered list"))
        run.type("premier envoi")
        run.key("Return")
        run.click(tool(run, "Numbered list"))
        # A heading and a quote toggled on and off again: the line stays a paragraph.
        for name in ("Heading", "Quote", "Check list"):
            run.click(tool(run, name))
            run.click(tool(run, name))
        run.type("Voir ")
        run.shot("lists written")

        run.click(tool(run, "Link"))
        # The field takes the keys as it opens.
        run.find("text", "Link address", timeout=10)
        run.type("javascript:alert(1)")
        run.key("Return")
        check(run.find_all("text", "Link address"), "the refused address closed the link field")
        combo(run, "<Control>a")
        run.type(LINK)
        run.key("Return", step="link applied")
        run.gone("text", "Link address", timeout=10)
        run._wait(lambda: LINK in editor_text(editor), 10, "the link in the description")

        run.click(tool(run, "Undo"))
        run._wait(lambda: LINK not in editor_text(editor), 10, "the link undone")
        run.click(tool(run, "Redo"))
        run._wait(lambda: LINK in editor_text(editor), 10, "the link done again")

        # A word typed, selected backwards and made bold.
        run.click(editor)
        combo(run, "<Control>End")
        run.type(" merci")
        for _ in range(len("merci")):
            combo(run, "<Shift>Left")
        combo(run, "<Control>b")
        run.shot("bold selection")

        mark = run.server_log_size()
        run.click(create, step="ticket created")
        run.wait_server_log("created in tilleuls:", 30, since=mark)
        ticket = run._wait(lambda: server_ticket(run), 20, "the ticket on the server")
        html = ticket["description"]
        check(ticket["priority"] == 3, "the ticket's priority is %r, not Urgent's 3" % ticket["priority"])
        for part in ("<em>double</em>", "<ul><li>janvier</li><li>novembre</li></ul>", "<ol><li>premier envoi</li></ol>",
                     '<a href="%s">%s</a>' % (LINK, LINK), "<strong>merci</strong>"):
            check(part in html, "the description %r lacks %r" % (html, part))
        check("javascript" not in html, "the refused address reached the server")
        run.find("push button", "Close", timeout=30)
        run.shot("ticket panel")


main(scenario)
