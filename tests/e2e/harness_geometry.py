"""The harness's geometry check on a small GTK window that holds one of each fault (geometry_fixture.py): each
is named, and what is laid out right is not."""
import os
import subprocess
import sys

import geometry
import tevra_e2e as e2e

HERE = os.path.dirname(os.path.abspath(__file__))


def body():
    with e2e.Run("harness_geometry", size=(800, 600), start_tevra=False) as run:
        fixture = run._spawn([sys.executable, os.path.join(HERE, "geometry_fixture.py"), "--dialog"], env=run.env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        tree = run._tree()

        def lookup():
            for a in tree.root.applications():
                if a.name == "geometry_fixture" and a.childCount > 0:
                    return a
            return None
        app = run._wait(lookup, 40, "the fixture on the accessibility bus")
        frame = run._wait(lambda: next((c for c in app.children if c.roleName == "frame" and c.showing and
                                        c.name == "geometry fixture"), None), 20, "the fixture's window")
        run.find("label", "Cut by the pane", root=app)
        (x, y), (w, h) = frame.position, frame.size
        os.environ["TEVRA_E2E_GEOMETRY"] = "report"
        run.shot("fixture")
        found = e2e.check_geometry(run, "01-fixture.png", app=app, window=(x, y, w, h))
        text = "\n".join(found)
        print(text)
        e2e.check(any("cut by its pane, which does not scroll" in f and "Cut by the pane" in f for f in found),
                  "the label cut by its pane was not named:\n" + text)
        e2e.check(any("over each other" in f and "'Under'" in f and "'Over'" in f for f in found),
                  "the labels over each other were not named:\n" + text)
        e2e.check(any("out of its column 'Falls'" in f and "falls 1" in f for f in found),
                  "the cell out of its column was not named:\n" + text)
        e2e.check(any("dialog past the window" in f and "far dialog" in f for f in found),
                  "the dialog past the window was not named:\n" + text)
        e2e.check(any("focusable push button without a name" in f for f in found),
                  "the unnamed focusable button was not named:\n" + text)
        e2e.check(sum("without a name" in f for f in found) == 1,
                  "a named or unfocusable node was reported without a name:\n" + text)
        for fine in ("Left alone", "Right alone", "Seen whole", "room 0", "falls 0", "Scrolled under", "Under the pane",
                     "Card title", "On the card"):
            e2e.check(not any("'%s'" % fine in f for f in found), "%r was named, though it is laid out right:\n%s" %
                      (fine, text))
        e2e.check(not any("good table" in f for f in found), "the good table was named:\n" + text)
        # A window taller than its screen (here a screen 40 px shorter than the window) is named; one inside it not.
        def past_screen(screen):
            return any("window past its screen" in f for f in geometry.problems(app, (x, y, w, h), screen))
        e2e.check(past_screen((x, y, w, h - 40)), "the window past its screen was not named")
        e2e.check(not past_screen((0, 0, 800, 600)), "the window inside its screen was named past it")
        fixture.terminate()


if __name__ == "__main__":
    e2e.main(body)
