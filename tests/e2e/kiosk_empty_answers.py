"""Every server answers 200 with an empty body (its /alive checks and its polls too), then a poll answer that
does not parse: each time the top bar says the servers do not answer within one poll period, though every
request gets a 200, it keeps saying so past the next /alive check, and the sign goes once the answers read
again."""
import time

from tevra_e2e import Run, check, kiosk_grid, main

SIGN = "No answer from the servers"
POLL = 30  # the kiosk's fleet poll period
SLACK = 5  # the sign's drawing and the tree's update
ALIVE = 15  # the /alive checks' period: their bare 200 must not take the sign away
FAULT = POLL + 3 * (ALIVE + SLACK)  # lifted by hand once the sign has stayed; the server lifts it itself anyway


def shown(run):
    return bool(run.find_all("label", SIGN))


def scenario():
    with Run("kiosk_empty_answers", kiosk=True) as run:
        kiosk_grid(run)
        check(not shown(run), "the grid says the servers do not answer while they do")
        for kind in ("emptyAnswers", "malformedJson"):
            run.fault(kind, seconds=FAULT)
            started = time.monotonic()
            run.find("label", SIGN, timeout=POLL + SLACK)
            print("e2e: %s: the sign came %.1f s after the fault" % (kind, time.monotonic() - started))
            run.shot("%s: servers away" % kind)
            # Two /alive checks answered with a bare 200 after the sign came: by the second request the first's
            # answer was read, and it must not have taken the sign away.
            mark = run.server_log_size()
            for _ in range(2):
                mark = run.wait_server_log("logistic GET /alive 200", timeout=ALIVE + SLACK, since=mark)
            # Asked twice before it counts as gone: an AT-SPI call can miss a node.
            check(shown(run) or shown(run), "%s: the sign went at the next /alive check" % kind)
            run.lift_faults()
            run.wait_server_log("POST /short-polling 200", timeout=POLL + SLACK, since=run.server_log_size())
            run._wait(lambda: not shown(run), POLL + SLACK, "the sign to go once the answers read again")


main(scenario)
