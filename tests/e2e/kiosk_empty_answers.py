"""Every server answers 200 with an empty body (its /alive checks and its polls too), then a poll answer that
does not parse: each time the top bar says the servers do not answer within one poll period, though every
request gets a 200, it keeps saying so past the next /alive check, and the sign goes once the answers read
again."""
import time

from tevra_e2e import Run, check, kiosk_grid, main

SIGN = "No answer from the servers"
POLL = 30  # the kiosk's fleet poll period
SLACK = 5  # the sign's drawing and the tree's update
STAYS = 16  # past the next /alive check (15 s apart), whose bare 200 must not take the sign away
FAULT = POLL + SLACK + STAYS + 10  # lifted by hand once the sign has stayed; the server lifts it itself anyway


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
            seen = time.monotonic()
            while time.monotonic() - seen < STAYS:
                # Asked twice before it counts as gone: an AT-SPI call can miss a node.
                if not shown(run):
                    time.sleep(1)
                    check(shown(run), "%s: the sign went %.0f s after it came" % (kind, time.monotonic() - seen))
                time.sleep(1)
            run.lift_faults()
            run.wait_server_log("POST /short-polling 200", timeout=POLL + SLACK, since=run.server_log_size())
            run._wait(lambda: not shown(run), POLL + SLACK, "the sign to go once the answers read again")


main(scenario)
