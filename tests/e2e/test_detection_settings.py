"""A room's detection settings in its details, opened from the care unit edit panel by the administrator of
"tilleuls": the bed exit switch turns the detection off on the server and on again; its custom settings open
under it, and "Always on" chosen there is saved as the detection's schedule."""
import re
import sys

from tevra_e2e import Run, log_in, main, open_from_drawer, size_argument

ADMIN = "admin@tilleuls.demo.example"
UNIT = "Aile Nord"
ROOM = "Chambre 203"


def scenario():
    size = size_argument(sys.argv)
    with Run("detection_settings", size=size) as run:
        log_in(run, ADMIN)
        open_from_drawer(run, "Care units")
        unit = run.find("list item", UNIT, timeout=40)
        run.click(run.find("push button", "Edit", root=unit))
        run.find("label", "Rooms", timeout=30)
        run._settled_extents(run.find("label", "Features", timeout=10))  # the panel has slid in
        row = run.reach("list item", ROOM, timeout=30)
        run.click(run.find("push button", "Edit", root=row, timeout=10, showing=False))
        details = run.find("dialog", "SensorDetails", timeout=30)
        run.reach("label", "Detection settings", root=details, timeout=20)
        run.reach("toggle button", "Bed exit", root=details)
        run.shot("detection settings")

        for state in ("off", "on"):
            mark = run.server_log_size()
            run.click(run.reach("toggle button", "Bed exit", root=details))
            # The toast says what was switched, in the words of the detection's card.
            run.transient("Configuration %s successfully" % ("enabled" if state == "on" else "disabled"),
                          showing=False)
            run.wait_server_log("enable-bed-exit-detection-%s 200" % state, timeout=30, since=mark)
            run.shot("bed exit %s" % state)

        run.click(run.reach("push button", "Custom settings", root=details))
        always = run.reach("radio button", re.compile(r"^Always on$"), root=details)
        run.shot("custom settings")
        # "Always on" is saved at once, as the detection's schedule.
        mark = run.server_log_size()
        run.click(always)
        run.wait_server_log("bed-exit-time-ranges 200", timeout=30, since=mark)
        run.shot("always on")


main(scenario)
