"""What a person sees of a screen, checked from the accessibility tree: texts inside the window and inside the
visible part of their scrolled pane, no two texts over each other, dialogs inside the window, and every table
cell under its column's header.

`problems(app, window)` walks the showing part of the program's tree once and returns one line per fault, each
naming the nodes and their extents. A text at the edge of a pane that scrolls is no fault (it is reached by
scrolling), nor are texts of a menu, pop-over or dialog over the page's. The harness runs it at each screenshot when TEVRA_E2E_GEOMETRY is set
("1": a fault fails the scenario; "report": it is printed and written beside the screenshot)."""

import pyatspi

# Nodes whose name is text a person reads on screen.
TEXT_ROLES = {"label", "heading", "table cell", "push button", "toggle button", "check box", "radio button",
              "link", "page tab", "menu item", "table column header", "static"}
# Roles of what is laid over the page: menus, pop-overs, dialogs, tooltips.
LAYER_ROLES = {"popup menu", "menu", "dialog", "alert", "tool tip", "notification", "window", "frame",
               "file chooser", "color chooser"}
# A few pixels of anti-aliasing, focus rings and rounded borders are no fault.
SLACK = 2
LIMIT = 6000


def _box(node):
    try:
        e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    except Exception:
        return None
    if e.width <= 0 or e.height <= 0:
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


def _overlap(a, b):
    ax, ay, aw, ah = a
    bx, by, bw, bh = b
    w = min(ax + aw, bx + bw) - max(ax, bx)
    h = min(ay + ah, by + bh) - max(ay, by)
    return w > SLACK and h > SLACK


def _describe(node, box):
    return "%s %r at %s" % (_role(node), _name(node)[:60], box)


class _Item:
    __slots__ = ("node", "box", "path", "pane", "layer")

    def __init__(self, node, box, path, pane, layer):
        self.node, self.box, self.path, self.pane, self.layer = node, box, path, pane, layer


def _walk(root):
    """The showing nodes under root with their boxes, their path of ancestors and their nearest scroll pane."""
    items = []
    stack = [(root, (), None, None)]
    while stack and len(items) < LIMIT:
        node, path, pane, layer = stack.pop()
        # The application node itself carries no "showing" state; its windows do.
        if node is None or (node is not root and not _showing(node)):
            continue
        box = _box(node)
        role = _role(node)
        item = _Item(node, box, path, pane, layer)
        items.append(item)
        child_pane = pane
        if role == "scroll pane" and box:
            # (extents, whether it scrolls): what a pane with a scroll bar cuts is reached by scrolling.
            child_pane = (box, _has_scroll_bar(node))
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
        # A list of thousands (a 2,000-room grid's objects) is read as far as the limit; only what shows counts.
        for i in range(min(count, LIMIT)):
            try:
                child = node.getChildAtIndex(i)
            except Exception:
                continue
            own = (id(item), i) if role in ("frame", "window", "dialog") else child_layer
            stack.append((child, path + (id(item),), child_pane, own))
    return items


def _has_scroll_bar(node):
    try:
        return any(_role(c) == "scroll bar" and _showing(c) for c in node)
    except Exception:
        return False


def _has_text_child(node):
    try:
        return any(_role(c) in TEXT_ROLES and _name(c) for c in node)
    except Exception:
        return False


def problems(app, window):
    """window: (x, y, width, height) of the program's window on the screen."""
    items = _walk(app)
    by_id = {id(i): i for i in items}
    texts = [i for i in items if i.box and _role(i.node) in TEXT_ROLES and _name(i.node).strip()
             and not _has_text_child(i.node)]
    found = []
    for t in texts:
        # Inside a pane that scrolls, a text at its edge is reached by scrolling (the scenarios scroll to what
        # they read); elsewhere a cut text cannot be read whole at all.
        if t.pane is None:
            if not _inside(t.box, window):
                found.append("cut by the window (%s): %s" % (window, _describe(t.node, t.box)))
        elif not t.pane[1] and not _inside(t.box, t.pane[0]):
            found.append("cut by its pane, which does not scroll, at %s: %s" % (t.pane[0],
                                                                                _describe(t.node, t.box)))
    for n, a in enumerate(texts):
        for b in texts[n + 1:]:
            if id(a) in b.path or id(b) in a.path or a.layer != b.layer:
                continue
            if _overlap(a.box, b.box):
                found.append("texts over each other: %s and %s" % (_describe(a.node, a.box),
                                                                    _describe(b.node, b.box)))
    for i in items:
        if i.box and _role(i.node) in ("dialog", "alert", "file chooser") and not _inside(i.box, window):
            found.append("dialog past the window (%s): %s" % (window, _describe(i.node, i.box)))
    for i in items:
        if _role(i.node) == "table":
            found += _table_problems(i, by_id)
    return found


def _table_problems(table, by_id):
    node = table.node
    headers = []
    rows = []
    try:
        children = list(node)
    except Exception:
        return []
    for c in children:
        role = _role(c)
        if role == "table column header":
            headers.append(c)
        elif role in ("table row", "list item") or role == "table cell":
            rows.append(c)
    if not headers:
        return []
    spans = [_box(h) for h in headers]
    found = []

    def check(cells):
        for col, cell in enumerate(cells):
            if col >= len(spans) or spans[col] is None or not _showing(cell):
                continue
            box = _box(cell)
            if not box:
                continue
            centre = box[0] + box[2] / 2.0
            hx, _, hw, _ = spans[col]
            if not (hx - SLACK <= centre <= hx + hw + SLACK):
                found.append("cell out of its column %r (header at %s): %s" %
                             (_name(headers[col]), spans[col], _describe(cell, box)))

    loose = [r for r in rows if _role(r) == "table cell"]
    for start in range(0, len(loose), len(spans)):
        check(loose[start:start + len(spans)])
    for r in rows:
        if _role(r) != "table cell":
            try:
                check([c for c in r if _role(c) == "table cell"])
            except Exception:
                pass
    return found
