"""The servers stop while falls are raised and an open fall is taken in charge on the server. From the first
request left unanswered the top bar says the servers do not answer, and it says so for as long as they are away
(the "Connection lost" dialog comes over the grid after three failed checks). Once they are back, the dialog and
the sign are gone, every fall raised during and after the outage is on its card and the handled one has left
the alert look within 10 s, and the grid stays right."""
import os
import time

from tevra_e2e import Run, card_alerting, check, kiosk_grid, main, wait_alerting

OUTAGE = 150  # long enough for the connectivity monitor's three failed checks 30 s apart
FIRST_FAILURE = 40  # the kiosk's next request (a poll, 30 s apart) and the sign's drawing
WITHIN = 10  # from the servers' return to every fall on its card, no dialog over them
STAY_POLLS = 2  # the kiosk's next fleet polls (both core instances poll): about one period
SIGN = "No answer from the servers"
DIALOG = "Connection lost"


def shown(run, name):
    return bool(run.find_all("label", name))


def scenario():
    with Run("kiosk_outage", kiosk=True) as run:
        kiosk_grid(run)
        run.take_in_charge_all_on_server()
        before = run.raise_fall()["room"]
        wait_alerting(run, before)
        check(not shown(run, SIGN), "the grid says the servers do not answer while they do")
        run.shot("fall before the outage")

        # The server lifts the fault itself after OUTAGE seconds; meanwhile falls are raised and the open one is
        # taken in charge by the night staff.
        mark = run.server_log_size()
        run.fault("stopped", seconds=OUTAGE)
        stopped = time.monotonic()
        during = [run.raise_fall()["room"]]
        run.take_in_charge_on_server(before)
        during.append(run.raise_fall()["room"])
        run.find("label", SIGN, timeout=FIRST_FAILURE)
        run.shot("servers away")
        # The sign stays for the whole outage, under the dialog once it comes.
        log = os.path.join(run.logs, "server.log")
        dialog_seen = False
        while not run._find_in(log, "fault lifted: stopped", mark):
            check(time.monotonic() - stopped < OUTAGE + 30, "the server did not lift its fault")
            # Asked twice before it counts as gone: an AT-SPI call can miss a node while the dialog opens.
            if not shown(run, SIGN):
                time.sleep(1)
                check(shown(run, SIGN), "the sign went %.0f s into the outage" % (time.monotonic() - stopped))
            if not dialog_seen and shown(run, DIALOG):
                dialog_seen = True
                run.find("push button", "Configure the network", timeout=10)
                run.shot("connectivity dialog")
            time.sleep(1)
        back = time.monotonic()
        check(dialog_seen, "no connectivity dialog in %d s of outage" % OUTAGE)
        after = run.raise_fall()["room"]

        def right():
            return (all(card_alerting(run, r) for r in during + [after]) and not card_alerting(run, before)
                    and not shown(run, DIALOG) and not shown(run, SIGN))
        run._wait(right, WITHIN, "the dialog and the sign gone and the grid showing every fall and the handled "
                  "one within %d s (%s, %s, %s)" % (WITHIN, during, after, before))
        print("e2e: the grid was right %.1f s after the servers' return" % (time.monotonic() - back))
        run.shot("after the outage")
        # It stays right across the kiosk's next polls.
        seen = run.server_log_size()
        for poll in range(STAY_POLLS):
            seen = run.wait_server_log("POST /short-polling 200", timeout=60, since=seen)
            check(right(), "the grid went wrong again after poll %d following the servers' return" % (poll + 1))
        run.shot("still right")


main(scenario)
