"""The administration side in the real program at a large customer's scale: tevra under the e2e harness (its own
display and buses, real X input) against the demonstration server at --scale 2000:10:100000:5000, with the
program's bench probe on (ulvi_common/utils/bench_probe.h: the main loop's lateness, and marks the screens write)
and its VmRSS sampled. Prints "figure:" lines; asserts nothing. Run by scripts/bench admin (BENCH_REAL=0 leaves it
out), by hand, never in CI.

  1. RSS at the login screen, then the doctor of "tilleuls" (every unit) signs in.
  2. Events, pressed at once: the time until the list counts every alert (its own count, "events listed N" with
     the load over) against the pacing's floor; the loop turns over 16 ms and over 100 ms from the press to then.
  3. Log out: the longest loop turn in the 30 s after the press, and RSS then against RSS at the login screen
     just before that session's login (and, for a later session, against the first login screen's too).
  4. The administrator signs in. Users: the time from the press to the first list of every user, then a search
     typed a key at a time: each key's time to its list shown.
  5. Sensors (the Sotra sensors screen, 2,000 sensors): the time from the press to the screen's units listed, then
     each unit opened in turn (they start closed) to its rows built, with the loop turns; log out again.
  6. The server's log: the open API's report requests, the event streams opened, the core servers' fleet polls.
"""
import os
import re
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tests", "e2e"))

from tevra_e2e import Run, log_in, open_from_drawer  # noqa: E402

ADMIN = "admin@tilleuls.demo.example"
DOCTOR = "medecin@tilleuls.demo.example"  # the medical staff list events; the doctor sees every unit
SCALE = os.environ.get("BENCH_SCALE", "2000:10:100000:5000")
ROOMS, UNITS, ALERTS, USERS = (int(v) for v in SCALE.split(":"))
PAGE_ROWS, PAGE_PACING_S = 300, 2.0  # the core engine's full fetch: pages of 300, 2 s apart
LOAD_DEADLINE_S = float(os.environ.get("BENCH_LOAD_DEADLINE_S", "1800"))
SEARCH = os.environ.get("BENCH_SEARCH", "anouk")
# Which parts run: "doctor" (steps 1-3), "users" and "sensors" (step 4 or 5, with the administrator's login and
# logout around them); each part's figures stand alone, so one can be measured again without the others.
PARTS = set(os.environ.get("BENCH_PARTS", "doctor,users,sensors").split(","))
# BENCH_SNAPSHOTS=1: /proc/PID/smaps and status copied into BENCH_WORK at the login screens, loaded and 30 s after
# each logout, and glibc's malloc_info(3) written there through gdb then (the program stopped for a moment), for
# bench/smaps_by_kind.py to compare by mapping.
SNAPSHOTS = os.environ.get("BENCH_SNAPSHOTS") == "1"
AFTER_S = 0.3  # a loop turn is noted as it ends: a window's figures take the turns ending this much after it


def figure(text):
    print("figure: real program, " + text, flush=True)


class Probe:
    def __init__(self, path):
        self.path = path

    def lines(self):
        try:
            with open(self.path) as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def pid(self):
        for line in self.lines():
            if line.startswith("pid "):
                return int(line.split()[1])
        return None

    def marks(self, since=0.0):
        out = []
        for line in self.lines():
            if line.startswith("mark "):
                _, t, what = line.split(" ", 2)
                if float(t) / 1000 >= since:
                    out.append((float(t) / 1000, what))
        return out

    def late(self, since, until):
        return [float(l.split()[2]) for l in self.lines()
                if l.startswith("late ") and since <= float(l.split()[1]) / 1000 <= until]

    def wait_mark(self, test, since, timeout):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for t, what in self.marks(since):
                if test(what):
                    return t, what
            time.sleep(0.05)
        return None


def rss_mb(pid, field="VmRSS"):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1]) / 1024
    return float("nan")


def rss_parts(pid):
    return "anonymous %.1f MB, file-backed %.1f MB" % (rss_mb(pid, "RssAnon"), rss_mb(pid, "RssFile"))


class LoginScreen:
    """RSS at a login screen: the first one, or the one just before a session's login."""

    def __init__(self, pid):
        self.rss, self.parts = rss_mb(pid), rss_parts(pid)


def snapshot(pid, work, label):
    if not SNAPSHOTS:
        return
    for name in ("smaps", "status"):
        with open("/proc/%d/%s" % (pid, name)) as src, open(os.path.join(work, "%s-%s.txt" % (label, name)), "w") as out:
            out.write(src.read())
    out = os.path.join(work, "%s-malloc-info.xml" % label)
    subprocess.run(["gdb", "-p", str(pid), "-batch", "-nx",
                    "-ex", 'set $f = (void*)fopen("%s", "w")' % out,
                    "-ex", "call (int)malloc_info(0, $f)", "-ex", "call (int)fclose($f)"],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)


def turns(probe, since, until):
    late = probe.late(since, until)
    minutes = max((until - since) / 60, 1e-9)
    over100 = sum(1 for l in late if l > 100)
    return ("%d turns over 16 ms (%.1f a minute), %d over 100 ms, the longest %.0f ms"
            % (len(late), len(late) / minutes, over100, max(late, default=0)))


def timed_click(run, action):
    """Runs `action`, noting the moment of its last click (the press that counts)."""
    pressed = []
    click = run.click

    def noting(node, step=None):
        pressed.append(time.monotonic())
        return click(node, step)
    run.click = noting
    try:
        action()
    finally:
        run.click = click
    return pressed[-1]


def listed(what, prefix):
    m = re.match(prefix + r" (\d+)", what)
    return int(m.group(1)) if m else -1


def events(run, probe):
    # BENCH_PRESS_DELAY_S: the press that long after the login instead of at once (the alerts' fetch begun).
    time.sleep(float(os.environ.get("BENCH_PRESS_DELAY_S", "0")))
    press = timed_click(run, lambda: open_from_drawer(run, "Events"))
    floor = (ALERTS + PAGE_ROWS - 1) // PAGE_ROWS * PAGE_PACING_S
    done = probe.wait_mark(lambda w: w.startswith("events listed") and w.endswith("loading 0")
                           and listed(w, "events listed") >= ALERTS * 0.9, press, LOAD_DEADLINE_S)
    end = done[0] if done else time.monotonic()
    counts = [listed(w, "events listed") for _, w in probe.marks(press) if w.startswith("events listed")]
    last = counts[-1] if counts else 0
    statistics = None
    try:
        statistics = run.control("GET", "/statistics?organization=tilleuls")
    except Exception:  # noqa: BLE001 - a figure left out, not a failure
        pass
    counted = statistics.get("totalCount") if isinstance(statistics, dict) else None
    figure("Events pressed at once after the login: %s after %.1f s, the list counting %d (the server's %d alerts%s); "
           "the pacing's floor %.0f s, target ≤ %.0f s (floor + 10 %%), every alert the statistics count"
           % ("every alert listed" if done else "NOT all listed", end - press, last, ALERTS,
              ", its statistics answer %s" % counted if counted is not None else "", floor, floor * 1.1))
    figure("the %s-alert load, Events press to every alert listed: %s; target none over 100 ms, at most one "
           "over 16 ms a minute" % ("{:,}".format(ALERTS), turns(probe, press, end)))
    try:  # the room filter's chip: every room of the selected units, each counted once
        chip = run.find("push button", re.compile(r"^\d+ rooms?$"), timeout=10)
        figure("the events list's room chip: %r (the server's %d rooms)" % (chip.name, ROOMS))
    except Exception as e:  # noqa: BLE001 - a figure left out
        figure("the events list's room chip: not read (%s)" % str(e).splitlines()[0])
    # BENCH_STAY_S: the session kept open until that long after the press (the syncers' periodic work, five and ten
    # minutes in, measured at a scale whose load ends sooner); each turn over 16 ms of the stay is printed.
    stay = float(os.environ.get("BENCH_STAY_S", "0"))
    if stay > 0 and time.monotonic() < press + stay:
        time.sleep(press + stay - time.monotonic())
        late = [(t / 1000 - press, ms) for t, ms in ((float(l.split()[1]), float(l.split()[2]))
                for l in probe.lines() if l.startswith("late ")) if press <= t / 1000 <= press + stay]
        figure("the doctor's session %.0f s from the press: %s; the turns (s after the press, ms): %s"
               % (stay, turns(probe, press, press + stay),
                  ", ".join("%.1f %.0f" % (t, ms) for t, ms in late) or "none"))
    return end


def users(run, probe):
    press = timed_click(run, lambda: open_from_drawer(run, "Users"))
    shown = probe.wait_mark(lambda w: listed(w, "users shown") >= USERS, press, 300)
    most = max([listed(w, "users shown") for _, w in probe.marks(press)] or [0])
    figure("Users screen: the first list of every user (%d shown) %s after the press; target ≤ 1 s at 5,000 users"
           % (most, "%.2f s" % (shown[0] - press) if shown else "NOT within 300 s"))
    figure("Users screen opening: %s" % turns(probe, press, shown[0] if shown else time.monotonic()))
    if not shown:
        return
    run.click(run.find("text", "Search", timeout=120))
    time.sleep(2)
    answers = []
    for i, ch in enumerate(SEARCH):
        t = time.monotonic()
        run.type(ch)
        text = SEARCH[: i + 1]
        asked = probe.wait_mark(lambda w, text=text: w == "users search " + text, t, 30)
        # A key that leaves the list as it was (the same users) rebuilds nothing, so shows no mark.
        got = probe.wait_mark(lambda w: w.startswith("users shown"), asked[0] if asked else t, 3)
        # The window's next paint after the list changed (the idle's mark may come before the frame).
        painted = probe.wait_mark(lambda w: w.startswith("users painted"), asked[0] if asked else t, 3) if got else None
        answers.append((text, got[0] - t if got else float("nan"), listed(got[1], "users shown") if got else -1,
                        painted[0] - t if painted else float("nan")))
        time.sleep(1)
    figure("Users search, a key at a time (the key sent to its list shown, the X input's own delivery included; "
           "then to the window's next paint): %s; target ≤ 50 ms a key"
           % ", ".join("%r %s" % (text, "%.0f ms (%d users; painted %.0f ms)" % (1000 * s, n, 1000 * p) if n >= 0
                                  else "the list unchanged") for text, s, n, p in answers))


def units_mark(what):
    m = re.match(r"sensors units (\d+) sensors (\d+)", what)
    return (int(m.group(1)), int(m.group(2))) if m else (-1, -1)


def sensors(run, probe):
    """As a person uses it: the press to the screen's units listed (every sensor filed), then each unit opened in
    turn, its header pressed to its rows built, and closed again before the next."""
    # The drawer lists the entry once the administrator's session has its organization's details: pressed when
    # it is there, the drawer closed and opened again meanwhile.
    press, failure = None, None
    for _ in range(6):
        try:
            press = timed_click(run, lambda: open_from_drawer(run, "Sensors", max_x=60))
            break
        except Exception as e:  # noqa: BLE001
            failure = e
            run.key("Escape")
            time.sleep(10)
    if press is None:
        figure("Sotra sensors screen: not reached (%s)" % str(failure).splitlines()[0])
        return
    shown = probe.wait_mark(lambda w: units_mark(w)[1] >= ROOMS, press, 120)
    listed_at = shown[0] if shown else time.monotonic()
    units, filed = units_mark(shown[1]) if shown else max([units_mark(w) for _, w in probe.marks(press)],
                                                          default=(0, 0))
    # A turn is noted as it ends: the one that made the list, and the frame after it, within AFTER_S.
    figure("Sotra sensors screen, %d sensors: the press to its %d units listed (%d sensors filed) %s; %s"
           % (ROOMS, units, filed, "%.2f s" % (listed_at - press) if shown else "NOT within 120 s",
              turns(probe, press, listed_at + AFTER_S)))
    if not shown:
        return
    # The list is made again as the fleet's later answers come (the stock, a sensor more): the units are opened
    # once it has been still for 5 s, as a header pressed while it is made again is lost.
    settle_until, still_since = time.monotonic() + 60, time.monotonic()
    seen = len([1 for _, w in probe.marks(press) if w.startswith("sensors units")])
    while time.monotonic() < settle_until and time.monotonic() - still_since < 5:
        now_seen = len([1 for _, w in probe.marks(press) if w.startswith("sensors units")])
        if now_seen != seen:
            seen, still_since = now_seen, time.monotonic()
        time.sleep(0.2)
    units_marks = [(t, w) for t, w in probe.marks(press) if w.startswith("sensors units")]
    last_units = units_marks[-1]
    in_place = len([1 for _, w in units_marks if w.endswith(" in place")])
    figure("Sotra sensors screen: the units list read %d times in all after the press (the fleet's later answers; "
           "%d of them changing no section but in place), the last with %s %.1f s after it; %s"
           % (seen, in_place, last_units[1][len("sensors units "):], last_units[0] - press,
              turns(probe, press, last_units[0] + AFTER_S)))
    opened, closed = [], []
    for u in range(1, UNITS + 1):
        name = "Unité %d" % u
        try:
            header = run.reach("push button", name, timeout=30)
        except Exception:  # noqa: BLE001 - a unit not found is reported, not fatal
            opened.append((name, None, 0, ""))
            continue
        t = timed_click(run, lambda: run.click(header))
        built = probe.wait_mark(lambda w: w.startswith("sensors rows"), t, 60)
        end = built[0] if built else time.monotonic()
        time.sleep(1)
        opened.append((name, end - t if built else None, listed(built[1], "sensors rows") if built else 0,
                       turns(probe, t, end + AFTER_S)))
        closing = timed_click(run, lambda: run.click(run.reach("push button", name, timeout=30)))
        time.sleep(1)  # closed again: the next header stays in reach
        closed.append(max(probe.late(closing, closing + 1), default=0))
    for name, took, rows, late in opened:
        figure("Sotra sensors screen, %s opened: %s; %s"
               % (name, "%d rows built %.0f ms after the press" % (rows, 1000 * took) if took is not None
                  else "its rows NOT built", late))
    took = [o[1] for o in opened if o[1] is not None]
    if took:
        figure("Sotra sensors screen, %d units opened one by one: %d–%.0f ms from the press to the unit's rows "
               "built; %s (from the first press to the last rows, with the harness's scrolling to each header); "
               "closing a unit: its longest turn %.0f–%.0f ms"
               % (len(took), 1000 * min(took), 1000 * max(took), turns(probe, listed_at, time.monotonic()),
                  min(closed, default=0), max(closed, default=0)))


def logout(run, probe, pid, first, session, who, work, label):
    def out():
        run.click(run.find("push button", "Profile", timeout=120))
        run.click(run.find("push button", "Log out", timeout=60))
    loaded, loaded_parts = rss_mb(pid), rss_parts(pid)
    snapshot(pid, work, label + "-loaded")
    press = timed_click(run, out)
    samples = []
    while time.monotonic() < press + 30:
        samples.append(rss_mb(pid))
        time.sleep(0.5)
    if SNAPSHOTS:
        with open(os.path.join(work, label + "-rss.txt"), "w") as f:
            f.write("".join("%.1f %.1f\n" % (0.5 * i, v) for i, v in enumerate(samples)))
    after, after_parts = rss_mb(pid), rss_parts(pid)
    snapshot(pid, work, label + "-after")
    figure(who + " logout: the longest loop turn in the 30 s after the press %.0f ms (%s); target ≤ 100 ms"
           % (max(probe.late(press, press + 30), default=0), turns(probe, press, press + 30)))
    figure(who + " logout: RSS at the login screen before this session's login %.1f MB (%s), loaded %.1f MB (%s), "
           "30 s after the logout %.1f MB (%s; %+.1f MB; the least seen %.1f MB); target within 30 MB of the login "
           "screen's before the login"
           % (session.rss, session.parts, loaded, loaded_parts, after, after_parts, after - session.rss,
              min(samples, default=after)))
    if session is not first:
        figure(who + " logout, cumulative: RSS 30 s after %.1f MB against the first login screen's %.1f MB (%s): "
               "%+.1f MB" % (after, first.rss, first.parts, after - first.rss))


def traffic(run, since_s):
    with open(os.path.join(run.logs, "server.log"), errors="replace") as f:
        log = [l[len("demo_server: "):] if l.startswith("demo_server: ") else l for l in f.read().splitlines()]
    report = sum(1 for l in log if re.match(r"openapi GET /report/ng \d", l))
    streams = {}
    for l in log:
        m = re.match(r"(\w+) stream opened for ", l)
        if m:
            streams[m.group(1)] = streams.get(m.group(1), 0) + 1
    polls = sum(1 for l in log if re.match(r"\w+ POST /short-polling \d", l))
    figure("traffic over %.0f s (the doctor's and the administrator's sessions): the open API's GET /report/ng %d (target 0 for a core-served organization); event "
           "streams opened %s (each closed after 55 s without a line: the demonstration server sends no keep-alive "
           "comment); the core servers' fleet polls %d" % (since_s, report, streams or "none", polls))


def main():
    # A TERM (a held run ended from outside) leaves through the harness's clean-up.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    probe_dir = os.environ.get("BENCH_WORK", os.path.join(os.environ.get("TEVRA_BUILD_DIR", "build-release"),
                                                          "bench-admin-real"))
    os.makedirs(probe_dir, exist_ok=True)
    probe = Probe(os.path.join(probe_dir, "probe.txt"))
    if os.path.exists(probe.path):
        os.remove(probe.path)
    with Run("bench_admin_real", size=(1920, 1080), server_args=("--scale", SCALE),
             env={"TEVRA_BENCH_PROBE": probe.path}) as run:
        run.find("text", "E-mail", timeout=120)
        pid = probe.pid()
        # BENCH_LOGIN_WAIT_S: more time at the first login screen (to attach heaptrack, say).
        time.sleep(10 + float(os.environ.get("BENCH_LOGIN_WAIT_S", "0")))
        first = LoginScreen(pid)
        snapshot(pid, probe_dir, "first-login")
        started = time.monotonic()
        if "doctor" in PARTS:
            log_in(run, DOCTOR)
            events(run, probe)
            logout(run, probe, pid, first, first, "the doctor's (the alerts held)", probe_dir, "doctor")
        if PARTS & {"users", "sensors"}:
            # The doctor's logout ended 30 s ago, on the login screen: this session's own baseline.
            session = LoginScreen(pid) if "doctor" in PARTS else first
            if session is not first:
                snapshot(pid, probe_dir, "admin-login")
            log_in(run, ADMIN)
            if "users" in PARTS:
                users(run, probe)
            if "sensors" in PARTS:
                sensors(run, probe)
            logout(run, probe, pid, first, session, "the administrator's", probe_dir, "admin")
        traffic(run, time.monotonic() - started)
        # BENCH_HOLD_S: the program kept running that long at the end, for a look from outside (gdb, heaptrack).
        hold = float(os.environ.get("BENCH_HOLD_S", "0"))
        if hold > 0:
            print("holding pid %d for %.0f s" % (pid, hold), flush=True)
            time.sleep(hold)

if __name__ == "__main__":
    main()
