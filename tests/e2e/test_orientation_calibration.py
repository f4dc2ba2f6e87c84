"""Orientation and calibration as the maker's support does them: support@karvo.demo.example opens a Tilleuls
sensor's edit panel; "Orientation help" shows the demonstration bot's frame and a direction hint, and a typed
reply reaches the server; then "Calibrate": the dialog shows the demonstration's live preview; "Calibrate" stays off until a floor IN
and a bed IN point are placed by clicks on the picture; then the server keeps the calibration, the dialog shows
its success, and once closed the panel's history names the calibration with who sent it."""
import re
import sys
import time

from tevra_e2e import Run, check, main, open_sensor_panel, size_argument

ROOM = "Chambre 204"
ACCOUNT = "support@karvo.demo.example"


def scenario():
    size = size_argument(sys.argv)
    name = "orientation_calibration" if size == (1280, 800) else "orientation_calibration_%dx%d" % size
    with Run(name, size=size) as run:
        panel = open_sensor_panel(run, ROOM, account=ACCOUNT)
        # The orientation assistant: the bot's frame and hints, and a reply the server holds.
        tile = run.find("push button", "Orientation help", root=panel, timeout=20, showing=False)
        run.scroll_into_view(tile)
        run.click(tile, step="orientation pressed")
        assistant = run.find("dialog", "OrientationAssistant", timeout=20)
        run.find("label", "● Connected", root=assistant, timeout=30)
        run.find("label", re.compile(r" · \d+%"), root=assistant, timeout=30)
        run.shot("frame and hint")
        reply = run.find("text", "Reply…", root=assistant, timeout=10)
        run.click(reply)
        run.type("Je suis devant le capteur")
        mark = run.server_log_size()
        run.click(run.find("push button", "Send", root=assistant), step="reply sent")
        run.wait_server_log("): Je suis devant le capteur", timeout=30, since=mark)
        run.find("label", "Bien reçu, je regarde l'image.", root=assistant, timeout=20)
        run.click(run.find("push button", "Cancel", root=assistant), step="assistant closed")
        run.gone("dialog", "OrientationAssistant", timeout=20)

        tile = run.find("push button", "Calibrate", root=panel, timeout=20, showing=False)
        run.scroll_into_view(tile)
        run.click(tile, step="calibrate pressed")
        dialog = run.find("dialog", "CalibrationDialog", timeout=20)
        picture = run.find("drawing area", "Sensor preview", root=dialog, timeout=60)
        run.find("push button", "Pause", root=dialog, timeout=30)
        submit = run.find("push button", "Calibrate", root=dialog, timeout=10)
        check(not submit.sensitive, "Calibrate is off without points")
        run.shot("preview")

        (x, y), (w, h) = run._settled_extents(picture)
        run.click(run.find("push button", "Floor IN", root=dialog), step="floor in chosen")
        run._rawinput().click(int(x + w * 0.3), int(y + h * 0.8))
        time.sleep(0.5)
        check(not run.find("push button", "Calibrate", root=dialog).sensitive, "Calibrate is off without a bed point")
        run.click(run.find("push button", "Bed IN", root=dialog), step="bed in chosen")
        run._rawinput().click(int(x + w * 0.6), int(y + h * 0.4))
        run._wait(lambda: run.find("push button", "Calibrate", root=dialog).sensitive, 10, "Calibrate to be on")
        run.shot("points placed")

        mark = run.server_log_size()
        run.click(run.find("push button", "Calibrate", root=dialog), step="calibration sent")
        run.wait_server_log("POST /room/", timeout=30, since=mark)
        run.wait_server_log(ROOM + " calibrated", timeout=30, since=mark)
        run.find("label", "Calibration sent", root=dialog, timeout=30)
        run.shot("calibrated")
        run.click(run.find("push button", "Cancel", root=dialog), step="dialog closed")
        run.gone("dialog", "CalibrationDialog", timeout=20)
        run.find("label", "by " + ACCOUNT, root=panel, timeout=30, showing=False)
        run.shot("history")


if __name__ == "__main__":
    main(scenario)
