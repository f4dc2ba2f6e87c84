"""An installer opens the network configurations from the drawer: "Demo-horizon" with its delivery pills and
"Invités" not deployed. Editing "Demo-horizon" (sensors run it) with a new password and confirming the new
version leaves the old version on the server under a dated name with its old keyfile, and the new one deployed
to the organization. The deployment list's cells stand under their headers. Deploying "Invités" to one room puts the
request on the server and its row shows it; as its status changes (requested, then done) no tile and no row
moves. A new network deployed to "One care unit" shows the care-unit picker
once that choice is made; created, the server holds its one request for the chosen care unit."""
import re
import sys

from tevra_e2e import Run, check, check_columns, log_in, main, open_from_drawer, size_argument

ADMIN = "admin@horizon.demo.example"
NEW_KEY = "nouvelle-cle-2026"
SUPERSEDED = re.compile(r"^Demo-horizon \(replaced \d\d/\d\d/\d\d \d\d:\d\d\)$")




def tile(run, name, timeout=30):
    return run.find("list item", name, timeout=timeout)


def held(run):
    return run.control("GET", "/customizations?organization=horizon")


def scenario():
    size = size_argument(sys.argv)
    name = "network_configurations" if size == (1280, 800) else "network_configurations_%dx%d" % size
    with Run(name, size=size) as run:
        log_in(run, ADMIN)
        open_from_drawer(run, "Networks", max_x=60)
        demo = tile(run, "Demo-horizon", timeout=40)
        guests = tile(run, "Invités")
        # The seed: most rooms done of the whole organization, two pending, one failed.
        run._wait(lambda: run.find_all("label", re.compile(r"^\d+/\d+$"), root=demo), 20, "the done pill n/total")
        check(run.find_all("label", "2", root=demo) and run.find_all("label", "1", root=demo),
              "the pending and failed pills of Demo-horizon")
        check(run.find_all("label", "Not deployed", root=guests), "Invités shows the not-deployed chip")
        run.shot("configurations")

        # A new version of the configuration that sensors run.
        run.click(run.find("push button", "Edit", root=demo), step="edit opened")
        form = run.find("password text", "Password", timeout=20)
        run.find("label", re.compile(r"^Sensors use this network"), timeout=10)
        run.click(form)
        run.key("End")
        for _ in range(40):
            run.key("BackSpace")
        run.type(NEW_KEY)
        save = run.find("push button", "Save new version")
        run.click(save, step="new password typed")
        # The question stands above the panel (both are dialogs): its own button.
        question = run.find("label", "Create a new version?", timeout=10)
        dialog = question.parent
        while dialog is not None and not (dialog.roleName == "dialog" and
                                          run.find_all("push button", "Save new version", root=dialog)):
            dialog = dialog.parent
        run.click(run.find("push button", "Save new version", root=dialog), step="new version confirmed")

        def saved():
            configs = held(run)
            old = [c for c in configs if SUPERSEDED.match(c["name"])]
            new = [c for c in configs if c["name"] == "Demo-horizon"]
            return (old, new) if old and new else None
        old, new = run._wait(saved, 30, "the superseded copy and the new version on the server")
        check("psk=demo-wifi-horizon" in old[0]["data"] and "id=Demo-horizon\n" in old[0]["data"],
              "the superseded copy keeps its old keyfile")
        check("psk=" + NEW_KEY in new[0]["data"], "the new version holds the new password")
        check(new[0]["requests"] == 1 and new[0]["implementations"] > 0, "the new version is deployed: %r" % new[0])
        run.gone("password text", "Password", timeout=20)
        tile(run, old[0]["name"], timeout=20)
        run.shot("new version listed")

        # One room by hand: the tile's deployment list offers Deploy on every room.
        guests = tile(run, "Invités")
        run.click(run.find("push button", "Invités", root=guests), step="Invités expanded")
        deploy = run.find("push button", "Deploy", root=guests, timeout=20)
        header = list(run.find("table column header", "Serial", root=guests, timeout=10).parent.children)
        check([c.name for c in header[:4]] == ["Room", "Serial", "IP", "MAC"],
              "the deployments' header: %s" % [c.name for c in header])
        rows = [(r.name, list(r.children)) for r in run.find_all("list item", re.compile(r"Chambre"), root=guests)
                if r.childCount >= len(header)]
        check_columns(run, header, rows, "deployments")
        row = deploy.parent
        while row is not None and row.roleName != "list item":
            row = row.parent
        room = row.name

        def places():
            """Where the configurations and the deployment rows stand."""
            tiles = {t.name: run.extents(t) for t in run.find_all("list item", re.compile("^(Demo-horizon|Invités)$"))}
            rows = {r.name: run.extents(r) for r in run.find_all("list item", re.compile(r"Chambre"), root=guests)}
            return tiles, rows
        before = places()
        mark = run.server_log_size()
        run.click(deploy, step="deploy pressed")
        run.wait_server_log("PUT /customization/request 200", timeout=20, since=mark)
        guests_cfg = [c for c in held(run) if c["name"] == "Invités"][0]
        check(guests_cfg["requests"] == 1 and guests_cfg["implementations"] == 1,
              "one request for one room on the server: %r" % guests_cfg)

        def implemented():
            rows = [r for r in run.find_all("list item", room, root=guests)]
            return rows and any(run.find_all("label", re.compile(r"^(Requested|Done|To do)$"), root=r) for r in rows)
        run._wait(implemented, 30, "the row of %s to show its implementation" % room)
        check(places() == before, "a room's status moved the configurations or their rows: %r, then %r" %
              (before, places()))
        # The delivery done, the row's status changes again (and the tiles' counts): nothing moves.
        run._wait(lambda: any(run.find_all("label", "Done", root=r) for r in run.find_all("list item", room,
                                                                                         root=guests)),
                  60, "the delivery to %s done" % room)
        check(places() == before, "the delivery done moved the configurations or their rows: %r, then %r" %
              (before, places()))
        run.shot("deployed to one room")

        # A new network for one care unit: its picker comes with the choice.
        unit = run.control("GET", "/roomsets?organization=horizon")[0]
        run.click(run.find("push button", "New network", timeout=20), step="new network")
        run.find("label", "New network configuration", timeout=20)
        for field, text in (("Name", "Etage 2"), ("SSID", "Etage-2")):
            node = run.find("text", field, timeout=10)
            run.click(node)
            run.type(text)
            run._wait(lambda: node.text == text, 10, "the %s to read %r" % (field, text))
        password = run.find("password text", "Password", timeout=10)
        run.click(password)
        run.type("cle-etage-2026")
        check(not run.find_all("combo box", "Care unit"), "the care-unit picker shows before its choice")
        run.click(run.reach("radio button", "One care unit", timeout=10), step="one care unit chosen")
        picker = run.reach("combo box", "Care unit", timeout=10)
        run.click(picker)
        run.click(run.find("menu item", unit["label"], timeout=20), step="care unit picked")
        run.click(run.reach("push button", "Create", timeout=10))
        run.transient('Network "Etage 2" created', timeout=30)

        def created():
            found = [c for c in held(run) if c["name"] == "Etage 2"]
            return found[0] if found and found[0]["requests"] == 1 else None
        config = run._wait(created, 30, "the new network and its request on the server")
        check(config["requestRoomsetIds"] == [unit["oid"]],
              "the request is for %r, not the care unit %s" % (config["requestRoomsetIds"], unit["oid"]))
        run.shot("deployed to one care unit")


main(scenario)
