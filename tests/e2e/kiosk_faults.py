"""Each fault mode of the demonstration server for 20 s on the real program: the window stays responsive
(a press gets its answer) and every fall raised during the fault reaches its card afterwards."""
import sys

from tevra_e2e import Run, kiosk_grid, main, press_answers, wait_alerting

# In three groups, so that a machine with cores to spare runs them side by side.
GROUPS = {
    "network": ["stopped", "holdHeads", "cutBodies", "hugeBodies"],
    "answers": ["malformedJson", "unauthorized", "serverErrors", "clockAhead"],
    "streams": ["streamSilent", "streamDropMidEvent", "streamRepeat", "streamReorder"],
}
FAULT_SECONDS = 20
WITHIN = 35


def scenario():
    group = sys.argv[1]
    with Run("kiosk_faults_%s" % group, kiosk=True) as run:
        kiosk_grid(run)
        run.take_in_charge_all_on_server()
        for kind in GROUPS[group]:
            mark = run.server_log_size()
            run.fault(kind, seconds=FAULT_SECONDS)  # the server lifts it itself
            raised = run.raise_fall()["room"]
            press_answers(run)
            run.shot("%s: pressed during the fault" % kind)
            run.wait_server_log("fault lifted: %s" % kind, timeout=FAULT_SECONDS + 30, since=mark)
            wait_alerting(run, raised, timeout=WITHIN)
            run.shot("%s: fall shown" % kind)


main(scenario)
