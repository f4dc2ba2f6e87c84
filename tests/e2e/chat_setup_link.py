"""A nurse writes a Markdown link to the installation set-up screen in her own chat message and follows it: the
route is the administrators' only, so she is told she has no access and stays on home; the set-up screen never
shows."""
import sys

from tevra_e2e import Run, check, log_in, main, size_argument

ACCOUNT = "infirmier@tilleuls.demo.example"
MESSAGE = "Voir [la configuration](/admin/sotra/setup)"


def own_message(run):
    for node in run.find_all("text", None):
        try:
            if "la configuration" in (node.text or ""):
                return node
        except Exception:
            pass
    return None


def scenario():
    size = size_argument(sys.argv)
    with Run("chat_setup_link", size=size) as run:
        log_in(run, ACCOUNT)
        run.click(run.find("push button", "Support", timeout=40), step="chat opened")
        run.click(run.find("push button", "Start a conversation", timeout=30), step="conversation started")
        field = run.find("text", "Type your message…", timeout=30)
        run.click(field)
        run.type(MESSAGE)
        mark = run.server_log_size()
        run.key("Return", step="message sent")
        run.wait_server_log("la configuration](/admin/sotra/setup)", 30, since=mark)
        node = run._wait(lambda: own_message(run), 30, "the message with its link")
        at = (node.text or "").find("configuration")
        check(at >= 0, "the link text is not in the message")
        x, y, w, h = node.queryText().getCharacterExtents(at + 1, 0)
        mark = run.output_size()
        run._rawinput().click(int(x + w / 2), int(y + h / 2))
        run.transient("You do not have access to this page", timeout=30)
        run.shot("access refused")
        run.wait_output("Access granted to /home", 30, since=mark)
        with open(run.output, "rb") as f:
            f.seek(mark)
            check(b"Access granted to /admin/sotra/setup" not in f.read(), "the set-up screen was opened")
        check(not run.find_all(name="Set-up", role="heading", showing=True), "the set-up screen shows")


main(scenario)
