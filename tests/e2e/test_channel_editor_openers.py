"""The notification channel editor opened from outside the notifications screen. A medical administrator opens
Events, switches to the notification events and presses the name of the night call channel in a row: the
editor opens on that channel; renamed and saved, the server holds the new label, and the channel's sensor
reorientation and defect relays (which the form does not offer for a call) stay on. Then a room of the home
grid, the event video panel of its first event, and in the alert's notification history the call channel's
name: the editor opens on the same channel, and a second rename is saved the same way."""
import re

from tevra_e2e import Run, check, log_in, main, open_from_drawer, room_card

MEDADMIN = "medadmin@tilleuls.demo.example"
NIGHT_CALL = "Appel de nuit"
FROM_EVENTS = "Appel de nuit (événements)"
FROM_HISTORY = "Appel de nuit (historique)"
ROOM = "Chambre 203"
PERIODS = re.compile(r"^(Today|Yesterday|Last 7 days|Last 30 days|Older)$")
REORIENTATION, DEFECT = 6, 7


def channels(run):
    return run.control("GET", "/channels?organization=tilleuls")


def night_call(run):
    """The server's night call channel (the organization's first call channel), whatever its label now."""
    calls = [c for c in channels(run) if c["type"] == 0 and c["enabled"]]
    check(calls, "no call channel on the server")
    return calls[0]


def rename_in_editor(run, oid, label):
    """In the open editor: the label typed over, saved; the server holds `label` on channel `oid`, its sensor
    relays unchanged, and the editor closes."""
    field = run.find("text", "Label", timeout=30)
    run.shot("editor open (%s)" % label)
    run.click(field)
    run._rawinput().keyCombo("<Control>a")
    run.type(label)
    save = run.find("push button", "Save changes")
    run._wait(lambda: save.sensitive, 20, "the save button to be enabled")
    run.click(save, step="save pressed")

    def saved():
        held = [c for c in channels(run) if c["oid"] == oid]
        return held[0] if held and held[0]["label"] == label else None
    held = run._wait(saved, 30, "the server to hold the label %r" % label)
    check(held["switches"][REORIENTATION] and held["switches"][DEFECT],
          "the sensor reorientation and defect relays were switched off: %r" % held["switches"])
    check(held["switches"][0], "the fall relay was switched off: %r" % held["switches"])
    run.gone("push button", "Save changes", timeout=20)
    run.shot("saved (%s)" % label)


def scenario():
    with Run("channel_editor_openers", size=(1280, 800)) as run:
        before = night_call(run)
        check(before["label"] == NIGHT_CALL, "the night call is %r" % before["label"])
        check(before["switches"][REORIENTATION] and before["switches"][DEFECT],
              "the demonstration's night call relays no sensor reorientation or defect: %r" % before["switches"])
        log_in(run, MEDADMIN)

        # The events screen's notification events: the channel's name opens its editor.
        open_from_drawer(run, "Events")
        run._wait(lambda: run.find_all("label", PERIODS), 90, "the period sections")
        mark = run.server_log_size()
        run.click(run.find("push button", "View notification events", timeout=20), step="notification mode")
        run.wait_server_log("/report/notification-events 200", timeout=60, since=mark)

        def channel_link():
            shown = [b for b in run.find_all("push button", NIGHT_CALL) if run.on_screen(b, whole=True)]
            return shown[0] if shown else None
        run.click(run._wait(channel_link, 40, "a notification of %r on screen" % NIGHT_CALL), step="channel pressed")
        rename_in_editor(run, before["oid"], FROM_EVENTS)

        # An alert's notification history: the call channel's name opens the same editor.
        open_from_drawer(run, "Kiosk")
        card = room_card(run, ROOM, timeout=90)
        run.scroll_into_view(card)
        run.click(card, step="room opened")
        details = run.find("dialog", "SensorDetails", timeout=30)
        video = re.compile(r"^(Watch video|Video)$")

        def video_button():
            found = run.find_all("label", video, root=details, showing=False)
            if not found:
                return None
            run.scroll_into_view(found[0])
            again = run.find_all("label", video, root=details, showing=False)
            return again[0] if again and run.on_screen(again[0]) else None
        run.click(run._wait(video_button, 60, "the event's video button on screen"), step="watch video")
        run._wait(lambda: len(run.find_all("dialog", "SensorDetails")) > 1, 20, "the event video panel")
        panel = run.find_all("dialog", "SensorDetails")[-1]
        run.find("label", "Notification history", timeout=30, root=panel, showing=False)
        # The call's channel is named as it was at the time of the call.
        link = run.find("push button", "Équipe de nuit", timeout=30, root=panel, showing=False)
        run.scroll_into_view(link)
        run.shot("notification history")
        run.click(link, step="history channel pressed")
        rename_in_editor(run, before["oid"], FROM_HISTORY)
        check(not [c for c in channels(run) if c["label"] in (NIGHT_CALL, FROM_EVENTS)],
              "a second channel kept an old label: %r" % [c["label"] for c in channels(run)])


main(scenario)
