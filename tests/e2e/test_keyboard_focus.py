"""On the login page, the footer's language choice turns the page French at once (the address typed stays), and
English again. An administrator then works in Users from the keyboard: Tab to "Invite" and Enter opens the invitation with the focus
in its e-mail field, so that what is typed goes there at once; Tab walks the dialog's own controls and never the
page under it; the dialog closed, the focus is back on "Invite". A user's panel closed with a pointer press on its
close mark closes only the panel: no profile menu opens under it, nor when the mark is double clicked (the
second press neither on the panel sliding out nor on the profile button once it is gone). Saved, the panel's toast lies over neither its
Delete nor its close mark."""
import re
import subprocess
import sys

from tevra_e2e import Run, check, log_in, main, open_from_drawer, size_argument

ADMIN = "admin@tilleuls.demo.example"
DOMAIN = "@tilleuls.demo.example"
DOCTOR = "medecin" + DOMAIN
INVITED = "clavier" + DOMAIN
UNIT = "Aile Nord"
RENAMED = "Aile Nord Est"


def focused_in(run, root):
    """The focused node under `root`, or None."""
    found = [n for n in run.find_all(None, None, root=root, showing=False) if n.focused]
    return found[0] if found else None


def focused_outside(run, root):
    """A focused node of the program that is not under `root`, or None."""
    for n in run.find_all(None, None, showing=False):
        if n.focused and n.roleName not in ("frame", "window", "dialog"):
            p = n
            while p is not None and p != root:
                p = p.parent
            if p is None:
                return n
    return None


def overlaps(a, b):
    (ax, ay), (aw, ah) = a
    (bx, by), (bw, bh) = b
    return ax < bx + bw and bx < ax + aw and ay < by + bh and by < ay + ah


def double_click(run, node, gap_ms, step):
    """Two presses at the node's centre `gap_ms` apart, within the double-click time, as xdotool moves and clicks
    at once (a person's double click on a close mark)."""
    (x, y), (w, h) = run.extents(node)
    subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "--repeat", "2", "--delay",
                    str(gap_ms), "1"], env=run.env, check=True, timeout=10)
    run.shot(step)


def scenario():
    size = size_argument(sys.argv)
    name = "keyboard_focus" if size == (1280, 800) else "keyboard_focus_%dx%d" % size
    with Run(name, size=size) as run:
        email = run.find("text", "E-mail", timeout=60)
        run._wait(lambda: run.on_screen(email), 20, "the login form on screen")
        run.click(email)
        run.type(ADMIN)
        run.find("label", "Welcome back")
        for language, title in (("Français", "Bon retour"), ("English", "Welcome back")):
            run.click(run.find("push button", re.compile(r"^(English|Français)")))
            run.click(run.find("push button", language, root=run.find("dialog", None)))
            run.find("label", title, timeout=20)
            run.shot("login in %s" % language)
            run._wait(lambda: run.find("text", "E-mail").text == ADMIN, 10, "the typed address kept")
        log_in(run, ADMIN)
        open_from_drawer(run, "Users")
        run.find("list item", DOCTOR, timeout=40)

        # The keyboard alone: Tab to Invite, Enter, then type.
        invite = run.tab_to("push button", "Invite")
        run.key("Return")
        dialog = run.find("dialog", None)
        email = run.find("text", "email", root=dialog)
        run._wait(lambda: email.focused, 10, "the e-mail field to take the focus")
        run.type(INVITED, step="typed at once")
        run._wait(lambda: email.text == INVITED, 10, "the typed address in the e-mail field")
        # More stops than the dialog has: every one inside it, the page under the barrier never.
        stops = set()
        for turn in range(14):
            run.key("Tab")
            behind = focused_outside(run, dialog)
            check(behind is None, "Tab %d left the invitation for %r under it" %
                  (turn + 1, behind and (behind.roleName, behind.name)))
            node = focused_in(run, dialog)
            if node is not None:  # a combo box's own button is not reported focused
                stops.add((node.roleName, node.name))
        check(len(stops) > 2, "Tab went round %r only" % (stops,))
        run.shot("tab kept inside")
        run.click(run.find("push button", "Cancel", root=dialog))
        run.gone("dialog", None, timeout=20)
        run._wait(lambda: invite.focused, 10, "the focus back on Invite")
        run.shot("focus back")

        # A pointer press on the panel's close mark, which stands where the top bar's profile button is under it.
        row = run.find("list item", DOCTOR, timeout=20)
        run.click(run.find("push button", "Edit", root=row))
        first = run.find("text", "First name", timeout=20)
        run._wait(lambda: first.focused, 10, "the panel's first field to take the focus")
        run.shot("panel open")
        run.click(run.find("push button", "Close"), step="close pressed")
        run.gone("push button", "Save changes", timeout=20)
        run.find("push button", "Invite")
        check(not run.find_all("push button", "Change password", showing=False),
              "the press on the close mark opened the profile menu under it")
        run.shot("panel closed")
        # Double clicked: the second press lands neither on the panel sliding out (its Delete) nor, once it is
        # gone, on the profile button under the mark.
        def open_panel():
            row = run.find("list item", DOCTOR, timeout=20)
            run.click(run.find("push button", "Edit", root=row))
            run.find("text", "First name", timeout=20)
        open_panel()
        for gap in (90, 350):
            double_click(run, run.find("push button", "Close"), gap, "close double clicked %d ms" % gap)
            run.gone("push button", "Save changes", timeout=20)
            # The next press opens the panel again: by its answer every press of the double click was taken.
            open_panel()
            check(not run.find_all("push button", "Change password", showing=False),
                  "the second press of a double click (%d ms) on the close mark opened the profile menu" % gap)
            check(not run.find_all("label", "Delete user"),
                  "the second press of a double click (%d ms) on the close mark pressed the panel's Delete" % gap)
        run.click(run.find("push button", "Close"))
        run.gone("push button", "Save changes", timeout=20)

        # A save's toast beside the controls a person just used, not over them.
        row = run.find("list item", DOCTOR, timeout=20)
        run.click(run.find("push button", "Edit", root=row))
        first = run.find("text", "First name", timeout=20)
        run._wait(lambda: first.focused, 10, "the panel's first field to take the focus")
        run._rawinput().keyCombo("<Control>a")
        run.type("Clothilde")
        save = run.find("push button", "Save changes")
        run._wait(lambda: save.sensitive, 10, "the save button to be enabled")
        run.click(save)
        label = run.transient("User data saved")
        toast = label.parent
        while toast is not None and toast.roleName != "notification":
            toast = toast.parent
        check(toast is not None, "the saved message is no notification")
        place = run.extents(toast)
        for control in ("Close", "Delete", "Save changes", "Invite"):
            for node in run.find_all("push button", control):
                check(not overlaps(place, run.extents(node)), "the toast %r lies over %s at %r" %
                      (place, control, run.extents(node)))
        run.shot("saved toast")

        # The care unit's panel: its name edited in place moves nothing under it while the counter shows, its
        # toast lies beside its Delete and close mark, and the close mark pressed opens no menu under it.
        open_from_drawer(run, "Care units")
        row = run.find("list item", UNIT, timeout=40)
        run.click(run.find("push button", "Edit", root=row))
        zone = run.find("text", "Time zone", timeout=20)
        before = run._settled_extents(zone)  # the panel has slid in
        run.click(run.find("push button", "Name", timeout=20))
        field = run.find("text", "Name", timeout=10)
        run._rawinput().keyCombo("<Control>a")
        run.type(RENAMED, step="name typed")
        check(run.extents(zone) == before, "typing the name moved the time zone from %r to %r" %
              (before, run.extents(zone)))
        run.key("Return")
        label = run.transient("Name updated")
        place = run.extents(label)
        for control in ("Close", "Delete care unit"):
            for node in run.find_all("push button", control):
                check(not overlaps(place, run.extents(node)), "the toast %r lies over %s at %r" %
                      (place, control, run.extents(node)))
        run.shot("renamed toast")
        run.find("label", RENAMED, timeout=20)
        check(run.extents(zone) == before, "the saved name moved the time zone from %r to %r" %
              (before, run.extents(zone)))
        run.click(run.find("push button", "Close"), step="unit close pressed")
        run.gone("text", "Time zone", timeout=20)
        check(not run.find_all("push button", "Change password", showing=False),
              "the press on the unit's close mark opened the profile menu under it")
        run.shot("unit panel closed")


main(scenario)
