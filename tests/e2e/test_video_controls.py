"""The event video panel of a grouped fall: its thumbnails, the player's controls and full screen. A fall of the
room with two earlier falls grouped under it (the server groups a third of its falls) is raised before the
medical administrator signs in; "Watch video" on it opens the panel with three thumbnails ("Video 1" to "Video 3",
side by side under the player), and a thumbnail pressed loads that fall's own clip from the
server. The play button plays the clip from its start and pauses it where it is, and at the clip's end plays it
again from its start; the controls are found by their names. Full screen covers the window with the picture, its
controls and a close button; Escape leaves it with the panel still open, and closing it brings the panel back.
"kiosk": the same on the
kiosk after a personal login, whose window stays the size of its screen when full screen closes (the thumbnails
are not looked for there: the fall's row from the kiosk's stream may come before the one that names its group)."""
import re
import sys
import time

from tevra_e2e import Run, ScenarioError, artifacts_name, check, kiosk_grid, log_in, main, room_card, size_argument

MEDADMIN = "medadmin@tilleuls.demo.example"
NURSE = "infirmier@tilleuls.demo.example"
PASSWORD = "demo-pass-27"
TIME = re.compile(r"^\d+:\d\d$")
REFUSED_SYNC = "Erreur d'authentification UlviCore (status=401)"
DUPLICATE_WINDOW = 16


def wait_quiet(run, text, seconds):
    """Returns once `text` has not been printed again for `seconds`."""
    seen, last = run.output_mark, time.monotonic()
    while time.monotonic() - last < seconds:
        found = run._find_in(run.output, text, seen)
        if found:
            seen, last = found, time.monotonic()
        time.sleep(0.5)


def video_count(label):
    """The count beside a video button's label (a grouped alert's badge: its number of videos), else None."""
    try:
        for node in label.parent.children:
            if node.roleName == "label" and (node.name or "").isdigit():
                return int(node.name)
    except Exception:  # a row rebuilt meanwhile: read again
        pass
    return None


def open_video_from_details(run, details, videos=None):
    """Presses the video button of the room summary's first event (the newest) and returns the video panel; a
    button rebuilt as the alert list moved on is found again. With `videos`, first waits, as a person would, for
    the button to show that many videos: the fall's row may come from the stream before the one naming its group,
    and the panel lists the group as it was when opened."""
    video = re.compile(r"^(Watch video|Video)$")

    def first_button(timeout=10):
        return run.find("label", video, root=details, timeout=timeout, showing=False)

    first_button(60)
    if videos is not None:
        run._wait(lambda: video_count(first_button()) == videos, 60,
                  "the event's video button to count %d videos" % videos)
    before = len(run.find_all("dialog", "SensorDetails"))

    def scrolled_button():
        run.scroll_into_view(first_button())
        button = first_button()
        return button if run.on_screen(button) else None

    run.click(run._wait(scrolled_button, 20, "the event's video button on screen"), step="watch video")
    run._wait(lambda: len(run.find_all("dialog", "SensorDetails")) > before, 20, "the event video panel")
    return run.find_all("dialog", "SensorDetails")[-1]


def server_log_since(run, mark):
    with open(run.logs + "/server.log", "rb") as f:
        f.seek(mark)
        return f.read().decode(errors="replace")


def grouped(alert_id):
    """Whether the server groups two earlier falls under this one (its own rule: the id's characters sum to a
    multiple of three)."""
    return sum(ord(c) for c in alert_id) % 3 == 0


def raise_grouped_fall(run):
    """Falls raised in calm rooms of "tilleuls" until one is a grouped fall; returns its room."""
    for attempt in range(20):
        mark = run.server_log_size()
        run.raise_fall()
        found = run._wait(lambda: re.search(r"control: new fall in (.+?) \(tilleuls\), alert (\S+)",
                                            server_log_since(run, mark)), 10, "the fall's id in the server's log")
        if grouped(found.group(2)):
            return found.group(1)
    raise ScenarioError("no grouped fall in 20 tries")


def laid_out(run, node):
    (x, _), (w, h) = run.extents(node)
    return w > 0 and h > 0 and x > -(1 << 30)


def play_buttons(run, root):
    """The players' play or pause buttons (their names say which) laid out now: hidden controls have no place."""
    return [b for b in run.find_all("push button", re.compile(r"^(Play|Pause)$"), root=root, showing=False)
            if laid_out(run, b)]


def play_button(run, root):
    """The player's play or pause button, its controls shown: when they have hidden (3 s after the pointer left
    the picture), the pointer is moved over the panel's left half until the picture shows them again."""
    found = play_buttons(run, root)
    if found:
        return found[0]
    (px, py), (pw, ph) = run.extents(root)
    raw = run._rawinput()
    for fy in (0.3, 0.45, 0.6, 0.2, 0.75):
        for fx in (0.25, 0.4, 0.1):
            raw.absoluteMotion(int(px + pw * fx), int(py + ph * fy))
            time.sleep(0.3)
            found = play_buttons(run, root)
            if found:
                return found[0]
    raise ScenarioError("e2e: the player's controls do not show under the pointer")


def slider_at_end(run, root):
    bars = [n for n in run.find_all("slider", None, root=root, showing=False) if laid_out(run, n)]
    # The last position report comes a frame or two before the end.
    return bars and all(b.queryValue().currentValue >= 0.9 * b.queryValue().maximumValue for b in bars)


def position_of(run, root):
    labels = [n.name for n in run.find_all("label", TIME, root=root, showing=False)]
    return labels[0] if labels else None


def thumbnails(run, panel, size):
    thumbs = [run.find("push button", "Video %d" % i, root=panel, timeout=30, showing=False) for i in (1, 2, 3)]
    ys = [run.extents(t)[0][1] for t in thumbs]
    xs = [run.extents(t)[0][0] for t in thumbs]
    check(xs[0] < xs[1] < xs[2] and max(ys) - min(ys) < 4, "the three thumbnails side by side: x %s, y %s" % (xs, ys))
    run.shot("thumbnails")
    mark = run.server_log_size()
    second = run.reach("push button", "Video 2", root=panel)
    run.click(second, step="second video")
    # The first two clips are the grouped falls ("-g1", "-g2"), by date; the fall itself is the third.
    run._wait(lambda: re.search(r"-g[12]\b", server_log_since(run, mark)), 30,
              "the server asked for a grouped fall's clip")
    run._wait(lambda: run.find_all("label", re.compile(r"^0:0[1-9]$"), root=panel, showing=False), 60,
              "the second clip's duration")
    run.shot("second video")


def controls(run, panel):
    # The clip plays at once and ends after three seconds: the button then offers "Play".
    run._wait(lambda: play_button(run, panel).name == "Play", 30, "the clip to end")
    ended = position_of(run, panel)
    check(ended not in (None, "0:00"), "the position of the ended clip: %s" % ended)
    run.shot("clip ended")
    # The button's place, read while the controls show (the pointer over the picture).
    def placed():
        (bx, by), (bw, bh) = run.extents(play_button(run, panel))
        return (int(bx + bw / 2), int(by + bh / 2)) if bw > 0 and bx > -(1 << 30) else None
    centre = run._wait(placed, 20, "the play button's place")
    raw = run._rawinput()
    # Another thumbnail starts its clip from the start: paused at once by a real click on the button (the clip
    # lasts three seconds, too short for a lookup through the accessibility registry between the two).
    for attempt, thumb in enumerate(("Video 3", "Video 2", "Video 3")):
        run.click(run.find("push button", thumb, root=panel, showing=False), step="%s pressed" % thumb)
        raw.absoluteMotion(centre[0], centre[1] - 60)
        run._wait(lambda: play_button(run, panel).name == "Pause", 30, "the new clip to play")
        raw.click(*centre)
        run._wait(lambda: play_button(run, panel).name == "Play", 10, "the clip to pause")
        # The position line's last tick may land just after the button turns: its value at rest is the pause's.
        paused = position_of(run, panel)
        for _ in range(10):
            time.sleep(0.5)
            again = position_of(run, panel)
            if again == paused:
                break
            paused = again
        if paused != ended:
            break
    check(paused != ended, "every pause came at the clip's end (%s)" % paused)
    time.sleep(1.5)
    check(position_of(run, panel) == paused, "the position moved while paused: %s then %s" % (
        paused, position_of(run, panel)))
    run.shot("paused")
    # Played on from where it stopped, to its end.
    raw.absoluteMotion(centre[0], centre[1] - 60)
    raw.click(*centre)
    run._wait(lambda: position_of(run, panel) != paused, 10, "the clip to play on from %s" % paused)
    run._wait(lambda: play_button(run, panel).name == "Play", 20, "the clip to play to its end")
    check(slider_at_end(run, panel), "the seek bar is not at its end after the clip ended")
    check(run.find_all("slider", "Position in the video", root=panel, showing=False), "the seek bar has no name")
    run.shot("played to the end")
    # Play at the end plays the clip again from its start.
    raw.absoluteMotion(centre[0], centre[1] - 60)
    raw.click(*centre)
    run._wait(lambda: play_button(run, panel).name == "Pause", 10, "the ended clip to play again")
    run._wait(lambda: play_button(run, panel).name == "Play", 20, "the clip to play to its end again")
    run.shot("played again")


def corner_closes(run, box):
    """The close buttons (tooltip "Close") at the window's top right: the panel's own, and the full-screen page's
    while it shows."""
    return [b for b in run.find_all("push button", None) if (b.description or "") == "Close" and laid_out(run, b)
            and b.position[0] > box[0] + box[2] - 120 and b.position[1] < box[1] + 120]


def bottom_controls(run, box):
    return [b for b in run.find_all("push button", re.compile(r"^(Play|Pause)$"))
            if laid_out(run, b) and b.position[1] > box[1] + box[3] - 120]


def full_screen(run, panel, kiosk):
    box = run.window_box()
    before = [tuple(b.position) for b in corner_closes(run, box)]
    closes = len(before)
    def open_full_screen(step):
        play_button(run, panel)
        button = run._wait(lambda: ([b for b in run.find_all("push button", "Full screen", root=panel)
                                     if laid_out(run, b)] or [None])[0], 10, "the full-screen button")
        run.click(button, step=step)
        run._wait(lambda: len(corner_closes(run, box)) == closes + 1, 10, "the full-screen page's close button")

    # Escape leaves the full screen, and only it: the video panel stays.
    panels = len(run.find_all("dialog", "SensorDetails"))
    open_full_screen("full screen for Escape")
    run.key("Escape")
    run._wait(lambda: len(corner_closes(run, box)) == closes, 10, "Escape to leave the full screen")
    check(len(run.find_all("dialog", "SensorDetails")) == panels, "Escape closed the video panel too")
    play_button(run, panel)
    run.shot("full screen left with Escape")
    open_full_screen("full screen")
    # The page's close button at the window's top right, and its own controls (never hidden) at its bottom.
    run._wait(lambda: bottom_controls(run, box), 10, "the full-screen controls at the window's bottom")
    run.shot("full screen")
    time.sleep(4)  # the full-screen controls never hide, wherever the pointer is
    check(bottom_controls(run, box), "the full-screen controls hid")
    close = ([b for b in corner_closes(run, box) if tuple(b.position) not in before] or corner_closes(run, box))[0]
    run.click(close, step="full screen closed")
    run._wait(lambda: len(corner_closes(run, box)) == closes, 10, "the full-screen page to close")
    check(not bottom_controls(run, box), "the full-screen controls stayed")
    play_button(run, panel)
    after = run.window_box()
    check(after[2:] == box[2:], "the window changed size when full screen closed: %s then %s" % (box, after))
    if kiosk:
        check(tuple(after[2:]) == tuple(run.size), "the kiosk's window left its screen's size: %s" % (after,))
    run.shot("panel again")


def desktop(size):
    with Run(artifacts_name("video_controls", size), size=size) as run:
        room = raise_grouped_fall(run)
        log_in(run, MEDADMIN)
        card = room_card(run, room, timeout=90)
        run.scroll_into_view(card)
        run.click(card, step="room opened")
        details = run.find("dialog", "SensorDetails", timeout=30)
        panel = open_video_from_details(run, details, videos=3)
        thumbnails(run, panel, size)
        controls(run, panel)
        full_screen(run, panel, kiosk=False)


def kiosk(size):
    with Run(artifacts_name("video_controls", size) + "-kiosk", kiosk=True, size=size,
             env={"ENABLE_LOG_ALERT": "true"}) as run:
        kiosk_grid(run)
        run.wait_server_log("stream opened for tilleuls (kiosk)", timeout=60)
        room = raise_grouped_fall(run)
        # The kiosk account's own alert sync is refused; the nurse's sync, within 15 s of it, would be skipped
        # as a repeat: the room is tapped once the refusals have stopped that long.
        run.wait_output(REFUSED_SYNC, timeout=60)
        wait_quiet(run, REFUSED_SYNC, DUPLICATE_WINDOW)
        mark = run.server_log_size()
        card = room_card(run, room)
        run.scroll_into_view(card)
        run.click(card, step="room tapped")
        run.find("label", "Personal login", timeout=20)
        run.click(run.find("text", "E-mail", timeout=20))
        run.type(NURSE)
        run.key("Return")
        run.type(PASSWORD)
        run.key("Return", step="signed in")
        run.click(run.find("push button", "Not now", timeout=30), step="no pattern")
        run.wait_server_log("broker POST /report/ng_alerts 200", timeout=60, since=mark)
        details = run.find("dialog", "SensorDetails", timeout=30)
        panel = open_video_from_details(run, details)
        run._wait(lambda: run.find_all("label", re.compile(r"^0:0[1-9]$"), root=panel, showing=False), 60,
                  "the clip's duration")
        full_screen(run, panel, kiosk=True)


def scenario():
    size = size_argument(sys.argv)
    if "kiosk" in sys.argv[1:]:
        kiosk(size)
    else:
        desktop(size)


if __name__ == "__main__":
    main(scenario)
