"""A medical administrator signs in by typing and opens Statistics from the drawer: the detection tiles show the
server's totals for the default period (over the rooms of the one care unit they see), equal to the room rows'
sums and to the event-history chart's, and no other figure is shown before them; "Last 7 days" makes the server
answer one statistics request for the last seven days, ending today, and the tiles follow; a room name of the
room table opens that room's details."""
import datetime
import json
import os
import re
import sys

from tevra_e2e import Run, check, check_columns, log_in, main, open_from_drawer, size_argument

MEDADMIN = "medadmin@tilleuls.demo.example"
HERE = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(HERE, "..", "..", "ulvi_common", "assets", "lang", "en.json"), encoding="utf-8") as f:
    EN = json.load(f)
with open(os.path.join(HERE, "..", "..", "assets", "lang", "en.json"), encoding="utf-8") as f:
    EN_APP = json.load(f)
# The tiles' types and the server's figure for each.
TOTALS = {
    EN["common.alert.type.bedexit"]: "totalBEAlerts",
    EN["common.alert.type.fall"]: "estimatedFallsCount",
    EN["common.alert.type.longtermmissing"]: "totalLTMAlerts",
    EN["common.alert.type.nobedreturn"]: "totalNBRAlerts",
}
# The event-history series of each tile's type, in the core server's keys.
SERIES = {
    EN["common.alert.type.bedexit"]: "BE",
    EN["common.alert.type.fall"]: "fall",
    EN["common.alert.type.longtermmissing"]: "LTM",
    EN["common.alert.type.nobedreturn"]: "NBR",
}
TILE = re.compile(r"^(%s): (\d+)$" % "|".join(re.escape(t) for t in TOTALS))
RANGE = re.compile(rb"statistics tilleuls from (\S+) to (\S+)")


def tiles(run):
    found = {}
    for node in run.find_all("label", TILE):
        kind, value = TILE.match(node.name).groups()
        found[kind] = int(value)
    return found


def server_totals(run, units=("Aile Nord",)):
    """The last statistics answer's figures summed over the rooms of `units` (the medical administrator's care
    unit, the one the screen shows)."""
    figures = run.control("GET", "/statistics?organization=tilleuls") or {}
    rooms = [r for r in figures.get("roomAlerts", []) if r.get("roomsetLabel") in units]
    return {kind: sum(r.get(key, 0) or 0 for r in rooms) for kind, key in TOTALS.items()}


def chart_totals(run):
    """The last statistics answer's event history summed over its days, per tile type: the events of the
    period, as the chart draws them."""
    figures = run.control("GET", "/statistics?organization=tilleuls") or {}
    history = (figures.get("graphData") or {}).get("eventHistory") or {}
    return {kind: sum((history.get(key) or {}).values()) for kind, key in SERIES.items()}


def tiles_match_server(run):
    shown = tiles(run)
    return shown and all(shown[k] == v for k, v in server_totals(run).items() if k in shown)


def wait_for_period_figures(run, timeout, what, seen=None):
    """Waits for the tiles to show the server's figures of the period, noting every figure shown meanwhile (and
    those of `seen`, noted before); then checks that none other was shown (no figures of another period or of the
    alert list) and that the chart counts the same events."""
    seen = seen if seen is not None else []

    def settled():
        seen.append(tiles(run))
        return tiles_match_server(run)

    run._wait(settled, timeout, what)
    final = tiles(run)
    stale = [shown for shown in seen if any(final.get(k) != v for k, v in shown.items())]
    check(not stale, "the tiles showed other figures before the period's: %s, then %s" % (stale[:3], final))
    chart = chart_totals(run)
    check(all(final[k] == chart[k] for k in final), "the tiles %s and the event-history chart %s differ" % (final, chart))


def statistics_requests(run, since):
    with open(os.path.join(run.logs, "server.log"), "rb") as f:
        return RANGE.findall(f.read()[since:])


def room_table_in_columns(run):
    """The room table's header and rows share their columns: each row's cells (room, falls, fall rate, bed exits
    and the core server's two) lie under the header cells, and the room's column is not the narrowest."""
    falls = run.find("table column header", EN_APP["insights.statistics.table.column.fall_count"], timeout=20, showing=False)
    header = list(falls.parent.children)
    names = [c.name for c in header]
    check(names[:4] == [EN_APP["insights.statistics.table.column." + k] for k in
                        ("room", "fall_count", "fall_rate", "bed_exit_count")], "the header's cells: %s" % names)
    rows = [(r.name, list(r.children)) for r in run.find_all(None, re.compile(r"^Chambre \d+$"), showing=False)
            if r.roleName != "push button" and r.childCount == len(header)]
    check(len(rows) >= 2, "fewer than two rows of the room table found")
    spans = check_columns(run, header, rows, "room table")
    widths = [b - a for a, b in spans]
    check(widths[0] >= max(widths[1:]), "the room column is narrower than another: %s" % widths)
    # Each figure is the text the server's counts give, in its own column (not one column to the left).
    for name, cells in rows:
        check(re.fullmatch(r"\d+", cells[1].name or "") and re.fullmatch(r"\d+", cells[3].name or ""),
              "in %r the falls and bed exits are %r and %r" % (name, cells[1].name, cells[3].name))


def scenario():
    size = size_argument(sys.argv)
    name = "statistics" if size == (1280, 800) else "statistics_%dx%d" % size
    with Run(name, size=size) as run:
        log_in(run, MEDADMIN)
        mark = run.server_log_size()
        open_from_drawer(run, "Statistics")
        # From the page's first frame: what the tiles show before the period's answer is noted too.
        seen = []
        run._wait(lambda: seen.append(tiles(run)) or statistics_requests(run, mark), 60, "the statistics request")
        wait_for_period_figures(run, 60, "the tiles to show the server's totals", seen)
        check(len(tiles(run)) == 4, "not four detection tiles: %s" % tiles(run))
        run.shot("default period")

        mark = run.server_log_size()
        run.click(run.find("push button", EN["last_3_months"], timeout=20), step="date menu")
        run.click(run.find("push button", EN["insights.time.last_7_days"], timeout=20), step="last 7 days")
        run.wait_server_log("statistics tilleuls from", timeout=30, since=mark)
        wait_for_period_figures(run, 30, "the tiles to follow the last 7 days")
        requests = statistics_requests(run, mark)
        check(len(requests) == 1, "the server got %d statistics requests for the preset" % len(requests))
        start, end = (datetime.datetime.fromisoformat(v.decode().replace("Z", "+00:00")) for v in requests[0])
        check(datetime.timedelta(days=6) <= end - start <= datetime.timedelta(days=8),
              "the request is not the last 7 days: %s to %s" % (start, end))
        run.shot("last 7 days")

        # Both charts, scrolled to from the room table's title below them (the shot shows their bars and curves).
        run.find("label", "Event history", timeout=30, showing=False)
        run.find("label", "Hourly distribution (local time)", timeout=10, showing=False)
        below = run.find("label", "Statistics by room", timeout=30, showing=False)
        check(run.scroll_into_view(below, whole=True), "the charts cannot be scrolled into view")
        check(not run.find_all("label", EN_APP["tevra.no_event_data"]), "the event history shows no data")
        check(not run.find_all("label", EN_APP["tevra.no_hourly_distribution_data"]),
              "the hours distribution shows no data")
        run.shot("charts")

        # The medical administrator's care unit, chosen in the bar when none is, lists its rooms in the table.
        if not run.find_all("push button", re.compile(r"^Chambre \d+$"), showing=False):
            run.click(run.find("push button", re.compile(r"^Care units"), timeout=20), step="care units menu")
            run.click(run.find("push button", "Aile Nord", timeout=20), step="Aile Nord")
            run.key("Escape")
        room = run.find("push button", re.compile(r"^Chambre \d+$"), timeout=30, showing=False)
        check(run.scroll_into_view(room, whole=True), "the first room link cannot be scrolled into view")
        room_table_in_columns(run)
        run.shot("room table")
        label = room.name
        run.click(room, step="room link")
        details = run.find("dialog", "RoomDetails", timeout=30)
        run._wait(lambda: run.find_all(None, re.compile(r"^%s\b" % re.escape(label)), root=details), 20,
                  "the room details to name %s" % label)
        run.shot("room details")


main(scenario)
