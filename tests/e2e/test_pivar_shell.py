"""The sensor edit panel's Pivar shell as the maker's support uses it: support@karvo.demo.example opens a room of
Résidence Les Tilleuls, presses "Pivar shell" in the panel's administration group, types `uname -a` and Enter: the
demonstration hub's answer shows as the newest entry; a quick command chip runs its template; "Manage" opens the
saved commands, "New" creates one, which the server then holds and the chips show."""
import re
import sys

from tevra_e2e import Run, check, main, open_sensor_panel, size_argument

ROOM = "Chambre 204"
LABEL = "E2E hostname"
COMMAND = "cat /etc/hostname"


def scenario():
    size = size_argument(sys.argv)
    with Run("pivar_shell", size=size) as run:
        panel = open_sensor_panel(run, ROOM)
        tile = run.find("push button", "Pivar shell", root=panel, timeout=30, showing=False)
        run.scroll_into_view(tile)
        run.click(tile, step="pivar shell pressed")
        shell = run.find("dialog", "PivarShellDialog", timeout=30)
        run.find("label", re.compile(r"^Pivar Shell - "), root=shell, timeout=20)
        run.find("label", "ONLINE", root=shell, timeout=30)
        run.shot("shell open")

        # A command typed and run with Enter: the demonstration hub answers from its table.
        since = run.server_log_size()
        prompt = run.find("text", re.compile(r"^Enter a command"), root=shell, timeout=20)
        run.click(prompt)
        run.type("uname -a")
        run.key("Return")
        run.wait_server_log("uname -a", timeout=30, since=since)
        run.find("label", re.compile(r"^Linux \S+ 6\.1\.21-v8\+ .*GNU/Linux"), root=shell, timeout=30)
        run.find("label", "exit: 0", root=shell, timeout=10)
        check(not (prompt.text or "").strip(), "the prompt is empty after a result: %r" % prompt.text)
        run.shot("uname answered")

        # Shift+Enter breaks the line instead of running.
        run.click(prompt)
        run.type("echo one")
        run._rawinput().keyCombo("<Shift>Return")
        check("\n" in (prompt.text or ""), "Shift+Enter adds a line: %r" % prompt.text)
        run._rawinput().keyCombo("<Control>a")
        run.key("BackSpace")

        # A quick command chip runs its template.
        chip = run.find("push button", "Uptime", root=shell, timeout=30)
        since = run.server_log_size()
        run.click(chip, step="chip pressed")
        run.wait_server_log(": uptime", timeout=30, since=since)
        run.find("label", re.compile(r"up 3 days"), root=shell, timeout=30)
        run.shot("chip answered")

        # "Manage": a new saved command reaches the server and comes back as a chip.
        run.click(run.find("push button", "Manage", root=shell, timeout=20), step="manager opened")
        manager = run.find("dialog", "BashTemplateManagerDialog", timeout=20)
        run.find("label", "Saved commands", root=manager, timeout=20)
        run.click(run.find("push button", "New", root=manager, timeout=20), step="editor opened")
        editor = run.find("dialog", "BashTemplateEditorDialog", timeout=20)
        run.click(run.find("push button", "Create", root=editor, timeout=20))
        run.find("label", "Required", root=editor, timeout=10)
        run.shot("label required")
        run.click(run.find("text", "Label *", root=editor, timeout=10))
        run.type(LABEL)
        run.click(run.find("text", "Command *", root=editor, timeout=10))
        run.type(COMMAND)
        since = run.server_log_size()
        run.click(run.find("push button", "Create", root=editor, timeout=10), step="template created")
        run.wait_server_log("bash template created: %s | %s" % (LABEL, COMMAND), timeout=30, since=since)
        run.gone("dialog", "BashTemplateEditorDialog", timeout=20)
        run.find("label", LABEL, root=manager, timeout=20)
        run.shot("manager lists it")
        run.click(run.find("push button", "Close", root=manager, timeout=10), step="manager closed")
        run.gone("dialog", "BashTemplateManagerDialog", timeout=20)
        new_chip = run.find("push button", LABEL, root=shell, timeout=30)
        since = run.server_log_size()
        run.click(new_chip, step="new chip pressed")
        run.wait_server_log(COMMAND, timeout=30, since=since)
        run.shot("new chip answered")

        run.click(run.find("push button", "Close", root=shell, timeout=10), step="shell closed")
        run.gone("dialog", "PivarShellDialog", timeout=20)


if __name__ == "__main__":
    main(scenario)
