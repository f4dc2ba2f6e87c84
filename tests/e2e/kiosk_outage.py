"""The servers stop while falls are raised and an open fall is taken in charge on the server. Once they are
back, every fall raised during and after the outage is on its card and the handled one has left the alert
look within one poll period (30 s) and 5 s, and the grid stays right."""
import time

from tevra_e2e import Run, card_alerting, check, kiosk_grid, main, wait_alerting

OUTAGE = 150  # long enough for every endpoint to reach the top of its back-off ladder
STAYS = 60
WITHIN = 35


def scenario():
    with Run("kiosk_outage", kiosk=True) as run:
        kiosk_grid(run)
        run.take_in_charge_all_on_server()
        before = run.raise_fall()["room"]
        wait_alerting(run, before)
        run.shot("fall before the outage")

        run.fault("stopped")
        start = time.monotonic()
        during = []
        for at, act in ((10, "fall"), (40, "handle"), (90, "fall")):
            time.sleep(max(0, start + at - time.monotonic()))
            if act == "fall":
                during.append(run.raise_fall()["room"])
            else:
                run.take_in_charge_on_server(before)
        time.sleep(max(0, start + OUTAGE - time.monotonic()))
        run.shot("outage")
        run.lift_faults()
        back = time.monotonic()
        after = run.raise_fall()["room"]

        def right():
            return all(card_alerting(run, r) for r in during + [after]) and not card_alerting(run, before)
        run._wait(right, WITHIN, "the grid to show every fall and the handled one (%s, %s, %s)"
                  % (during, after, before))
        check(time.monotonic() - back <= WITHIN, "the grid took %.0f s" % (time.monotonic() - back))
        run.shot("after the outage")
        until = time.monotonic() + STAYS
        while time.monotonic() < until:
            check(right(), "the grid went wrong again %.0f s after the servers came back" % (time.monotonic() - back))
            time.sleep(5)
        run.shot("still right")


main(scenario)
