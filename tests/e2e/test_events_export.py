"""A medical administrator narrows Events to the last 7 days and downloads the list: the workbook in Downloads,
read back by a spreadsheet reader (openpyxl), has one sheet "ULVI Alerts", its header row the nine column keys
in order, and one row per alert the screen lists for the period, each with the row's date and time, care unit,
room and type (its fixed English name for the screen's); every cell is text."""
import os
import re

from tevra_e2e import Run, check, log_in, main, open_from_drawer

MEDADMIN = "medadmin@tilleuls.demo.example"
PERIODS = re.compile(r"^(Today|Yesterday|Last 7 days|Last 30 days|Older)$")
# A row's name: its type and its local date and time ("Fall, 2026-12-29 08:15:02").
ROW = re.compile(r"^(.+), (\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)$")
# The workbook names a type by its fixed English name; the screen, in the user's language.
SHOWN_TYPE = {"Fall": "Fall", "Bed Exit": "Bed exit", "Long Term Missing": "Long absence from bed",
              "No Bed Return": "No return to bed", "Orientation Change": "Orientation change", "Unknown": "Unknown"}
HEADER = ["date_ISO", "date", "time", "organization", "roomset", "room", "type", "reference", "test_alert"]


def listed(run):
    """Every alert row of the list, scrolled out of its page or not, as (date and time, care unit, room, type)."""
    rows = []
    for row in run.find_all(None, ROW, showing=False):
        if row.roleName == "push button":
            continue
        kind, when = ROW.match(row.name).groups()
        texts = []
        for cell in row.children:
            texts.append(cell_text(cell))
        check(len(texts) >= 4, "the row %r has %d cells" % (row.name, len(texts)))
        rows.append((when, texts[2], texts[3], kind))
    return sorted(rows)


def cell_text(node):
    """A cell's text: its own name, or its first named descendant's (a cell may be a box around a label or a
    link)."""
    if node.name:
        return node.name
    for child in node.children:
        found = cell_text(child)
        if found:
            return found
    return ""


def read_book(path):
    import openpyxl
    book = openpyxl.load_workbook(path, read_only=True)
    check(book.sheetnames == ["ULVI Alerts"], "the workbook's sheets: %r" % book.sheetnames)
    rows = [list(r) for r in book["ULVI Alerts"].iter_rows(values_only=True)]
    book.close()
    return rows


def scenario():
    with Run("events_export", size=(1280, 800)) as run:
        log_in(run, MEDADMIN)
        open_from_drawer(run, "Events")
        run._wait(lambda: run.find_all("label", PERIODS), 90, "the period sections")
        run.click(run.find("push button", "Last 3 months", timeout=20), step="date menu")
        run.click(run.find("push button", "Last 7 days", timeout=20), step="last 7 days")
        run._wait(lambda: not run.find_all("label", re.compile(r"^(Last 30 days|Older)$"), showing=False), 30,
                  "the sections older than 7 days to go")
        run._wait(lambda: listed(run), 30, "the week's alert rows")
        shown = listed(run)
        run.shot("last 7 days")

        downloads = os.path.join(run.home, "Downloads")
        os.makedirs(downloads, exist_ok=True)
        run.click(run.find("push button", "Download", timeout=20), step="download")
        run.find("push button", "Save", timeout=30)
        run.key("Escape", step="save dialog dismissed")
        books = run._wait(lambda: [f for f in os.listdir(downloads) if f.endswith(".xlsx") and not f.startswith(".")],
                          60, "the workbook in Downloads")
        check(re.fullmatch(r"ulvi_live_report_\d{4}-\d\d-\d\d_\d\d-\d\d\.xlsx", books[0]),
              "the workbook's name: %r" % books[0])
        path = os.path.join(downloads, books[0])
        run._wait(lambda: os.path.getsize(path) > 0, 20, "the workbook written")
        rows = read_book(path)
        check(rows and rows[0] == HEADER, "the header row: %r" % (rows[0] if rows else None))
        data = rows[1:]
        check(all(isinstance(v, str) for r in data for v in r if v is not None), "a cell that is not text")
        check(all(r[3] == "tilleuls" for r in data), "an alert of another organization: %r" %
              [r for r in data if r[3] != "tilleuls"])
        check(len({r[7] for r in data}) == len(data), "an alert exported twice")
        check(all(r[8] in ("true", "false", None, "") for r in data), "a test flag not a boolean's text")
        exported = []
        for r in data:
            day, month, year = r[1].split(".")
            exported.append(("%s-%s-%s %s" % (year, month, day, r[2]), r[4] or "", r[5] or "", SHOWN_TYPE.get(r[6], r[6])))
        exported.sort()
        check(exported == shown, "the workbook's %d rows are not the screen's %d:\nworkbook %r\nscreen %r" %
              (len(exported), len(shown), exported, shown))


main(scenario)
