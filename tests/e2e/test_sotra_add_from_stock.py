"""The maker's support adds sensors to Résidence Horizon's installation stock ("_To Install") from the Sensors
screen's "Add sensors from stock": the pending delivery SO-2026-021 is offered first and chosen, which asks for its
two sensors. The repaired after-sales return SOT-H-0201 and an unknown serial are typed (a third row added and
taken away again): the report says one was added and the other refused, and the server's stock then holds
SOT-H-0201 in "_To Install"."""
import json
import sys
import urllib.request

from tevra_e2e import DEMO_PASSWORD, Run, check, log_in, main, open_from_drawer, size_argument

SUPPORT = "support@karvo.demo.example"
RETURNED = "SOT-H-0201"
UNKNOWN = "SOT-X-9999"
TO_INSTALL = "_To Install"


def stock_on_server(run):
    """Horizon's stock units as the server holds them for the maker's support: {unit label: [serials]}."""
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
    units = ask("/roomset/all-for-org?organizationLabel=horizon", token=token)["data"]
    return {u["label"]: [r.get("serial") for r in u.get("roomList", [])] for u in units if u["label"].startswith("_")}


def skip_prompts(run):
    for _ in range(5):
        skips = run.find_all("push button", "Skip")
        if not skips:
            return
        run.click(skips[0], step="auto-apply offer skipped")
        run.gone("push button", "Skip", timeout=10)


def type_serial(run, dialog, index, serial):
    fields = run._wait(lambda: [f for f in run.find_all("text", None, root=dialog) if f.showing][index:index + 1],
                       20, "serial field %d" % (index + 1))
    run.click(fields[0])
    run.type(serial)


def scenario():
    size = size_argument(sys.argv)
    with Run("sotra_add_from_stock", size=size) as run:
        check(RETURNED not in stock_on_server(run).get(TO_INSTALL, []), "%s already waits to be installed" % RETURNED)
        log_in(run, SUPPORT)
        tile = run.find("push button", "Résidence Horizon", timeout=60, showing=False)
        run.scroll_into_view(tile)
        run.click(tile, step="horizon chosen")
        open_from_drawer(run, "Sensors", max_x=60)
        add = run.find("push button", "Add sensors from stock", timeout=60)
        run._wait(lambda: add.sensitive, 30, "the add button once the stock is read")
        # The Bluetooth auto-apply offers a configuration to the sensors in range while this screen shows: such an
        # offer is skipped, as a person would, and the button pressed again.
        for attempt in range(4):
            run.click(add, step="add from stock pressed")
            if run._wait(lambda: run.find_all("dialog", "SotraAddFromStockDialog") or
                         run.find_all("push button", "Skip"), 20, "the dialog or an offer")[0].roleName == "dialog":
                break
            skip_prompts(run)
        dialog = run.find("dialog", "SotraAddFromStockDialog", timeout=5)

        # The pending delivery first: chosen, it asks for its two sensors.
        order = run.find("push button", "SO-2026-021", timeout=30)
        run.find("push button", "Add without an order", timeout=10)
        run.shot("orders offered")
        run.click(order, step="delivery chosen")
        run.find("label", "For the order · SO-2026-021", root=dialog, timeout=20)
        type_serial(run, dialog, 0, RETURNED)
        type_serial(run, dialog, 1, UNKNOWN)
        run.click(run.find("push button", "Another sensor", timeout=10), step="third row")
        removes = run._wait(lambda: run.find_all("push button", "Remove this serial number")[2:3], 10,
                            "the third row's removal")
        run.click(removes[0], step="third row removed")
        run._wait(lambda: len(run.find_all("push button", "Remove this serial number")) == 2, 10, "two rows again")
        confirm = run.find("push button", "Add (2)", timeout=10)
        run._wait(lambda: confirm.sensitive, 10, "the add button")
        run.shot("serials typed")
        run.click(confirm, step="add pressed")

        # The report: one added, one refused; the server's stock holds the sensor in "_To Install".
        run.find("label", RETURNED, timeout=30)
        run.find("label", UNKNOWN, timeout=10)
        run.shot("report")
        stock = run._wait(lambda: stock_on_server(run), 10, "the server's stock")
        check(RETURNED in stock.get(TO_INSTALL, []), "%s not in %s: %r" % (RETURNED, TO_INSTALL, stock))
        check(all(RETURNED not in serials for label, serials in stock.items() if label != TO_INSTALL),
              "%s still in another stock unit: %r" % (RETURNED, stock))
        run.click(run.find("push button", "Close", timeout=10), step="report closed")
        run.gone("push button", "Add (2)", timeout=20)


if __name__ == "__main__":
    main(scenario)
