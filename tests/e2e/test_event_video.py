"""The event video panel from a room's details. On the kiosk: the kiosk account alone asks no server for the
alert list (the alert fetch takes the user's token only); a room tapped (a personal login first), the user's
session loads the room's history, and "Watch video" on an event of its summary opens the panel, whose player
plays the server's clip (its duration shows), with neither link nor download. On a desktop, medadmin opens a
room of the home grid the same way; the download, its save dialog dismissed, writes the server's clip into the
run's Downloads."""
import os
import re
import subprocess
import sys
import time

from tevra_e2e import Run, artifacts_name, check, kiosk_grid, log_in, main, pill_name, room_card, size_argument

ROOM = "Chambre 203"
NURSE = "infirmier@tilleuls.demo.example"
PASSWORD = "demo-pass-27"
DURATION = re.compile(r"^0:0[1-9]$")  # the demonstration clip lasts three seconds
# The kiosk account's full alert sync, refused before any request for want of a user token.
REFUSED_SYNC = "Erreur d'authentification UlviCore (status=401)"
# A full sync of a server and organization within 15 s of the previous one is skipped: the user's first one
# must come later than that after the kiosk's last refused one.
DUPLICATE_WINDOW = 16


def open_video_from_details(run, details):
    """Presses the video button of the first event of the room's summary (a fall when there is one) and
    returns the event video panel."""
    video = re.compile(r"^(Watch video|Video)$")

    def first_button(timeout=10):
        return run.find("label", video, root=details, timeout=timeout, showing=False)

    first_button(60)
    before = len(run.find_all("dialog", "SensorDetails"))
    # The summary is rebuilt when the alert list moves on: a button found before that is gone, so it is found
    # again, and `run.click` finds again one rebuilt between this lookup and the press.
    def scrolled_button():
        run.scroll_into_view(first_button())
        button = first_button()
        return button if run.on_screen(button) else None

    button = run._wait(scrolled_button, 20, "the event's video button on screen")
    run.click(button, step="watch video")
    run._wait(lambda: len(run.find_all("dialog", "SensorDetails")) > before, 20, "the event video panel")
    return run.find_all("dialog", "SensorDetails")[-1]


def wait_playing(run, panel):
    run._wait(lambda: run.find_all("label", DURATION, root=panel, showing=False), 60,
              "the player's duration of the server's clip")


def wait_quiet(run, text, seconds):
    """Returns once `text` has not been printed again for `seconds`."""
    seen, last = run.output_mark, time.monotonic()
    while time.monotonic() - last < seconds:
        found = run._find_in(run.output, text, seen)
        if found:
            seen, last = found, time.monotonic()
        time.sleep(0.5)


def kiosk_part(size):
    with Run(artifacts_name("event_video", size) + "/kiosk", kiosk=True, size=size, env={"ENABLE_LOG_ALERT": "true"}) as run:
        kiosk_grid(run)
        run.wait_server_log("stream opened for tilleuls (kiosk)", timeout=60)
        # A fall of the room now: the summary lists it with its video.
        run.raise_fall(room=ROOM)
        run._wait(lambda: run.find_all("push button", pill_name(ROOM), root=room_card(run, ROOM), showing=False),
                  40, "the fall on %s" % ROOM)
        # The kiosk account alone gets no alert history: its sync is refused without a request.
        run.wait_output(REFUSED_SYNC, timeout=60)
        wait_quiet(run, REFUSED_SYNC, DUPLICATE_WINDOW)
        check(not run._find_in(os.path.join(run.logs, "server.log"), "/report/ng_alerts", 0),
              "the kiosk account asked for the alert list")
        mark = run.server_log_size()
        run.click(room_card(run, ROOM), step="room tapped")
        run.find("label", "Personal login", timeout=20)
        run.click(run.find("text", "E-mail", timeout=20))
        run.type(NURSE)
        run.key("Return")
        run.type(PASSWORD)
        run.key("Return", step="signed in")
        run.click(run.find("push button", "Not now", timeout=30), step="no pattern")
        # The nurse's session loads the organization's alerts: the room's history.
        run.wait_server_log("broker POST /report/ng_alerts 200", timeout=60, since=mark)
        details = run.find("dialog", "SensorDetails", timeout=30)
        panel = open_video_from_details(run, details)
        wait_playing(run, panel)
        run.find("label", "Notification history", timeout=20, root=panel, showing=False)
        check(not run.find_all("push button", "Copy link", root=panel, showing=False), "a link on the kiosk")
        check(not run.find_all("push button", "Download video", root=panel, showing=False), "a download on the kiosk")
        run.shot("kiosk panel")


def desktop_part(size):
    with Run(artifacts_name("event_video", size) + "/desktop", size=size) as run:
        downloads = os.path.join(run.home, "Downloads")
        os.makedirs(downloads, exist_ok=True)
        log_in(run, "medadmin@tilleuls.demo.example")
        card = room_card(run, ROOM, timeout=90)
        run.scroll_into_view(card)
        run.click(card, step="room opened")
        details = run.find("dialog", "SensorDetails", timeout=30)
        panel = open_video_from_details(run, details)
        wait_playing(run, panel)
        run.shot("desktop panel")
        download = run.find("push button", "Download video", timeout=20, root=panel)
        run.click(download, step="download")
        # The desktop's save dialog proposes the file name; dismissed, the video goes to Downloads.
        # (Its buttons reach below an 800 px screen: Escape, as a person would.)
        run.find("push button", "Save", timeout=30)
        run.key("Escape")
        # The banner lives seconds: looked for first (its text read at once), the file in Downloads after.
        # The server's clip is WebM: named and announced as such, whatever the address says.
        banner = run.transient(re.compile(r"Video downloaded \(WebM\): \S+\.webm"), timeout=60, showing=False).name
        run.shot("save dialog dismissed")
        run._wait(lambda: [f for f in os.listdir(downloads) if f.endswith(".webm") and not f.startswith(".")], 60,
                  "the video in Downloads")
        saved = [f for f in os.listdir(downloads) if f.endswith(".webm")][0]
        check(not [f for f in os.listdir(downloads) if f.endswith(".mp4")], "a WebM clip was saved as .mp4")
        check(re.search(r"Video downloaded \(WebM\): " + re.escape(saved), banner or ""),
              "the banner names the saved file %s: %r" % (saved, banner))
        data = open(os.path.join(downloads, saved), "rb").read()
        check(data[:4] == b"\x1a\x45\xdf\xa3", "the saved file is the server's WebM clip")
        check(len(data) > 1000, "the whole clip was saved (%d bytes)" % len(data))
        check(not [f for f in os.listdir(downloads) if f.startswith(".")], "a temporary file was left")
        run.shot("downloaded")


def scenario():
    size = size_argument(sys.argv)
    parts = [a for a in sys.argv[1:] if a in ("kiosk", "desktop")]
    if not parts:
        # Both halves, each in a process of its own: a process keeps the accessibility bus of its first run.
        others = [a for a in sys.argv[1:] if a not in ("kiosk", "desktop")]
        for part in ("kiosk", "desktop"):
            done = subprocess.run([sys.executable, os.path.abspath(__file__), *others, part])
            check(done.returncode == 0, "e2e: the %s half failed" % part)
        return
    if "kiosk" in parts:
        kiosk_part(size)
    if "desktop" in parts:
        desktop_part(size)


main(scenario)
