"""A sensor on the guests' network although its room's last configuration targets the residence's: the maker's
support opens Chambre 201 from the Sensors screen, whose sensor settings'  configuration status offers "Force up". The dialog names the
target and the current networks; cancelled, nothing is sent; pressed again and confirmed, the server is asked to
bring the configuration's connection up on the sensor and says it did."""
from tevra_e2e import Run, check, log_in, main, open_from_drawer

SUPPORT = "support@karvo.demo.example"

ROOM = "Chambre 201"
TITLE = "Force up the Wi-Fi configuration"


def skip_prompts(run):
    """The Bluetooth auto-apply runs while the Sensors screen is shown: its offers are answered "Skip"."""
    for _ in range(5):
        skips = run.find_all("push button", "Skip")
        if not skips:
            return
        run.click(skips[0], step="auto-apply offer skipped")
        run.gone("push button", "Skip", timeout=10)


def open_panel(run):
    log_in(run, SUPPORT)
    tile = run.find("push button", "Résidence Les Tilleuls", timeout=60, showing=False)
    run.scroll_into_view(tile)
    run.click(tile, step="organization chosen")
    open_from_drawer(run, "Sensors", max_x=60)
    skip_prompts(run)
    run.click(run.find("push button", "Aile Nord", timeout=60), step="Aile Nord opened")
    skip_prompts(run)
    row = run.reach("push button", ROOM, timeout=60)
    run.click(row, step="%s pressed" % ROOM)
    return run.find("dialog", "SensorEdit", timeout=30)


def force_up(run, panel, step):
    skip_prompts(run)
    button = run.find("push button", "Force up", root=panel, timeout=30, showing=False)
    run.scroll_into_view(button, whole=True)
    run._wait(lambda: button.sensitive, 20, "the force up button")
    run.click(button, step=step)
    run.find("label", TITLE, timeout=20)


def scenario():
    with Run("sensor_force_up", size=(1280, 800)) as run:
        panel = open_panel(run)
        force_up(run, panel, "force up pressed")
        run.find("label", "Target network", timeout=10)
        run.find("label", "Current network", timeout=10)
        run.find("label", "Invites-tilleuls", timeout=20)
        run.shot("force up asked")
        mark = run.server_log_size()
        skip_prompts(run)
        run.click(run.find_all("push button", "Cancel")[-1], step="cancelled")
        run.gone("label", TITLE, timeout=20)
        with open(run.logs + "/server.log", "rb") as log:
            log.seek(mark)
            check(b"/wifi-up" not in log.read(), "a cancelled force up reached the server")

        force_up(run, panel, "force up pressed again")
        mark = run.server_log_size()
        # The dialog's own button, laid over the panel's of the same name.
        confirm = run._wait(lambda: run.find_all("push button", "Force up")[1:], 10, "the dialog's force up")[-1]
        run.click(confirm, step="confirmed")
        run.transient("Force up sent to the sensor.", timeout=30, showing=False)
        run.gone("label", TITLE, timeout=20)
        run.wait_server_log("/wifi-up 200", timeout=20, since=mark)
        run.shot("force up sent")


main(scenario)
