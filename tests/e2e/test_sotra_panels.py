"""The Sotra sensors screen as the maker's support uses it on "tilleuls": the wake-up hotspot chip, the sensor edit
panel's move and swap panels from the screen's rows, and the matrix's deploy and retry. The hotspot chip pressed
on a machine without the hotspot's password says why in its tooltip. "Move" takes a room's sensor to another care
unit under a new name: the server's care units then hold it there with its sensor. "Swap" gives a room a stock
sensor picked in the panel: the server's stock ("_To Install") then holds the room's old sensor ("old - <room>")
and no longer the new one, and the screen's stock section lists it. "Deploy" of "Invités" on that room's line
reaches the server, the cell turns "Requested" with a Retry, and the retry reaches the server too."""
import json
import re
import sys
import time
import urllib.request

from tevra_e2e import DEMO_PASSWORD, Run, check, log_in, main, open_from_drawer, size_argument

SUPPORT = "support@karvo.demo.example"
MOVED = "Chambre 205"
MOVED_TO = "Aile Sud"
MOVED_NAME = "Chambre 205 Sud"
SWAPPED = "Chambre 206"
STOCK_SERIAL = "SOT-T-0101"  # on line, in tilleuls' "_To Install"
STOCK = "_To Install"
GUESTS = "Invités"


def units_on_server(run):
    """The care units of "tilleuls" with their stock units, as the server holds them for an administrator:
    {unit label: {room label: serial}}."""
    broker = run.urls["API_ulvicoreBrokerEu_url"].rstrip("/")

    def ask(path, body=None, token=None):
        headers = {"Content-Type": "application/json", "Accept": "application/json"}
        if token:
            headers["Authorization"] = "Bearer " + token
        req = urllib.request.Request(broker + path, data=json.dumps(body).encode() if body is not None else None,
                                     method="POST" if body is not None else "GET", headers=headers)
        with urllib.request.urlopen(req, timeout=10) as r:
            return json.loads(r.read())

    token = ask("/user/authenticate", {"username": SUPPORT, "password": DEMO_PASSWORD,
                                       "organizationLabel": "*"})["data"]["jwt"]
    units = {}
    for unit in ask("/roomset/all-for-org?organizationLabel=tilleuls", token=token)["data"]:
        units[unit["label"]] = {r.get("label"): r.get("serial") for r in unit.get("roomList", [])}
    return units


def unit_of(units, room):
    return [u for u, rooms in units.items() if room in rooms]


def press_tile(run, panel, name, step):
    tile = run.find("push button", name, root=panel, timeout=20, showing=False)
    run.scroll_into_view(tile)
    run.click(tile, step=step)


def choose(run, combo, item, step):
    run.click(combo)
    run.click(run.find("menu item", item, timeout=20), step=step)


def inset(run, dialog, title):
    """The panel's title stands inside its frame, as in the other sensor panels, not on its edges."""
    (dx, dy), _ = run._settled_extents(dialog)
    (tx, ty), _ = run.extents(run.find("label", title, root=dialog, timeout=20))
    check(tx - dx >= 16 and ty - dy >= 16, "%r is on its panel's edge: %r in %r" % (title, (tx, ty), (dx, dy)))


def move(run, panel):
    before = units_on_server(run)
    check(unit_of(before, MOVED) == ["Aile Nord"], "%s starts in Aile Nord: %s" % (MOVED, unit_of(before, MOVED)))
    press_tile(run, panel, "Move", "move pressed")
    run.find("label", "Move the sensor", timeout=20)
    inset(run, run.find("dialog", "MoveSensorPanel", timeout=10), "Move the sensor")
    choose(run, run.find("combo box", "Care unit", timeout=20), MOVED_TO, "care unit chosen")
    name = run.find("text", "Room name", timeout=10)
    run.click(name)
    run._rawinput().keyCombo("<Control>a")
    run.type(MOVED_NAME, step="name typed")
    mark = run.server_log_size()
    run.click(run.reach("push button", "Move", root=run.find("dialog", "MoveSensorPanel", timeout=10)),
              step="move confirmed")
    run.transient("Sensor moved", timeout=30, showing=False)
    run.wait_server_log("POST /room 200", timeout=20, since=mark)
    run.gone("label", "Move the sensor", timeout=20)
    run.shot("moved")
    after = units_on_server(run)
    check(unit_of(after, MOVED_NAME) == [MOVED_TO], "the server holds %s in %s: %s" % (MOVED_NAME, MOVED_TO,
                                                                                     unit_of(after, MOVED_NAME)))
    check(not unit_of(after, MOVED), "the server still holds a room named %s" % MOVED)
    check(after[MOVED_TO][MOVED_NAME] == before["Aile Nord"][MOVED], "the moved room changed its sensor")


def swap(run, panel):
    before = units_on_server(run)
    old_serial = before["Aile Nord"][SWAPPED]
    check(STOCK_SERIAL in before[STOCK].values(), "%s waits in stock: %s" % (STOCK_SERIAL, before[STOCK]))
    press_tile(run, panel, "Swap", "swap pressed")
    dialog = run.find("dialog", "SwapSensorPanel", timeout=20)
    run.find("label", "Swap the sensor", root=dialog, timeout=20)
    inset(run, dialog, "Swap the sensor")
    choose(run, run.find("combo box", "Replacement sensor", root=dialog, timeout=20),
           re.compile(r"^%s · %s$" % (STOCK_SERIAL, STOCK)), "replacement chosen")
    run.shot("swap asked")
    mark = run.server_log_size()
    run.click(run.reach("push button", "Swap", root=dialog), step="swap confirmed")
    run.transient("Sensor swapped", timeout=30, showing=False)
    run.wait_server_log("200", timeout=20, since=mark)
    run.gone("label", "Swap the sensor", timeout=20)
    run.shot("swapped")
    after = run._wait(lambda: (lambda u: u if u["Aile Nord"].get(SWAPPED) == STOCK_SERIAL else None)(
        units_on_server(run)), 20, "the server to give %s the stock sensor" % SWAPPED)
    check(STOCK_SERIAL not in after[STOCK].values(), "the stock still holds %s: %s" % (STOCK_SERIAL, after[STOCK]))
    check(old_serial in after[STOCK].values(), "the stock does not hold the old sensor %s: %s" % (old_serial,
                                                                                                after[STOCK]))


def skip_prompts(run):
    """The Bluetooth auto-apply runs while the Sensors screen is shown: its prompts are answered "Skip"."""
    for _ in range(5):
        skips = run.find_all("push button", "Skip")
        if not skips:
            return
        run.click(skips[0], step="auto-apply prompt skipped")
        time.sleep(0.5)


def hotspot(run):
    chip = run.find("push button", "Wake-up hotspot", timeout=60)
    check((chip.description or "").startswith("Tap to broadcast"), "the chip's tooltip before: %r" % chip.description)
    skip_prompts(run)
    run.click(chip, step="hotspot pressed")
    run._wait(lambda: (run.find("push button", "Wake-up hotspot").description or "").endswith(
        "\nLast error: hotspot password not configured"), 20, "the chip's tooltip to give the error")
    tip = run.find("push button", "Wake-up hotspot").description
    check(tip.startswith("Tap to broadcast"), "the chip shows a hotspot up after a failed start: %r" % tip)
    run.shot("hotspot refused")


def guest_requests(run):
    return sum(c["requests"] for c in run.control("GET", "/customizations?organization=tilleuls")
               if c["name"] == GUESTS)


def on_row(run, row, name):
    """The cell control `name` on the line of the matrix row `row`."""
    (_, ry), (_, rh) = run.extents(row)
    found = [b for b in run.find_all("push button", name, showing=False)
             if abs(run.extents(b)[0][1] + run.extents(b)[1][1] / 2 - ry - rh / 2) < 12]
    return found[0] if found else None


def matrix(run):
    """The matrix's Deploy of "Invités" on the swapped room's line: the server holds the request, the cell turns
    "Requested" with a Retry, which the server is asked for as well."""
    before = guest_requests(run)
    row = run.reach("push button", SWAPPED, timeout=30)
    deploy = run._wait(lambda: on_row(run, row, "Deploy " + GUESTS), 20, "the Deploy cell on %s's line" % SWAPPED)
    run.scroll_into_view(deploy, whole=True)
    skip_prompts(run)
    run.click(deploy, step="deploy pressed")
    run.transient("Deployment requested", timeout=30, showing=False)
    run._wait(lambda: guest_requests(run) > before, 30, "the server to hold the deployment request")
    row = run.reach("push button", SWAPPED, timeout=30)
    retry = run._wait(lambda: on_row(run, row, "Retry"), 30, "the Retry beside the requested cell")
    run._wait(lambda: [n for n in run.find_all("label", "Requested", showing=False)
                       if abs(n.position[1] - retry.position[1]) < 20], 10, "the requested pill beside Retry")
    run.shot("deployment requested")
    mark = run.server_log_size()
    skip_prompts(run)
    run.click(retry, step="retry pressed")
    run.transient("Retry requested", timeout=30, showing=False)
    run.wait_server_log("/retry 200", timeout=30, since=mark)
    run.shot("retry requested")


def open_row(run, unit, room):
    """The Sensors screen's row of `room` in the section `unit` pressed: the sensor edit panel."""
    skip_prompts(run)
    if not run.find_all("push button", room, showing=False):
        run.click(run.find("push button", unit, timeout=30), step="%s opened" % unit)
    skip_prompts(run)
    row = run.reach("push button", room, timeout=60)
    run.click(row, step="%s pressed" % room)
    return run.find("dialog", "SensorEdit", timeout=30)


def close_panel(run, panel):
    skip_prompts(run)
    run.click(run.find("push button", "Close", root=panel, timeout=10), step="panel closed")
    run.gone("dialog", "SensorEdit", timeout=20)


def scenario():
    size = size_argument(sys.argv)
    name = "sotra_panels" if size == (1280, 800) else "sotra_panels_%dx%d" % size
    with Run(name, size=size) as run:
        log_in(run, SUPPORT)
        tile = run.find("push button", "Résidence Les Tilleuls", timeout=60, showing=False)
        run.scroll_into_view(tile)
        run.click(tile, step="organization chosen")
        open_from_drawer(run, "Sensors", max_x=60)
        hotspot(run)

        panel = open_row(run, "Aile Nord", MOVED)
        move(run, panel)
        close_panel(run, panel)

        panel = open_row(run, "Aile Nord", SWAPPED)
        swap(run, panel)
        close_panel(run, panel)
        # The screen's stock section lists the room's old sensor.
        skip_prompts(run)
        run.click(run.find("push button", "Stock", timeout=20), step="stock section opened")
        run.reach("push button", "old - %s" % SWAPPED, timeout=30)
        run.shot("stock")
        matrix(run)


if __name__ == "__main__":
    main(scenario)
