"""What a person sees of a screen, checked from the accessibility tree: texts inside the window and inside the
visible part of their scrolled pane, no two texts over each other, dialogs inside the window, and every table
cell under its column's header; and every control that takes the keyboard focus named, since a screen reader
says nothing else of it.

`problems(app, window)` walks the showing part of the program's tree once and returns one line per fault, each
naming the nodes and their extents. A text at the edge of a pane that scrolls is no fault (it is reached by
scrolling), and texts are compared by the part of them their panes show; nor are texts of a menu, pop-over,
dialog or notification over the page's a fault, nor what stands on a card's button. The harness runs it at each
screenshot: a fault fails the scenario and is written beside the screenshot (TEVRA_E2E_GEOMETRY=report only
prints it, 0 skips the check)."""

import pyatspi

# Nodes whose name is text a person reads on screen.
TEXT_ROLES = {"label", "heading", "table cell", "push button", "toggle button", "check box", "radio button",
              "link", "page tab", "menu item", "table column header", "static"}
# Roles of what is laid over the page: menus, pop-overs, dialogs, tooltips, the on-screen keyboard (an input
# method's window) and a drawer slid in over the page (a glass pane: drawn above the panes beneath).
LAYER_ROLES = {"popup menu", "menu", "dialog", "alert", "tool tip", "notification", "window", "frame",
               "file chooser", "color chooser", "input method window", "glass pane"}
# A few pixels of anti-aliasing, focus rings and rounded borders are no fault.
SLACK = 2
LIMIT = 6000
# A floating window the person drags over the page (an internal frame) is a layer of its own too.
LAYER_ROLES = LAYER_ROLES | {"internal frame"}


def _box(node):
    try:
        e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    except Exception:
        return None
    # A node of no size, or at the toolkit's "nowhere" (a tree view's row scrolled out of sight), is not on screen.
    if e.width <= 0 or e.height <= 0 or e.x < -(1 << 30) or e.y < -(1 << 30):
        return None
    return (e.x, e.y, e.width, e.height)


def _showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def _role(node):
    try:
        return node.getRoleName()
    except Exception:
        return ""


def _name(node):
    try:
        return node.name or ""
    except Exception:
        return ""


def _inside(inner, outer, slack=SLACK):
    ix, iy, iw, ih = inner
    ox, oy, ow, oh = outer
    return ix >= ox - slack and iy >= oy - slack and ix + iw <= ox + ow + slack and iy + ih <= oy + oh + slack


def _clip(a, b):
    """The part of box a inside box b, None when none."""
    x, y = max(a[0], b[0]), max(a[1], b[1])
    w, h = min(a[0] + a[2], b[0] + b[2]) - x, min(a[1] + a[3], b[1] + b[3]) - y
    return (x, y, w, h) if w > 0 and h > 0 else None


def _overlap(a, b):
    ax, ay, aw, ah = a
    bx, by, bw, bh = b
    w = min(ax + aw, bx + bw) - max(ax, bx)
    h = min(ay + ah, by + bh) - max(ay, by)
    return w > SLACK and h > SLACK


def _describe(node, box):
    return "%s %r at %s" % (_role(node), _name(node)[:60], box)


class _Item:
    __slots__ = ("node", "box", "path", "pane", "layer", "index", "role", "children")

    def __init__(self, node, box, path, pane, layer, index, role):
        self.node, self.box, self.path, self.pane, self.layer = node, box, path, pane, layer
        self.index, self.role, self.children = index, role, 0


def _walk(root):
    """The showing nodes under root with their boxes, their path of ancestors and their nearest scroll pane."""
    items = []
    stack = [(root, (), None, None, 0)]
    while stack and len(items) < LIMIT:
        node, path, pane, layer, index = stack.pop()
        # The application node itself carries no "showing" state; its windows do.
        if node is None or (node is not root and not _showing(node)):
            continue
        box = _box(node)
        role = _role(node)
        item = _Item(node, box, path, pane, layer, index, role)
        items.append(item)
        child_pane = pane
        if role == "scroll pane" and box:
            # (extents, whether it scrolls, what of it shows inside the panes around it): what a pane with a
            # scroll bar cuts is reached by scrolling.
            shown = _clip(box, pane[2]) if pane else box
            child_pane = (box, _has_scroll_bar(node), shown or (box[0], box[1], 0, 0))
        # What lies over the page by design (a menu, a pop-over, a dialog) is a layer of its own: its texts
        # cover the page's, which is no fault; the page's own scrolled panes do not clip it either. GTK puts a
        # window's pop-overs beside its content, as further children of the window.
        child_layer = layer
        if role in LAYER_ROLES:
            child_layer, child_pane = id(item), None
        try:
            count = node.childCount
        except Exception:
            count = 0
        item.children = count
        # A list of thousands (a 2,000-room grid's objects) is read as far as the limit; only what shows counts.
        for i in range(min(count, LIMIT)):
            try:
                child = node.getChildAtIndex(i)
            except Exception:
                continue
            own = (id(item), i) if role in ("frame", "window", "dialog") else child_layer
            stack.append((child, path + (id(item),), child_pane, own, i))
    return items


def _focusable(node):
    try:
        return node.getState().contains(pyatspi.STATE_FOCUSABLE)
    except Exception:
        return False


# What takes the focus only to be scrolled is named by what it holds: a screen reader reads its content; a
# table's cell is named by its text, and an empty one is an empty cell.
UNNAMED_FOCUS_ROLES = {"scroll pane", "table cell"}


def _has_scroll_bar(node):
    try:
        return any(_role(c) == "scroll bar" and _showing(c) for c in node)
    except Exception:
        return False


def _on_card(item, box, other):
    """Whether `item` is a button larger than `other` that holds it whole: a card, and `other` stands on it (an
    action on the card, a line of it). A button's own text is drawn somewhere inside it, which its accessible
    does not tell."""
    return item.role in ("push button", "toggle button") and box[2] * box[3] > other[2] * other[3] and \
        _inside(other, box, 0)


def _has_text_child(node):
    try:
        return any(_role(c) in TEXT_ROLES and _name(c) for c in node)
    except Exception:
        return False


def problems(app, window, screen=None):
    """window: (x, y, width, height) of the program's window on the screen; screen: the screen's, when known. A
    window grown past its screen (a page whose least height is more than the screen's, which no window manager
    holds back on a kiosk) is a fault of its own: what lies past the screen is inside the window but not seen."""
    # The toolkit's file chooser is a window of its own, sized by the toolkit and kept on the screen by the
    # window manager, which the suite runs without: it is not checked.
    items = _walk(app)
    choosers = {id(i) for i in items if i.role == "file chooser" and len(i.path) == 1}
    items = [i for i in items if id(i) not in choosers and not choosers.intersection(i.path)]
    by_id = {id(i): i for i in items}
    texts = [i for i in items if i.box and i.role in TEXT_ROLES and _name(i.node).strip()
             and not _has_text_child(i.node)]
    found = []
    if screen and not _inside(window, screen, 0):
        found.append("window past its screen %s: the window is at %s" % (screen, window))
    for t in texts:
        # Inside a pane that scrolls, a text at its edge is reached by scrolling (the scenarios scroll to what
        # they read); elsewhere a cut text cannot be read whole at all.
        if t.pane is None:
            if not _inside(t.box, window):
                found.append("cut by the window (%s): %s" % (window, _describe(t.node, t.box)))
        elif not t.pane[1] and not _inside(t.box, t.pane[0]):
            found.append("cut by its pane, which does not scroll, at %s: %s" % (t.pane[0],
                                                                                _describe(t.node, t.box)))
    # Texts are compared by what of them shows: a row scrolled half under the bottom of its pane does not cover
    # the footer below the pane.
    shown = {id(t): (_clip(t.box, t.pane[2]) if t.pane else t.box) for t in texts}
    seen = [t for t in texts if shown[id(t)]]
    for n, a in enumerate(seen):
        for b in seen[n + 1:]:
            if id(a) in b.path or id(b) in a.path or a.layer != b.layer:
                continue
            if _on_card(a, shown[id(a)], shown[id(b)]) or _on_card(b, shown[id(b)], shown[id(a)]):
                continue
            if _overlap(shown[id(a)], shown[id(b)]):
                found.append("texts over each other: %s and %s" % (_describe(a.node, a.box),
                                                                    _describe(b.node, b.box)))
    for i in items:
        if i.box and _role(i.node) in ("dialog", "alert", "file chooser") and not _inside(i.box, window):
            found.append("dialog past the window (%s): %s" % (window, _describe(i.node, i.box)))
    # The toolkit's own pop-up windows (an entry's completions) hold controls the program cannot name.
    popups = {id(i) for i in items if i.role == "window"}
    for i in items:
        if i.role in UNNAMED_FOCUS_ROLES or popups.intersection(i.path):
            continue
        if not _name(i.node).strip() and _focusable(i.node):
            found.append("a focusable %s without a name: %s" % (i.role, _describe(i.node, i.box)))
    tables = {id(i) for i in items if i.role == "table"}
    for i in items:
        if i.role == "table":
            found += _table_problems(i, items, tables)
    return found


ROW_ROLES = ("table row", "list item")


def _table_problems(table, items, tables):
    """Cell i of each row of `table` under header i. The program's tables: the rows are the table's nodes of a
    row's role at any depth (rows in a list in a scrolled pane; a nested table's rows are its own), a list item
    only when it holds the cells itself; the header row is the one whose cells are column headers. A row holds
    its cells in column order, and the header row one cell for each column (empty where a column has no title):
    a row with another count of cells (one spanning columns) is passed over. A tree view holds its column
    headers, then its cells a row after another, as its own children."""
    own = [i for i in items if i.path and _nearest(i, tables) == id(table)]
    children = {}
    for i in own:
        children.setdefault(i.path[-1], []).append(i)
    rows = [i for i in own if i.role in ROW_ROLES and
            not (i.role == "list item" and any(k.role in ROW_ROLES for k in children.get(id(i), ())))]
    pairs = []
    loose = children.get(id(table), [])
    headers = {k.index: k for k in loose if k.role == "table column header"}
    if headers:
        columns = max(headers) + 1
        pairs += [(headers.get(c.index % columns), c) for c in loose if c.role == "table cell"]
    for head in rows:
        titles = {k.index: k for k in children.get(id(head), []) if k.role == "table column header"}
        if not titles:
            continue
        for row in rows:
            if row is not head and row.children == head.children:
                pairs += [(titles.get(c.index), c) for c in children.get(id(row), [])]
    found = []
    for header, cell in pairs:
        if header is None or not header.box or not cell.box:
            continue
        hx, _, hw, _ = header.box
        centre = cell.box[0] + cell.box[2] / 2.0
        if not (hx - SLACK <= centre <= hx + hw + SLACK):
            found.append("cell out of its column %r (header at %s): %s" %
                         (_name(header.node), header.box, _describe(cell.node, cell.box)))
    return found


def _nearest(item, tables):
    for ancestor in reversed(item.path):
        if ancestor in tables:
            return ancestor
    return None
