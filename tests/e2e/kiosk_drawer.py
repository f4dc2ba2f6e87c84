"""The kiosk's menu button as a carer uses it: held three seconds and let go it opens nothing (neither the network
page nor the drawer); held four and a half seconds it opens the network page, and not the drawer;
the page cancelled leaves the grid with nothing over it. A tap asks for a personal login and opens the drawer; a
press on the grid beside the drawer closes it without opening the room under the press, and the menu button
closes the drawer it opened."""
import sys
import time

from tevra_e2e import DEMO_PASSWORD, Run, check, drawer_open, kiosk_grid, main, press_answers, size_argument

NURSE = "infirmier@tilleuls.demo.example"
SHORT_HOLD = 3.0  # seconds: a finger resting on the button, let go before the network shortcut
HOLD = 4.5  # seconds: a press held on purpose, past the shortcut's 4 s


def hold(run, node, seconds):
    (x, y), (w, h) = run.extents(node)
    raw = run._rawinput()
    raw.press(int(x + w / 2), int(y + h / 2))
    time.sleep(seconds)
    raw.release(int(x + w / 2), int(y + h / 2))


def scenario():
    size = size_argument(sys.argv)
    with Run("kiosk_drawer_%dx%d" % size, kiosk=True, size=size) as run:
        kiosk_grid(run)
        press_answers(run)  # the program takes presses: one it missed would prove nothing below
        menu = run.find("push button", "Menu")
        since = run.output_size()
        hold(run, menu, SHORT_HOLD)
        # The program's own word that it saw the release before the shortcut: only then is "nothing" a finding.
        run.wait_output("Menu button held and let go before the network shortcut", since=since)
        run.shot("held three seconds")
        check(not run.find_all("label", "Network configuration"), "a press held 3 s opened the network page")
        check(not drawer_open(run), "a press held 3 s opened the drawer")
        check(not run.find_all("label", "Personal login"), "a press held 3 s asked for a personal login")
        hold(run, menu, HOLD)
        run.find("label", "Network configuration", timeout=20)
        run.shot("network page")
        time.sleep(1)
        check(not drawer_open(run), "the long press opened the drawer too")
        check(not run.find_all("label", "Personal login"), "the long press asked for a personal login")
        run.click(run.find("push button", "Cancel"), step="page cancelled")
        run.gone("label", "Network configuration", timeout=20)
        time.sleep(1)
        check(not drawer_open(run), "the drawer is over the grid after the network page")

        # A tap: the personal login first, then the drawer.
        run.click(run.find("push button", "Menu"))
        run.find("label", "Personal login", timeout=20)
        run.click(run.find("text", "E-mail", timeout=20))
        run.type(NURSE)
        run.key("Return")
        run.type(DEMO_PASSWORD)
        run.key("Return", step="signed in")
        not_now = run.find_all("push button", "Not now")
        try:
            run.click(run.find("push button", "Not now", timeout=20), step="no pattern")
        except Exception:
            pass  # no pattern offer on this machine
        run._wait(lambda: drawer_open(run), 30, "the drawer to open")
        run.shot("drawer open")

        # A press on the grid beside the drawer closes it, and opens no room.
        wx, wy, ww, wh = run.window_box()
        run._rawinput().click(wx + ww * 3 // 4, wy + wh // 2)
        run._wait(lambda: not drawer_open(run), 10, "a press beside the drawer to close it")
        check(not run.find_all("dialog", "SensorDetails"), "the press beside the drawer opened a room")
        run.shot("drawer closed by a press beside it")

        # The menu button opens it and closes it.
        run.click(run.find("push button", "Menu"))
        run._wait(lambda: drawer_open(run), 20, "the drawer to open again")
        run.click(run.find("push button", "Menu"))
        run._wait(lambda: not drawer_open(run), 10, "the menu button to close the drawer")
        run.shot("drawer closed by the menu button")
        del not_now


main(scenario)
