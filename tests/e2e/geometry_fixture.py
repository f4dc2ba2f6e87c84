"""A small GTK window with one of each fault the geometry check looks for, beside the same things laid out
right: a label cut by a pane that does not scroll, two labels over each other, a table cell out of its column, a dialog
past the window. Started by harness_geometry.py."""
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


def table(name, x, y, shift):
    """Two columns of a header and two cells each; `shift` moves the second row's second cell right."""
    grid = Gtk.Fixed()
    grid.get_accessible().set_role(Atk.Role.TABLE)
    grid.get_accessible().set_name(name)
    for col, text in enumerate(("Room", "Falls")):
        h = label(text, 100 * col, 0, parent=grid, width=90)
        h.get_accessible().set_role(Atk.Role.TABLE_COLUMN_HEADER)
    for row in range(2):
        for col in range(2):
            dx = shift if (row, col) == (1, 1) else 0
            c = label("%s %d" % (("room", "falls")[col], row), 100 * col + dx, 30 * (row + 1), parent=grid, width=90)
            c.get_accessible().set_role(Atk.Role.TABLE_CELL)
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
