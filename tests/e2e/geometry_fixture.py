"""A small GTK window with one of each fault the geometry check looks for, beside the same things laid out
right: a label cut by a pane that does not scroll, two labels over each other, a table cell out of its column, a dialog
past the window, a focusable control without a name; and a label scrolled half out of its pane over a label outside it, and a label over a card's
button but not its title, which show no fault. Started by harness_geometry.py."""
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Atk", "1.0")
from gi.repository import Atk, GLib, Gtk  # noqa: E402

GLib.set_prgname("geometry_fixture")
win = Gtk.Window(title="geometry fixture")
win.set_default_size(800, 600)
win.move(0, 0)
fixed = Gtk.Fixed()
win.add(fixed)


def label(text, x, y, parent=fixed, width=-1):
    w = Gtk.Label(label=text)
    w.set_size_request(width, 20)
    parent.put(w, x, y)
    return w


# Fine: two labels side by side.
label("Left alone", 10, 10, width=100)
label("Right alone", 130, 10, width=100)
# Fault: two labels over each other.
label("Under", 10, 60, width=120)
label("Over", 60, 64, width=120)
# Fault: a label half below the visible part of its scrolled pane.
scroll = Gtk.ScrolledWindow()
# A pane that cuts its content without a scroll bar: what is below its edge cannot be reached.
scroll.set_policy(Gtk.PolicyType.EXTERNAL, Gtk.PolicyType.EXTERNAL)
scroll.set_size_request(200, 60)
inner = Gtk.Fixed()
inner.set_size_request(200, 200)
label("Seen whole", 0, 0, parent=inner, width=150)
label("Cut by the pane", 0, 50, parent=inner, width=150)
scroll.add(inner)
fixed.put(scroll, 10, 120)
# Fine: a label half scrolled out of the bottom of a pane that scrolls, and a label just under the pane where the
# hidden half would be.
scrolled = Gtk.ScrolledWindow()
scrolled.set_policy(Gtk.PolicyType.NEVER, Gtk.PolicyType.ALWAYS)
scrolled.set_size_request(200, 60)
inner = Gtk.Fixed()
inner.set_size_request(180, 200)
label("Scrolled under", 0, 50, parent=inner, width=150)
scrolled.add(inner)
fixed.put(scrolled, 10, 300)
label("Under the pane", 10, 362, width=150)
# Fine: a card's button, its title at its top, and a label over the card's empty part below the title.
card = Gtk.Button()
card.set_size_request(200, 100)
title = Gtk.Box()
title.set_valign(Gtk.Align.START)
title.pack_start(Gtk.Label(label="Card title"), False, False, 0)
card.add(title)
fixed.put(card, 300, 300)
label("On the card", 310, 370, width=150)
# Fault: a focusable control a screen reader cannot name (an icon alone); fine: the same named.
for text, x in (("", 560), ("Named icon", 620)):
    icon = Gtk.Button()
    icon.set_size_request(40, 40)
    if text:
        icon.get_accessible().set_name(text)
    fixed.put(icon, x, 450)


def table(name, x, y, shift):
    """A header row of two columns and two rows of two cells, as the program's tables are: the rows in a list
    under the header, each row's cells labels; `shift` moves the second row's second cell right."""
    grid = Gtk.Box(orientation=Gtk.Orientation.VERTICAL)
    grid.get_accessible().set_role(Atk.Role.TABLE)
    grid.get_accessible().set_name(name)

    def row(texts, role, dx=0):
        line = Gtk.Fixed()
        line.get_accessible().set_role(Atk.Role.TABLE_ROW)
        for col, text in enumerate(texts):
            cell = label(text, 100 * col + (dx if col == 1 else 0), 0, parent=line, width=90)
            if role:
                cell.get_accessible().set_role(role)
        line.set_size_request(400, 30)
        return line
    grid.pack_start(row(("Room", "Falls"), Atk.Role.TABLE_COLUMN_HEADER), False, False, 0)
    rows = Gtk.Box(orientation=Gtk.Orientation.VERTICAL)
    for n in range(2):
        rows.pack_start(row(("room %d" % n, "falls %d" % n), None, shift if n == 1 else 0), False, False, 0)
    grid.pack_start(rows, False, False, 0)
    fixed.put(grid, x, y)


table("good table", 300, 10, 0)
table("bad table", 300, 150, 150)
win.show_all()
if "--dialog" in sys.argv:
    d = Gtk.Window(title="far dialog", type_hint=1)
    d.get_accessible().set_role(Atk.Role.DIALOG)
    d.set_default_size(300, 200)
    d.move(700, 500)
    d.set_transient_for(win)
    d.add(Gtk.Label(label="Past the edge"))
    d.show_all()
win.connect("destroy", Gtk.main_quit)
Gtk.main()
