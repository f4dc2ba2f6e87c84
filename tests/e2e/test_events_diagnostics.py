"""A medical administrator on Events: three quick taps on the alert loading chip open the call log, which names
the organization, the servers' whoami answers and one entry per alert request the program made, each to a path
the server logged; "Copy" confirms with its snack bar and the cross closes the log. Then an alert row's video
button opens the event video panel, whose notification history shows the server's records of that alert by
channel: the call's four steps once each (its repeated last step dropped), the two text messages with the
failed one's error, and the sensor's script."""
import re
import time

from tevra_e2e import Run, check, log_in, main, open_from_drawer

MEDADMIN = "medadmin@tilleuls.demo.example"
PERIODS = re.compile(r"^(Today|Yesterday|Last 7 days|Last 30 days|Older)$")
# The demonstration server's notification records of every alert (demo_event_video.cpp), by channel as the
# history groups them (a script's group is named "Alert script : " and the script's name).
HISTORY = {
    "Équipe de nuit": ["Initiated", "Ringing", "In progress", "Completed"],
    "SMS direction": ["Delivered", "Not delivered"],
    "Lumière du couloir": ["Completed"],
}
STATUSES = {s for steps in HISTORY.values() for s in steps}


def texts_in(run, root):
    """The names of `root`'s labels and buttons in the tree's order, scrolled out of its page or not."""
    return [n.name for n in run.find_all(None, None, root=root, showing=False)
            if n.roleName in ("label", "push button") and n.name]


def subject(name):
    """The group `name` heads, if it heads one."""
    if name == "Alert script : Lumière du couloir":
        return "Lumière du couloir"
    return name if name in ("Équipe de nuit", "SMS direction") else None


def open_call_log(run):
    chip = run.find(None, "Alert loading", timeout=30)
    (x, y), (w, h) = run._settled_extents(chip)
    raw = run._rawinput()
    # Three taps within the chip's 450 ms window, as a person taps: the harness's click waits too long between.
    for _ in range(3):
        raw.click(int(x + w / 2), int(y + h / 2))
        time.sleep(0.1)
    run.find("label", "Diagnostic — alert loading", timeout=20)


def call_log(run):
    open_call_log(run)
    footer = run.find("label", re.compile(r"^\d+/100 appels"), timeout=10).name
    count = int(footer.split("/")[0])
    check(count >= 1, "the call log counts no alert request: %r" % footer)
    run.find("label", "Authentication (whoami) by API", timeout=10)
    run.find("label", re.compile(r"^tilleuls — "), timeout=10)
    # The whoami probe answers for the signed-in account.
    run._wait(lambda: run.find_all("label", re.compile(re.escape(MEDADMIN))), 30, "the whoami answer")
    # Every entry's request went to the server: its path is in the server's log.
    urls = [n.name for n in run.find_all("label", re.compile(r"^https?://"), showing=False)]
    check(len(urls) >= count, "%d entries shown for %d requests counted" % (len(urls), count))
    log = open(run.logs + "/server.log", encoding="utf-8", errors="replace").read()
    for url in urls:
        path = re.sub(r"^https?://[^/]+", "", url).split("?")[0]
        check(path and path in log, "the call log's request %r is not in the server's log" % url)
    run.shot("call log")
    run.click(run.find("push button", "Copy"))
    run.transient("Diagnostic copied — paste it into your email", timeout=10)
    run.shot("copied")
    run.click(run.find("push button", "Close"), step="call log closed")
    run.gone("label", "Diagnostic — alert loading", timeout=10)


def notification_history(run):
    # The row's video control is a pressable box around its label, which names it.
    run.click(run.reach("label", "Watch video"), step="video panel")
    panel = run._wait(lambda: run.find_all("dialog", None)[-1:], 30, "the event video panel")[0]
    run.find("label", "Notification history", timeout=30, root=panel, showing=False)
    run._wait(lambda: {subject(n) for n in texts_in(run, panel)} >= set(HISTORY), 30,
              "the alert's notification records")
    names = texts_in(run, panel)
    names = names[names.index("Notification history"):]
    groups, current = {}, None
    for name in names:
        if subject(name):
            current = subject(name)
            check(current not in groups, "the channel %r is shown twice" % current)
            groups[current] = []
        elif current and name in STATUSES:
            groups[current].append(name)
    check(groups == HISTORY, "the history's records by channel: %r, not %r" % (groups, HISTORY))
    check("Numéro injoignable" in names, "the failed text message's error is not shown")
    check("  (+32470000002)" in names or any("+32470000002" in n for n in names),
          "the text message's number is not shown")
    run.reach("label", "Alert script : Lumière du couloir", root=panel)
    run.shot("notification history")


def scenario():
    with Run("events_diagnostics", size=(1280, 800)) as run:
        log_in(run, MEDADMIN)
        open_from_drawer(run, "Events")
        run._wait(lambda: run.find_all("label", PERIODS), 90, "the period sections")
        call_log(run)
        notification_history(run)


main(scenario)
