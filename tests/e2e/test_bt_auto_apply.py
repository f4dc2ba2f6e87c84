"""The Bluetooth auto-apply as an installer meets it: admin@tilleuls.demo.example opens Sensors with the
demonstration sensors in Bluetooth range, two of whose rooms wait for "Demo-tilleuls". The first offer is
skipped: nothing reaches that sensor and the server still counts the room as waiting. Meanwhile a colleague
deploys another configuration to that room (the control endpoint), and the installer comes back to Sensors: the
skipped room stays snoozed and the other waiting room is offered. Left alone, the prompt counts down from 5 and
sends the configuration: the demonstration sensor holds the configuration's keyfile with its connection up, the
server has the room's delivery reported over Bluetooth, and the snack bar says so."""
import re
import sys
import time

from tevra_e2e import Run, ScenarioError, check, log_in, main, open_from_drawer, size_argument

ADMIN = "admin@tilleuls.demo.example"
CONFIGURATION = "Demo-tilleuls"
BODY = re.compile(r'^The sensor (\S+) is in Bluetooth range and its room waits for the configuration "(.+)"\. '
                  r'Send it now\?$')
APPLY = re.compile(r"^Apply \((\d)\)$")
APPLIED = "Wi-Fi configuration applied over Bluetooth"


def customization(run, name):
    found = [c for c in run.control("GET", "/customizations?organization=tilleuls") if c["name"] == name]
    check(found, "the server holds no configuration %r" % name)
    return found[0]


def sensors_by_room(run):
    return {s["roomId"]: s for s in run.control("GET", "/bluetooth/sensors") if s["organization"] == "tilleuls"}


def prompt(run, timeout=90):
    """The auto-apply prompt now showing: its Skip button and the sensor and configuration it names."""
    skip = run.find("push button", "Skip", timeout=timeout)
    body = run.find("label", BODY, timeout=5)
    host, configuration = BODY.search(body.name).groups()
    return skip, host, configuration


def apply_label(run):
    """The seconds the prompt's apply button shows, or None once the prompt has gone."""
    # The button the lookup matched may be dropped before its name is read again: then it is looked up anew.
    for _ in range(3):
        buttons = run.find_all("push button", APPLY)
        if not buttons:
            return None
        for button in buttons:
            name = Run._name_or_none(button)
            if name is not None and APPLY.search(name):
                return int(APPLY.search(name).group(1))
    return None


def scenario():
    with Run("bt_auto_apply", size=size_argument(sys.argv), env={"ENABLE_LOG_USER": "true"}) as run:
        waiting = customization(run, CONFIGURATION)["pendingRoomIds"]
        in_range = sensors_by_room(run)
        check(len(waiting) == 2 and all(r in in_range for r in waiting),
              "the rooms waiting for %s are in Bluetooth range: %r" % (CONFIGURATION, waiting))
        check(not any(in_range[r]["keyfiles"] for r in waiting), "a waiting sensor holds a keyfile already")
        room_of = {in_range[r]["hostname"]: r for r in waiting}

        log_in(run, ADMIN)
        run.find("push button", "Menu", timeout=40)
        open_from_drawer(run, "Sensors", max_x=60)
        run.wait_output("BtAutoApplyService: started", timeout=30)

        # The first offer, skipped: the countdown stops and nothing goes to the sensor.
        skip, skipped_host, configuration = prompt(run)
        mark = run.server_log_size()
        run.click(skip, step="first offer skipped")
        check(skipped_host in room_of, "the offer names a waiting room's sensor: %r" % skipped_host)
        check(configuration == CONFIGURATION, "the offer names %r" % configuration)
        run.gone("push button", APPLY, timeout=10)
        run.wait_output("BtAutoApplyService: dismissed by operator for %s (snoozed 1h)" % skipped_host, timeout=20)
        skipped_room = room_of[skipped_host]
        check(not sensors_by_room(run)[skipped_room]["keyfiles"], "a skipped offer reached the sensor")
        check(skipped_room in customization(run, CONFIGURATION)["pendingRoomIds"], "the skipped room still waits")
        run.shot("offer skipped")

        # Another configuration for the skipped room, read when the installer opens Sensors again.
        run.control("POST", "/customizations", {"organization": "tilleuls", "name": "Demo-tilleuls-5G",
                                                "psk": "demo-wifi-5g", "rooms": [skipped_room]})
        since = run.output_size()
        open_from_drawer(run, "Kiosk")
        run.wait_output("KioskPage: showing", timeout=60, since=since)
        open_from_drawer(run, "Sensors", max_x=60)

        # The other waiting room is offered; left alone, its countdown runs down and applies.
        skip, host, configuration = prompt(run)
        check(host != skipped_host, "the skipped room was offered again within the hour")
        check(host in room_of and configuration == CONFIGURATION, "the offer: %s for %s" % (configuration, host))
        seen = []
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            n = apply_label(run)
            if n is None:
                break
            if not seen or seen[-1] != n:
                seen.append(n)
                if len(seen) == 2:
                    run.shot("countdown running")
            time.sleep(0.1)
        else:
            raise ScenarioError("the prompt was still there 30 s after it opened: %r" % seen)
        run.transient(APPLIED, timeout=60)
        check(len(seen) >= 2 and seen == sorted(seen, reverse=True) and seen[0] <= 5 and seen[-1] >= 1,
              "the apply button counted down the seconds: %r" % seen)
        run.shot("applied")

        # On the sensor: the configuration's keyfile, its connection up. On the server: the delivery reported.
        delivered_room = room_of[host]
        sensor = sensors_by_room(run)[delivered_room]
        check(sensor["keyfiles"] == {CONFIGURATION + ".nmconnection": customization(run, CONFIGURATION)["data"]},
              "the sensor's keyfiles: %r" % sensor["keyfiles"])
        check(sensor["activeConnection"] == CONFIGURATION, "the connection brought up: %r" % sensor["activeConnection"])
        run.wait_server_log("/applied 200", timeout=30, since=mark)
        held = customization(run, CONFIGURATION)
        check(held["pendingRoomIds"] == [skipped_room], "the rooms still waiting: %r" % held["pendingRoomIds"])
        check({"roomId": delivered_room, "description": "Applied over Bluetooth"} in held["events"],
              "the server's events for %s: %r" % (delivered_room, held["events"][-3:]))
        check(not sensors_by_room(run)[skipped_room]["keyfiles"], "the skipped sensor was sent a keyfile")


if __name__ == "__main__":
    main(scenario)
