"""A medical administrator opens the support chat from its floating button; a starter prompt reaches the server with the
page's location as its user context; the bot's Markdown answer shows its bold word and its link, and the raw
script as plain text; the link opens Statistics and closes the panel, and a message typed there carries
"/insights/statistics"; closing the conversation with four stars leaves the rating with the server."""
import os
import sys

from tevra_e2e import Run, check, log_in, main, size_argument

# Statistics is open to doctors and medical administrators (not to the organization's administrator).
ACCOUNT = "medadmin@tilleuls.demo.example"
PROMPT = "How do I view my statistics?"


def server_log_since(run, since):
    with open(os.path.join(run.logs, "server.log"), "rb") as f:
        f.seek(since)
        return f.read().decode("utf-8", "replace")


def answer_node(run):
    for node in run.find_all("text", None):
        try:
            if "Pour consulter vos statistiques" in (node.text or ""):
                return node
        except Exception:
            pass
    return None


def attributes_at(node, word):
    """The text attributes of the run holding `word` in `node` (AT-SPI), as one string."""
    text = node.text or ""
    at = text.find(word)
    check(at >= 0, "%r is not in the answer" % word)
    iface = node.queryText()
    attrs, _start, _end = iface.getAttributeRun(at + 1, False)
    return " ".join(attrs) if isinstance(attrs, (list, tuple)) else str(attrs)


def click_text(run, node, word):
    """A real click on `word` inside a text view, as a person taps a link."""
    at = (node.text or "").find(word)
    check(at >= 0, "%r is not in the text" % word)
    x, y, w, h = node.queryText().getCharacterExtents(at + 1, 0)
    run._rawinput().click(int(x + w / 2), int(y + h / 2))


def scenario():
    size = size_argument(sys.argv)
    with Run("chat", size=size) as run:
        log_in(run, ACCOUNT)
        button = run.find("push button", "Support", timeout=40)
        run.shot("home with the chat button")
        run.click(button, step="chat opened")

        prompt = run.find("push button", PROMPT, timeout=30)
        mark = run.server_log_size()
        run.click(prompt, step="starter prompt")
        run.wait_server_log("): " + PROMPT, 30, since=mark)
        check("(context /" in server_log_since(run, mark), "the message came without the page's location")

        run._wait(lambda: answer_node(run) is not None, 30, "the bot's answer")
        answer = answer_node(run)
        shown = answer.text
        check("<script>alert('demo-bot')</script>" in shown, "the raw script is not shown as text: %r" % shown)
        check("graphique des alertes" in shown, "the image's alt text is missing: %r" % shown)
        check("chart.png" not in server_log_since(run, mark), "the image was fetched")
        bold = attributes_at(answer, "Statistiques")
        check("weight:7" in bold or "weight:8" in bold, "the bold word is not bold: %s" % bold)
        link = attributes_at(answer, "ce lien")
        check("underline:single" in link, "the link is not drawn as one: %s" % link)
        run.shot("answer")

        # The answer's link opens Statistics and closes the panel; a message from there carries that page.
        mark = run.output_size()
        click_text(run, answer, "ce lien")
        run.wait_output("Access granted to /insights/statistics", 30, since=mark)
        run.find("push button", "Support", timeout=30)
        run.shot("statistics")
        run.click(run.find("push button", "Support"), step="chat opened again")
        field = run.find("text", "Type your message…", timeout=30)
        run.click(field)
        run.type("Et pour une seule chambre ?")
        mark = run.server_log_size()
        run.key("Return", step="message sent")
        run.wait_server_log("(context /insights/statistics): Et pour une seule chambre ?", 30, since=mark)

        # Four stars and no comment: the rating reaches the server before the closing.
        run.click(run.find("push button", "Close the conversation"), step="close asked")
        run.click(run.find("push button", "4 ★"), step="four stars")
        mark = run.server_log_size()
        run.click(run.find("push button", "Close"), step="conversation closed")
        run.wait_server_log(": 4 (no comment)", 30, since=mark)
        run.wait_server_log("chat close of conv-", 30, since=mark)
        run.find("push button", "Start a conversation", timeout=30)
        run.shot("closed")


main(scenario)
