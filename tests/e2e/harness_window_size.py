"""The harness's own check of the window's size: a scenario run at WxH gets a WxH window (the launcher takes it
from TEVRA_WINDOW_SIZE, which the harness sets from the scenario's size); with "other", the program is asked for
another size than the scenario's, and the harness's check fails with a message naming both."""
import sys

from tevra_e2e import Run, ScenarioError, check, main, size_argument

SIZE = (1600, 900)  # neither the launcher's own size nor one of the suite's screens


def scenario():
    if "other" not in sys.argv[1:]:
        with Run("harness_window_size", size=SIZE) as run:
            # The first lookup of the program checks its window against the scenario's size.
            run.app()
            check(run.window_box() == (0, 0) + SIZE, "the window fills the screen: %s" % (run.window_box(),))
            run.shot("window")
        return
    with Run("harness_window_size_other", size=SIZE, env={"TEVRA_WINDOW_SIZE": "1280x720"}) as run:
        try:
            run.app()
            failed = None
        except ScenarioError as e:
            failed = str(e)
        expected = "e2e: the scenario runs at 1600x900 but tevra's window is 1280x720 at (0, 0)"
        check(failed == expected, "a window of another size fails the scenario with %r, not %r" % (expected, failed))


main(scenario)
