"""An administrator edits "Aile Nord" while the servers fail in three ways. Stopped: a rename confirmed with Enter
and a press on the close follow-up switch each say once that nothing was saved because the servers do not answer;
the field keeps the typed name, the switch is back off, and after the return the server holds neither. An answer
that does not read (the server saved): the message says the change may have been saved and to reload, the field
keeps the name, the server holds it once. A 401: the message says the session ended and how to sign in again.
Each save reaches the server at most once."""
import re
import time
import urllib.parse

from tevra_e2e import Run, check, log_in, main, open_from_drawer

ADMIN = "admin@tilleuls.demo.example"
UNIT = "Aile Nord"
OFFLINE = "Aile Nord Panne"
UNSURE = "Aile Nord Est"
SIGNED_OUT = "Aile Nord Sud"
MESSAGE = re.compile(r"^(Not saved\.|The server's answer could not be read|The servers did not answer in time)")
UNREACHABLE = "Not saved. The servers do not answer"
UNREADABLE = "The server's answer could not be read: the change may have been saved. Reload"
ENDED = "Not saved. Your session has ended: log out from the profile menu and sign in again"
WITHIN = 35  # the client's request time-out (30 s) and the drawing of the message


def held(run, label):
    """What the server holds of a tilleuls care unit, by label (None when it holds none)."""
    query = urllib.parse.urlencode({"organization": "tilleuls"})
    for unit in run.control("GET", "/roomsets?" + query):
        if unit["label"] == label:
            return unit
    return None


def saves_since(run, mark):
    """The care-unit saves the servers received since `mark` in their log."""
    with open(run.logs + "/server.log", errors="replace") as f:
        f.seek(mark)
        return len(re.findall(r" POST /roomset \d+", f.read()))


def one_message(run, start, step):
    """The one save-failure message on screen, whose text starts with `start`; its text."""
    def shown():
        found = run.find_all("label", MESSAGE)
        return found if found else None
    found = run._wait(shown, WITHIN, "a save-failure message (%s)" % step, interval=0.05)
    run.shot(step)
    texts = [n.name for n in found]
    check(len(texts) == 1, "one message, not %d: %r" % (len(texts), texts))
    check(texts[0].startswith(start), "the message names its cause: %r" % texts[0])
    # Nothing else says "A server error occurred" besides it.
    check(not run.find_all("label", "A server error occurred"), "a generic server error shown as well")
    return texts[0]


def name_field(run):
    return run.find("text", "Name", timeout=10)


def rename(run, name):
    """The name field opened (or still open), its text replaced by `name`, Enter."""
    if not run.find_all("text", "Name"):
        run.click(run.find("push button", "Name", timeout=20))
    run.click(name_field(run))
    run._rawinput().keyCombo("<Control>a")
    run.type(name)
    run.key("Return")


def scenario():
    with Run("care_unit_faults") as run:
        log_in(run, ADMIN)
        open_from_drawer(run, "Care units")
        row = run.find("list item", UNIT, timeout=40)
        check(held(run, UNIT) is not None, "the server holds %s" % UNIT)
        run.click(run.find("push button", "Edit", root=row), step="edit panel")
        run.find("label", UNIT, timeout=20)

        # Stopped: neither the rename nor the switch reaches a server, each says why once.
        mark = run.server_log_size()
        run.fault("stopped", seconds=90)
        started = time.monotonic()
        rename(run, OFFLINE)
        one_message(run, UNREACHABLE, "rename while stopped")
        check(time.monotonic() - started < WITHIN, "the rename's failure took %.0f s" % (time.monotonic() - started))
        check(name_field(run).text == OFFLINE, "the field keeps the typed name: %r" % name_field(run).text)
        run.key("Escape")  # the field back at rest, the name as the server holds it
        run.find("push button", "Name", timeout=10)
        run.gone("label", MESSAGE, timeout=20)
        toggle = run.find("toggle button", "Close follow-up", timeout=10)
        run.scroll_into_view(toggle)
        run.click(toggle)
        one_message(run, UNREACHABLE, "switch while stopped")
        run.lift_faults()
        lifted = run.wait_server_log("fault lifted: stopped", since=mark)
        # The program talks to the server again: a save it kept for a retry would have gone before its next poll.
        run.wait_server_log("POST /short-polling 200", timeout=60, since=lifted)
        unit = held(run, UNIT)
        check(unit is not None and not unit["featureCloseFollowUpEnabled"],
              "after the return the server holds the old name and the switch off: %r" % unit)
        check(saves_since(run, mark) == 0, "a save reached the server after the return")
        run.gone("label", MESSAGE, timeout=20)

        # An answer that does not read: the server saved it, once; the message says so may be and to reload.
        mark = run.server_log_size()
        run.fault("malformedJson", seconds=60)
        rename(run, UNSURE)
        one_message(run, UNREADABLE, "rename answered unreadably")
        check(name_field(run).text == UNSURE, "the field keeps the typed name: %r" % name_field(run).text)
        run.lift_faults()
        run._wait(lambda: held(run, UNSURE) is not None, 20, "the server to hold %s" % UNSURE)
        check(saves_since(run, mark) == 1, "the rename reached the server %d times" % saves_since(run, mark))
        run.gone("label", MESSAGE, timeout=20)

        # The session refused: the message says how to sign in again, the server keeps the name it had.
        mark = run.server_log_size()
        run.fault("unauthorized", seconds=60)
        rename(run, SIGNED_OUT)
        one_message(run, ENDED, "rename refused 401")
        check(name_field(run).text == SIGNED_OUT, "the field keeps the typed name: %r" % name_field(run).text)
        run.lift_faults()
        check(held(run, SIGNED_OUT) is None and held(run, UNSURE) is not None,
              "the server keeps %s after the 401" % UNSURE)
        check(saves_since(run, mark) == 1, "the rename reached the server %d times" % saves_since(run, mark))


main(scenario)
