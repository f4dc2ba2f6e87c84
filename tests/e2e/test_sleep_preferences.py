"""On the kiosk, the details of a sleeping room show the last night the server analysed: its efficiency, time
in bed and timeline. The room's notifications link opens the preferences panel; e-mail switched off and saved
reaches the server, and the panel opened again shows it off."""
import re

from tevra_e2e import Run, check, kiosk_grid, main, size_argument

ROOM = "Chambre 203"
NURSE = "infirmier@tilleuls.demo.example"
PASSWORD = "demo-pass-27"


def scenario():
    import sys
    with Run("sleep_preferences", kiosk=True, size=size_argument(sys.argv)) as run:
        kiosk_grid(run)
        run.wait_server_log("stream opened for tilleuls (kiosk)", timeout=60)
        # A message about the room gives its details a notifications section, with the preferences link.
        run.post_message("Night check", room=ROOM, content="Look in at 02:00")
        card = run.find("push button", "Night check", timeout=40)
        run.click(run.find("label", "View", root=card), step="view pressed")
        run.find("label", "Personal login", timeout=20)
        run.click(run.find("text", "E-mail", timeout=20))
        run.type(NURSE)
        run.key("Return")
        run.type(PASSWORD)
        run.key("Return", step="signed in")
        run.click(run.find("push button", "Not now", timeout=30), step="no pattern")
        details = run.find("dialog", "SensorDetails", timeout=30)
        run._wait(lambda: run.find_all(None, re.compile(r"^%s\b" % ROOM), root=details), 10,
                  "the room details to name %s" % ROOM)

        # The sleep card: the server's latest night (listed second of three) is the one shown.
        title = run.find("label", "Last night", timeout=30, root=details, showing=False)
        run.scroll_into_view(title)
        run.find("label", "86", timeout=10, root=details, showing=False)
        run.find("label", "7h 05m", timeout=10, root=details, showing=False)
        run.find("label", "Night timeline", timeout=10, root=details, showing=False)
        run.shot("sleep card")

        link = run.find("push button", "Manage notification preferences", timeout=20, root=details, showing=False)
        run.scroll_into_view(link)
        run.click(link, step="preferences link")
        panel = run.find("dialog", "NotificationPreferences", timeout=20)
        email = run.find("toggle button", "E-mail", timeout=30, root=panel)
        check(email.checked, "e-mail is off for a user with no stored preferences")
        run.click(email, step="e-mail off")
        run.find("label", "You have unsaved changes", timeout=10, root=panel)
        mark = run.server_log_size()
        run.click(run.find("push button", "Save changes", root=panel))
        # The banner lives seconds: looked for first, the server's log after.
        run.transient("Preferences saved")
        run.shot("saved")
        run.wait_server_log("notification preferences of %s for tilleuls: email off, push on" % NURSE,
                            timeout=20, since=mark)
        run.gone("label", "You have unsaved changes", timeout=10)

        run.click(run.find("push button", "Close", root=panel), step="panel closed")
        run.gone("dialog", "NotificationPreferences", timeout=20)
        link = run.find("push button", "Manage notification preferences", timeout=20, root=details, showing=False)
        run.scroll_into_view(link)
        run.click(link, step="preferences again")
        panel = run.find("dialog", "NotificationPreferences", timeout=20)
        email = run.find("toggle button", "E-mail", timeout=30, root=panel)
        check(not email.checked, "the panel opened again shows e-mail on")
        run.shot("reopened")


main(scenario)
