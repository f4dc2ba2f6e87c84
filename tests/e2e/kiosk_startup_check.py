"""A kiosk restarted while its servers are down (stopped, or answering 401 for 45 s) shows the start-up
check with its error view and retry, then reaches the grid once they are back: no restart, and with the
kiosk credentials it had stored (no new discovery)."""
import sys

from tevra_e2e import Run, check, kiosk_grid, main

FAULTS = {"stopped": 30, "unauthorized": 45}


def scenario():
    kind = sys.argv[1]
    with Run("kiosk_startup_check_%s" % kind, kiosk=True) as run:
        kiosk_grid(run)
        run.stop_tevra()
        mark = run.server_log_size()
        run.fault(kind, seconds=FAULTS[kind])
        run.start()
        run.find("label", "The kiosk cannot start", timeout=60)
        run.find("push button", "Retry now")
        run.shot("start-up check error")
        kiosk_grid(run, timeout=FAULTS[kind] + 40)
        run.shot("grid after the outage")
        log = open(run.logs + "/server.log", errors="replace").read()[mark:]
        check("kiosk discovery" not in log, "the kiosk discovered new credentials instead of using its own")
        out = open(run.output, errors="replace").read()
        check("Stored JWT is invalid/expired. Deleting." not in out, "the stored kiosk credentials were deleted")


main(scenario)
