"""Horizon's administrator signs in by typing and lands on the set-up checklist with the demonstration's counts
and the lead's assigned rows. The strategy picker's Ethernet card puts "Ethernet" on the server and the Wi-Fi row
goes; go-live puts "Live" on the server and the live dashboard shows, whose outdated configuration card asks the
server to deliver the configuration again to its three rooms. The maker's support, with horizon current, adds a
tech lead in the project's edit dialog and the server's project lists the lead. Tilleuls's administrator lands on
the live dashboard with its two open tickets."""
import os
import re
import subprocess
import sys

from tevra_e2e import Run, check, log_in, main, size_argument

ADMIN = "admin@horizon.demo.example"
SUPPORT = "support@karvo.demo.example"
TILLEULS = "admin@tilleuls.demo.example"
PENDING = "installateur@horizon.demo.example"


def project(run, organization="horizon"):
    return run.control("GET", "/onboarding-projects?organization=" + organization)


def row(run, name, timeout=30):
    return run.find("push button", name, timeout=timeout)


def reads(node):
    """A checklist row's value, then its assignee line ("24/30 | Assigned to …")."""
    return (node.description or "").split(" | ")


def wait_project(run, what, predicate, timeout=30):
    return run._wait(lambda: predicate(project(run)), timeout, what)


def in_dialog(run, role, name, dialog_name):
    dialog = run.find("dialog", dialog_name, timeout=20)
    return run.find(role, name, root=dialog, timeout=20)


def admin_part(size, name):
    with Run(name, size=size) as run:
        log_in(run, ADMIN)
        row(run, "Users", timeout=60)
        run._wait(lambda: reads(row(run, "Sensors configured"))[0] == "24/30", 30, "the configured count 24/30")
        lead = project(run)["TechLeadUserIds"][0]
        people = {u["oid"]: u for u in run.control("GET", "/users?organization=horizon")}
        lead_name = "%s %s" % (people[lead]["firstName"], people[lead]["lastName"])
        # Read from the row as it is now: the checklist is rebuilt as the project's figures come in.
        users = reads(row(run, "Users"))
        check(users == ["6", "Assigned to %s" % lead_name], "the users row: %r" % users)
        check(reads(row(run, "Sensors oriented")) == ["10/30", "Assigned to %s" % PENDING],
              "the oriented row: %r" % reads(row(run, "Sensors oriented")))
        check(reads(row(run, "Connectivity strategy"))[0] == "Wi-Fi", "the strategy row shows Wi-Fi")
        run.shot("checklist")

        # The strategy picker: the Ethernet card, and the Wi-Fi row goes.
        run.click(row(run, "Connectivity strategy"), step="strategy row")
        ethernet = in_dialog(run, "push button", "Ethernet", "ConnectivityStrategyPicker")
        run.shot("strategy picker")
        run.click(ethernet, step="ethernet chosen")
        wait_project(run, "Ethernet on the server", lambda p: p.get("ConnectivityStrategy") == "Ethernet")
        run.gone("push button", "Wi-Fi configurations", timeout=20)
        run._wait(lambda: reads(row(run, "Connectivity strategy"))[0] == "Ethernet", 20, "the strategy row's Ethernet")
        run.shot("ethernet")

        # Go live, confirmed: the server holds "Live" and the dashboard replaces the checklist.
        # Below the checklist: scrolled to.
        go_live = run.reach("push button", "Go live anyway", whole=True)
        run.click(go_live, step="go live pressed")
        question = run.find("label", "Some steps are not finished yet. Go live anyway?", timeout=20)
        dialog = question.parent
        while dialog is not None and dialog.roleName != "dialog":
            dialog = dialog.parent
        run.click(run.find("push button", "Go live", root=dialog), step="go live confirmed")
        wait_project(run, "Live on the server", lambda p: p.get("Phase") == "Live")
        run.find("label", "Needs attention", timeout=30)
        run.gone("push button", "Users", timeout=20)
        run.shot("dashboard")

        # The outdated configuration's card: delivered again to its three rooms.
        redeploy = run.find("push button", "Deliver again", timeout=30)
        run.scroll_into_view(redeploy, whole=True)
        mark = run.server_log_size()
        run.click(redeploy, step="redeploy pressed")
        run.wait_server_log("PUT /customization/request 200", timeout=20, since=mark)
        requests = [r for r in run.control("GET", "/customization-requests?organization=horizon")
                    if r["name"] == "Demo-horizon"]
        check(requests and len(requests[-1]["roomIds"]) == 3,
              "the server holds a request for the three outdated rooms: %r" % requests)
        run.find("label", re.compile(r"^Delivery requested for 3 sensors$"), timeout=20)
        run.shot("redeployed")


def support_part(size, name):
    with Run(name, size=size) as run:
        log_in(run, SUPPORT)
        tile = run.find("push button", "Résidence Horizon", timeout=60, showing=False)
        run.scroll_into_view(tile)
        run.click(tile, step="horizon chosen")
        pill = run._wait(lambda: ([b for b in run.find_all("push button", "Set-up") if b.position[1] < 60] or
                                  [None])[0], 40, "the top bar's set-up pill")
        run.click(pill, step="set-up pill")
        edit = run.find("push button", "Edit the project", timeout=40)
        run._wait(lambda: edit.sensitive, 30, "the edit button once the project is read")
        run.click(edit, step="edit pressed")
        dialog = run.find("dialog", "EditOnboardingProject", timeout=20)
        medadmin = [u for u in run.control("GET", "/users?organization=horizon") if u["role"] == 11][0]
        chip = run.find("toggle button", "%s %s" % (medadmin["firstName"], medadmin["lastName"]), root=dialog,
                        timeout=30)
        run.scroll_into_view(chip, whole=True)
        run.click(chip, step="lead chosen")
        # The dialog rebuilds its chips and matrix on the change: the new lead gets a matrix column.
        run.find("label", medadmin["username"], root=dialog, timeout=20)
        # The organization's Odoo ticketing: opened by its arrow, a partner found by name in the floating list
        # and added as a chip.
        odoo = run.find("toggle button", "Odoo Ticketing", root=dialog, timeout=20, showing=False)
        run.scroll_into_view(odoo, whole=True)
        (x, y), (_, h) = run.extents(odoo)
        run._rawinput().click(x + 9, y + h // 2)
        run.shot("odoo ticketing opened")
        # Listed while the expander is shut, but placed only once it is open.
        search = run.find("text", "Search an Odoo partner by name…", root=dialog, timeout=20, showing=False)
        run.scroll_into_view(search, whole=True)
        run.click(search, step="partner search")
        run.type("Maison", step="partner typed")
        run.click(run.find("push button", "Add Maison Iris (10667)", timeout=20), step="partner added")
        run.find("push button", "Remove Maison Iris (10667)", root=dialog, timeout=20, showing=False)
        save = run.find("push button", "Save", root=dialog)
        run.scroll_into_view(save, whole=True)
        run.click(save, step="saved")
        wait_project(run, "the new lead on the server", lambda p: medadmin["oid"] in p.get("TechLeadUserIds", []))
        run.gone("dialog", "EditOnboardingProject", timeout=20)
        run.shot("lead added")


def tilleuls_part(size, name):
    with Run(name, size=size) as run:
        log_in(run, TILLEULS)
        run.find("label", "Needs attention", timeout=60)
        chip = run._wait(lambda: ([c for c in run.find_all(None, re.compile(r"^open tickets \d+$"))] or [None])[0],
                         40, "the tickets pulse chip with its count")
        check(chip.name == "open tickets 2", "two open tickets: %r" % chip.name)
        run.shot("tilleuls dashboard")


PARTS = ("admin", "support", "tilleuls")


def scenario():
    size = size_argument(sys.argv)
    name = "sotra_setup" if size == (1280, 800) else "sotra_setup_%dx%d" % size
    parts = [a for a in sys.argv[1:] if a in PARTS]
    if not parts:
        # Each part in a process of its own: a process keeps the accessibility bus of its first run.
        others = [a for a in sys.argv[1:] if a not in PARTS]
        for part in PARTS:
            done = subprocess.run([sys.executable, os.path.abspath(__file__), *others, part])
            check(done.returncode == 0, "e2e: the %s part failed" % part)
        return
    if "admin" in parts:
        admin_part(size, name)
    if "support" in parts:
        support_part(size, name + "/support")
    if "tilleuls" in parts:
        tilleuls_part(size, name + "/tilleuls")


main(scenario)
