"""The administration screens on "beaulieu", the organization the open API serves, one variant a screen group:
- users: the people without the kiosk account or the notification users; "nouvelle@beaulieu.demo.example" invited
  as Administrator on two of the three care units (the server holds role 4 and those units, the pending
  invitations list it); "medecin" made Administrator in its edit dialog (the server holds role 4, the row says so);
- channels: the two notification users listed as a call and an SMS with the numbers the server holds; a call
  channel added on "Premier" (the server holds a notification user with the number in E.164 that "Premier" alone
  authorises, the list shows it); "SMS de jour" opened (its number read back), renamed and given "Rez-de-jardin"
  (the server holds both);
- care_units: "Deuxième" renamed and its bed-exit detection switched in its side panel (the server holds both);
  the rooms' table has no long-term-missing or no-bed-return column on the open API;
- events: the medical administrator's events for "This week" (the compact-mode notice; the workbook, read back
  with a spreadsheet reader, holds as many events as the screen counts, and every row the screen shows);
- statistics: "Last 7 days" (the fall and bed-exit tiles with the server's figures over its room rows, no
  long-term-missing or no-bed-return tile, the room table's four columns under their headers);
- kiosk: a beaulieu kiosk's grid holds the three care units' rooms, and a fall raised on the server turns its
  card."""
import json
import os
import re
import sys
import urllib.parse
import urllib.request

import openpyxl
from tevra_e2e import (DEMO_PASSWORD, Run, check, check_columns, kiosk_grid, log_in, main, open_from_drawer,
                       room_card, wait_alerting)

ORG = "beaulieu"
DOMAIN = "@beaulieu.demo.example"
ADMIN = "admin" + DOMAIN
MEDADMIN = "medadmin" + DOMAIN
PEOPLE = tuple(n + DOMAIN for n in ("admin", "infirmier", "infirmiere", "medadmin", "medecin"))
UNITS = ("Rez-de-jardin", "Premier", "Deuxième")
HERE = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(HERE, "..", "..", "ulvi_common", "assets", "lang", "en.json"), encoding="utf-8") as f:
    EN = json.load(f)
with open(os.path.join(HERE, "..", "..", "assets", "lang", "en.json"), encoding="utf-8") as f:
    EN_APP = json.load(f)


def control(run, what):
    return run.control("GET", "/%s?%s" % (what, urllib.parse.urlencode({"organization": ORG})))


def units_held(run):
    return {u["label"]: u for u in control(run, "roomsets")}


def openapi_users(run):
    """Every user the open API holds for beaulieu, notification users included, as its administrator reads them
    (the control endpoint lists people only)."""
    base = run.urls["API_openapi_url"]

    def ask(method, path, body=None, token=None):
        headers = {"Content-Type": "application/json"}
        if token:
            headers["Authorization"] = "Bearer " + token
        req = urllib.request.Request(base + path, method=method, headers=headers,
                                     data=json.dumps(body).encode() if body is not None else None)
        with urllib.request.urlopen(req, timeout=10) as r:
            return json.loads(r.read())
    token = ask("POST", "/user/authenticate",
                {"username": ADMIN, "password": DEMO_PASSWORD, "organizationLabel": ""})["data"]["jwt"]
    return ask("GET", "/user?organizationLabel=" + ORG, token=token)["data"]


# ---- users ----

def people_shown(run):
    return sorted(n.name for n in run.find_all("list item", None) if n.name and n.name.endswith(DOMAIN))


def users(run):
    invited = "nouvelle" + DOMAIN
    doctor = "medecin" + DOMAIN
    log_in(run, ADMIN)
    open_from_drawer(run, "Users")
    run._wait(lambda: people_shown(run) == sorted(PEOPLE), 40, "the beaulieu people: %s" % (PEOPLE,))
    run.shot("users")

    # The dialog reads the organization's care units once, when it opens: opened before the open API's first poll
    # has brought them, it would offer none.
    run.wait_output("accessible roomsets selected", timeout=60)
    run.click(run.find("push button", "Invite"), step="invite dialog")
    dialog = run.find("dialog", None)
    run.click(run.find("text", "email", root=dialog))
    run.type(invited)
    run.click(run.find("radio button", "Administrator", root=dialog))
    # Every care unit starts chosen; the third one is taken off (its chip reached with the keyboard).
    run.tab_to("push button", "Remove Deuxième")
    run.key("space", step="invitation filled")
    run._wait(lambda: not run.find_all("push button", "Remove Deuxième", showing=False), 10, "the chip to go")
    invite = run.find("push button", "Invite", root=dialog)
    run._wait(lambda: invite.sensitive, 10, "Invite to be enabled")
    run.click(invite)
    run.transient("Invitation sent")

    def held_invitation():
        found = [i for i in control(run, "invitations") if i["email"] == invited and not i["used"]]
        return found[-1] if found else None
    made = run._wait(held_invitation, 20, "the server to hold the invitation")
    check(made["role"] == 4, "the invitation's role: %r" % made["role"])
    units = units_held(run)
    wanted = [units[u]["oid"] for u in ("Rez-de-jardin", "Premier")]
    check(sorted(made["roomsets"]) == sorted(wanted), "the invitation's units: %r, not %r" % (made["roomsets"], wanted))
    run.reach("label", invited, timeout=20)  # in the pending invitations, below the users
    run.shot("invited")

    row = run.reach("list item", doctor, whole=True)
    run.click(run.find("push button", "Edit", root=row), step="edit pressed")
    run.find("text", "First name", timeout=20)
    run.click(run.reach("radio button", "Administrator"), step="Administrator chosen")
    save = run.find("push button", "Save changes")
    run._wait(lambda: save.sensitive, 10, "the save button to be enabled")
    run.click(save)
    run.transient("User data saved")
    run.shot("role saved")

    def held_role():
        return next(u["role"] for u in control(run, "users") if u["username"] == doctor)
    run._wait(lambda: held_role() == 4, 20, "the server to hold medecin as an administrator")
    run.gone("push button", "Save changes", timeout=20)
    row = run.reach("list item", doctor, whole=True)
    run._wait(lambda: run.find_all("label", "Administrator", root=row), 20, "medecin's row to read Administrator")
    run.shot("role listed")


# ---- notification channels ----

def channels(run):
    renamed = "SMS de journée"
    log_in(run, ADMIN)
    open_from_drawer(run, "Notifications")
    night = run.find("list item", re.compile(r"^Garde de nuit"), timeout=40)
    day = run.find("list item", re.compile(r"^SMS de jour"), timeout=20)
    check(run.find_all("label", "Call", root=night) and run.find_all("label", "SMS", root=day),
          "the notification users are not listed as a call and an SMS")
    held = {u["firstName"]: u for u in openapi_users(run) if u.get("isNotificationUser")}
    for first, row in (("Garde de nuit", night), ("SMS de jour", day)):
        phone = held[first]["phone"]
        check(run.find_all("label", phone, root=row), "%s's row lacks %s" % (first, phone))
    run.shot("channels")

    label = "Veille Premier"
    number = "470123456"
    run.wait_output("accessible roomsets selected", timeout=60)
    run.click(run.find("push button", "Add notification"), step="add pressed")
    run.click(run.find("text", "Label", timeout=20))
    run.type(label)
    run.click(run.reach("text", "Phone number"))
    run.type(number)
    run.reach("label", "Care units and rooms", whole=True)
    run.click(run.reach("check box", "Premier"), step="Premier chosen")
    save = run.find("push button", "Save changes")
    run._wait(lambda: save.sensitive, 20, "the save button to be enabled")
    run.click(save, step="save pressed")

    def created():
        found = [u for u in openapi_users(run) if u.get("firstName") == label and u.get("isNotificationUser")]
        return found[0] if found else None
    user = run._wait(created, 20, "the server to hold the new notification user")
    check(user.get("phone") == "+32" + number and user.get("isCall") is True, "the new channel: %r" % user)
    run._wait(lambda: user["oid"] in units_held(run)["Premier"]["authorizedUsers"], 20,
              "Premier to authorise the new channel")
    others = [u for u in UNITS if u != "Premier" and user["oid"] in units_held(run)[u]["authorizedUsers"]]
    check(not others, "units other than Premier authorise the new channel: %r" % others)
    run.gone("push button", "Save changes", timeout=20)
    run.find("list item", re.compile("^" + re.escape(label)), timeout=30)
    run.shot("channel listed")

    # The channel's dialog reads the notification user back: its number without the country code and its type.
    row = run.find("list item", re.compile(r"^SMS de jour"))
    run.click(run.find("push button", "Edit", root=row), step="edit SMS de jour")
    run.find("label", "SMS de jour (+32470000022)", timeout=20)
    phone = run.find("text", "Phone number", timeout=20)
    check(phone.text == "470000022", "the number shown: %r" % phone.text)
    check(run.find_all("label", "Dialled as +32 470 00 00 22"), "the number is not shown as dialled")
    run.shot("channel read")
    # Renamed, and given a care unit (it covers none: the dialog saves no channel without one).
    day_oid = next(u["oid"] for u in openapi_users(run) if u.get("firstName") == "SMS de jour")
    field = run.find("text", "Label", timeout=20)
    run.click(field)
    run._rawinput().keyCombo("<Control>a")
    run.type(renamed)
    run.click(run.reach("check box", "Rez-de-jardin"), step="renamed, Rez-de-jardin chosen")
    save = run.find("push button", "Save changes")
    run._wait(lambda: save.sensitive, 20, "the save button to be enabled")
    run.click(save)
    run._wait(lambda: any(u.get("firstName") == renamed and u["oid"] == day_oid for u in openapi_users(run)), 20,
              "the server to hold the new name")
    run._wait(lambda: day_oid in units_held(run)["Rez-de-jardin"]["authorizedUsers"], 20,
              "Rez-de-jardin to authorise the renamed channel")
    run.gone("push button", "Save changes", timeout=20)
    run.find("list item", re.compile("^" + re.escape(renamed)), timeout=30)
    run.shot("channel renamed")


# ---- care units ----

def care_units(run):
    unit = "Deuxième"
    renamed = "Deuxième étage"
    log_in(run, ADMIN)
    open_from_drawer(run, "Care units")
    for u in UNITS:
        run.find("list item", u, timeout=40)
    before = units_held(run)[unit]
    run.shot("care units")
    row = run.find("list item", unit)
    run.click(run.find("push button", "Edit", root=row), step="edit panel")
    run.find("label", unit, timeout=20)
    # The rooms' table of an open API unit: no long-term-missing or no-bed-return column.
    run.find("table column header", EN["tevra.fall_detection"], timeout=20, showing=False)
    for absent in ("tevra.ltm_detection", "tevra.nbr_detection"):
        check(not run.find_all("label", EN[absent], showing=False) and
              not run.find_all("table column header", EN[absent], showing=False),
              "the rooms' table shows %r" % EN[absent])

    run.click(run.find("push button", "Name", timeout=20))
    run.find("text", "Name", timeout=10)
    run._rawinput().keyCombo("<Control>a")
    run.type(renamed)
    run.key("Return", step="name typed")
    run._wait(lambda: renamed in units_held(run), 20, "the server to hold the name %s" % renamed)
    run.find("label", renamed, timeout=20)

    bed_exit = run.reach("toggle button", EN["admin.alert.enable_bed_exit"])
    # The name's save sent the unit's whole record, its bed-exit switch as the panel shows it.
    was = units_held(run)[renamed]["featureBedexitEnabled"]
    check(was in (True, False), "the name's save left the bed-exit switch unset: %r" % was)
    run.click(bed_exit, step="bed exit switched")
    run._wait(lambda: units_held(run)[renamed]["featureBedexitEnabled"] is (not was), 20,
              "the server to hold the unit's bed exit switched from %r" % was)
    after = units_held(run)[renamed]
    check(after["roomOids"] == before["roomOids"] and after["authorizedUsers"] == before["authorizedUsers"],
          "the unit's rooms and rights stay: %r" % after)
    run.shot("unit edited")
    run.key("Escape", step="panel closed")
    run.find("list item", renamed, timeout=20)
    run.shot("unit listed")


# ---- events and statistics ----

def events(run):
    log_in(run, MEDADMIN)
    open_from_drawer(run, "Events")
    run.find("label", re.compile(r"^Compact mode"), timeout=90)
    # The filter bar is laid out again once the care units and the alerts are in: the menu is opened after.
    run.find("push button", "3 care units", timeout=60)
    run._wait(lambda: run.find_all("label", re.compile(r"^(Today|Yesterday|Last 7 days|Last 30 days|Older)$")), 90,
              "the period sections")
    run.click(run.find("push button", "Last 3 months", timeout=20), step="date menu")
    run.click(run.find("push button", "This week", timeout=20), step="this week")
    run._wait(lambda: not run.find_all("label", re.compile(r"^(Last 30 days|Older)$")), 30,
              "the sections older than a week to go")
    count = run.find("label", re.compile(r"^\d+ events$"), timeout=30)
    shown = int(count.name.split()[0])
    run.shot("this week")

    downloads = os.path.join(run.home, "Downloads")
    os.makedirs(downloads, exist_ok=True)
    run.click(run.find("push button", "Download", timeout=20), step="download")
    run.find("push button", "Save", timeout=30)
    run.key("Escape", step="save dialog dismissed")
    books = run._wait(lambda: [f for f in os.listdir(downloads) if f.endswith(".xlsx") and not f.startswith(".")],
                      60, "the workbook in Downloads")
    book = openpyxl.load_workbook(os.path.join(downloads, books[0]), read_only=True)
    sheet = book["ULVI Alerts"]
    rows = [r for r in sheet.iter_rows(values_only=True) if any(v is not None for v in r)]
    check(list(rows[0]) == ["date_ISO", "date", "time", "organization", "roomset", "room", "type", "reference",
                            "test_alert"], "the workbook's header: %r" % (rows[0],))
    check(len(rows) - 1 == shown, "the workbook holds %d events, the screen %d" % (len(rows) - 1, shown))
    check({r[3] for r in rows[1:]} == {ORG}, "the workbook's organizations: %r" % {r[3] for r in rows[1:]})
    # Every row the screen shows, as the workbook writes it: type, local date and time, care unit and room.
    kinds = {"Fall": "Fall", "Bed exit": "Bed Exit"}
    written = {(r[6], "%s %s" % (".".join(reversed(r[1].split("."))).replace(".", "-"), r[2]), r[4], r[5])
               for r in rows[1:]}
    def text(cell):  # a cell's own name, else its label's (the type's cell holds an icon beside it)
        return cell.name or " ".join(n.name for n in run.find_all("label", None, root=cell) if n.name)
    listed = [[text(c) for c in list(r.children)[:4]] for r in run.find_all(None, re.compile(r"\d\d:\d\d"))
              if r.roleName != "push button" and r.childCount >= 4]
    check(len(listed) >= 3, "fewer than three event rows on the screen: %r" % listed)
    for kind, when, unit, room in listed:
        row = (kinds.get(kind, kind), when, unit, room)
        check(row in written, "the workbook lacks the row %r" % (row,))

def statistics(run):
    log_in(run, MEDADMIN)
    mark = run.server_log_size()
    open_from_drawer(run, "Statistics")
    run.wait_server_log("statistics beaulieu from", timeout=60, since=mark)
    mark = run.server_log_size()
    run.click(run.find("push button", EN["last_3_months"], timeout=20), step="date menu")
    run.click(run.find("push button", EN["insights.time.last_7_days"], timeout=20), step="last 7 days")
    run.wait_server_log("statistics beaulieu from", timeout=30, since=mark)
    figures = {}

    def tiles_match():
        figures.update(control(run, "statistics") or {})
        rooms = figures.get("roomAlerts", [])
        want = {"Fall": sum(r.get("estimatedFallsCount", 0) for r in rooms),
                "Bed exit": sum(r.get("totalBEAlerts", 0) for r in rooms)}
        got = {}
        for node in run.find_all("label", re.compile(r"^(Fall|Bed exit): \d+$")):
            kind, value = node.name.split(": ")
            got[kind] = int(value)
        return got == want and want
    run._wait(tiles_match, 30, "the fall and bed-exit tiles to show the server's figures")
    check(not run.find_all("label", re.compile(r"^(%s|%s): " % (re.escape(EN["common.alert.type.longtermmissing"]),
                                                               re.escape(EN["common.alert.type.nobedreturn"])))),
          "the open API statistics show long-term-missing or no-bed-return tiles")
    run.shot("last 7 days")

    falls = run.find("table column header", EN_APP["insights.statistics.table.column.fall_count"], timeout=20,
                     showing=False)
    header = list(falls.parent.children)
    check([c.name for c in header] == [EN_APP["insights.statistics.table.column." + k] for k in
                                       ("room", "fall_count", "fall_rate", "bed_exit_count")],
          "the room table's header: %s" % [c.name for c in header])
    room = run.reach("push button", re.compile(r"^Chambre \d+$"), whole=True)
    table = [(r.name, list(r.children)) for r in run.find_all(None, re.compile(r"^Chambre \d+$"), showing=False)
             if r.roleName != "push button" and r.childCount == len(header)]
    check_columns(run, header, table, "room table")
    check(room.name, "a room link")
    run.shot("room table")


# ---- the kiosk ----

def kiosk(run):
    kiosk_grid(run)
    for unit in UNITS:
        run.find("label", unit, timeout=30, showing=False)
    rooms = sorted(r for u in units_held(run).values() for r in u["roomLabels"])
    check(len(rooms) == 30, "beaulieu holds %d rooms" % len(rooms))
    for room in rooms:
        room_card(run, room)
    run.shot("grid")
    run.take_in_charge_all_on_server(organization=ORG)
    calm = next(r for r in rooms if r.endswith("03"))
    run.raise_fall(calm, organization=ORG)
    card = room_card(run, calm)
    run.scroll_into_view(card)
    wait_alerting(run, calm)
    run.shot("fall on " + calm)


VARIANTS = {"users": users, "channels": channels, "care_units": care_units, "events": events,
            "statistics": statistics, "kiosk": kiosk}


def scenario():
    variant = sys.argv[1] if len(sys.argv) > 1 else "users"
    body = VARIANTS[variant]
    kiosk_run = variant == "kiosk"
    with Run("openapi_admin_" + variant, size=(1280, 800), kiosk=kiosk_run,
             server_args=("--kiosk-organization", ORG) if kiosk_run else ()) as run:
        body(run)


main(scenario)
