"""A medical administrator reads the statistics screen's response times and narrows its figures. The call
response tile's information icon opens a card with the average, median and standard deviation; a press beside it
closes it. "Fall" taken out of the alert types, the server is asked for the others alone: its figures count as
many bed exits as before, and the tiles show its figures. A care unit chosen counts on its button; "Clear filters" brings back the
default filters and asks the server for every type again."""
import re

from tevra_e2e import Run, check, log_in, main, open_from_drawer

MEDADMIN = "medadmin@tilleuls.demo.example"
TILE = re.compile(r"^(Fall|Bed exit|Long absence from bed|No return to bed): (\d+)$")
KEYS = {"Fall": "estimatedFallsCount", "Bed exit": "totalBEAlerts", "Long absence from bed": "totalLTMAlerts",
        "No return to bed": "totalNBRAlerts"}


def tiles(run):
    return {m.group(1): int(m.group(2)) for m in (TILE.match(n.name) for n in run.find_all("label", TILE))}


def server_totals(run):
    figures = run.control("GET", "/statistics?organization=tilleuls") or {}
    rooms = [r for r in figures.get("roomAlerts", []) if r.get("roomsetLabel") == "Aile Nord"]
    return {kind: sum(r.get(key, 0) or 0 for r in rooms) for kind, key in KEYS.items()}


def tiles_follow_server(run, what):
    def same():
        shown, held = tiles(run), server_totals(run)
        return shown and all(held[k] == v for k, v in shown.items())

    run._wait(same, 30, what)
    return server_totals(run)


def scenario():
    with Run("statistics_filters", size=(1280, 800)) as run:
        log_in(run, MEDADMIN)
        mark = run.server_log_size()
        open_from_drawer(run, "Statistics")
        run.wait_server_log("statistics tilleuls from", timeout=60, since=mark)
        before = tiles_follow_server(run, "the tiles to show the server's figures")

        icon = run.reach("push button", "Median call response")
        run.click(icon)
        run.find("label", "Average", timeout=10)
        run.find("label", "Standard deviation", timeout=10)
        run.shot("call response card")
        run.click(run.find("label", TILE, timeout=10))
        run.gone("label", "Standard deviation", timeout=10)

        types = run.find("push button", re.compile(r"^Alert types"), timeout=10)
        run.click(types)
        mark = run.server_log_size()
        run.click(run.find("push button", "Fall", timeout=10), step="falls left out")
        run.key("Escape")
        run.wait_server_log("statistics tilleuls from", timeout=30, since=mark)
        run.find("push button", "Alert types (3)", timeout=10)
        others = tiles_follow_server(run, "the tiles to show the figures without the falls")
        check(others["Bed exit"] == before["Bed exit"], "the bed exits changed with the falls left out")

        run.click(run.find("push button", re.compile(r"^Care units"), timeout=10))
        mark = run.server_log_size()
        run.click(run.find("push button", "Aile Nord", timeout=10), step="care unit chosen")
        run.key("Escape")
        run.find("push button", re.compile(r"^Care units \(\d+\)$|^Care units$"), timeout=10)

        mark = run.server_log_size()
        run.click(run.find("push button", "Clear filters", timeout=10), step="filters cleared")
        run.wait_server_log("statistics tilleuls from", timeout=30, since=mark)
        # The defaults again: every type and the one care unit of the medical administrator.
        run.find("push button", "Alert types (4)", timeout=10)
        run.find("push button", "Care units (1)", timeout=10)
        after = tiles_follow_server(run, "the tiles to show every type again")
        check(after["Bed exit"] == before["Bed exit"], "the bed exits are %d after the reset, %d before" %
              (after["Bed exit"], before["Bed exit"]))


main(scenario)
