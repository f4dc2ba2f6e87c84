"""The servers stop while falls are raised and an open fall is taken in charge on the server. Once they are
back, every fall raised during and after the outage is on its card and the handled one has left the alert
look within one poll period (30 s) and 5 s, and the grid stays right."""
from tevra_e2e import Run, card_alerting, check, kiosk_grid, main, wait_alerting

OUTAGE = 150  # long enough for every endpoint to reach the top of its back-off ladder
WITHIN = 35  # one poll period and 5 s
STAY_POLLS = 4  # the kiosk's next fleet polls (both core instances poll): about two periods


def scenario():
    with Run("kiosk_outage", kiosk=True) as run:
        kiosk_grid(run)
        run.take_in_charge_all_on_server()
        before = run.raise_fall()["room"]
        wait_alerting(run, before)
        run.shot("fall before the outage")

        # The server lifts the fault itself after OUTAGE seconds; meanwhile falls are raised and the open one is
        # taken in charge by the night staff.
        mark = run.server_log_size()
        run.fault("stopped", seconds=OUTAGE)
        during = [run.raise_fall()["room"]]
        run.take_in_charge_on_server(before)
        during.append(run.raise_fall()["room"])
        run.wait_server_log("fault lifted: stopped", timeout=OUTAGE + 30, since=mark)
        after = run.raise_fall()["room"]

        def right():
            return all(card_alerting(run, r) for r in during + [after]) and not card_alerting(run, before)
        run._wait(right, WITHIN, "the grid to show every fall and the handled one within %d s (%s, %s, %s)"
                  % (WITHIN, during, after, before))
        run.shot("after the outage")
        # It stays right across the kiosk's next polls.
        seen = run.server_log_size()
        for poll in range(STAY_POLLS):
            seen = run.wait_server_log("POST /short-polling 200", timeout=60, since=seen)
            check(right(), "the grid went wrong again after poll %d following the servers' return" % (poll + 1))
        run.shot("still right")


main(scenario)
