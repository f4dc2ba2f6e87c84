"""A kiosk with nobody signed in opens a page kept for signed-in staff (a video link from an alert message
opens the events list): the kiosk keeps showing its rooms behind the personal login, never a page that is not
there; closing the login goes back to the kiosk page."""
from tevra_e2e import Run, check, main

NOT_AVAILABLE = "This screen is not available yet"


def scenario():
    with Run("kiosk_guarded_page", kiosk=True, start_tevra=False) as run:
        run.start(extra_args=["tevra://video/demo-alert?o=tilleuls"])
        run.wait_output("[REDIRECT] /insights/alert-list (user: false, kiosk: true", timeout=90)
        run.find("label", "Personal login", timeout=30)
        # Behind the dialog: the kiosk's own page with its rooms.
        run.find("label", "Rooms under monitoring", timeout=30)
        run.find("label", "Chambre 201", timeout=60)
        check(not run.find_all("label", NOT_AVAILABLE, showing=False), "a placeholder page is behind the login")
        run.shot("login over the kiosk")

        mark = run.output_size()
        run.click(run.find("push button", "Close"), step="login closed")
        run.gone("label", "Personal login", timeout=10)
        run.wait_output("[REDIRECT] /kiosk (user: false, kiosk: true", timeout=10, since=mark)
        run.find("label", "Chambre 201", timeout=20)
        check(not run.find_all("label", NOT_AVAILABLE, showing=False), "a placeholder page is shown")
        run.shot("kiosk page")


main(scenario)
