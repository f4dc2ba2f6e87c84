"""An installer signs in: the top bar holds no Bluetooth discovery chip away from the Sotra pages. On the network
configurations ("/admin/sotra/network") the chip stands in the top bar with its state in its description; pressing
it forces a discovery window and it stays, its state read again."""
import sys

from tevra_e2e import Run, check, log_in, main, open_from_drawer, size_argument

ADMIN = "admin@horizon.demo.example"
CHIP = "Bluetooth discovery"


def chip_in_top_bar(run):
    chips = [c for c in run.find_all("push button", CHIP) if c.position[1] < 60]
    return chips[0] if chips else None


def scenario():
    size = size_argument(sys.argv)
    with Run("installer_chips", size=size) as run:
        log_in(run, ADMIN)
        run.find("push button", "Menu", timeout=40)
        check(chip_in_top_bar(run) is None, "no Bluetooth chip on the home page's top bar")
        run.shot("home without chip")

        open_from_drawer(run, "Networks", max_x=60)
        run.find("list item", "Demo-horizon", timeout=40)
        chip = run._wait(lambda: chip_in_top_bar(run), 20, "the Bluetooth chip in the top bar")
        check((chip.description or "").startswith("BT scan: ") and "tap to force a cycle" in chip.description,
              "the chip's state in its description: %r" % chip.description)
        run.shot("network page with chip")

        run.click(chip, step="chip pressed")
        after = run._wait(lambda: chip_in_top_bar(run), 20, "the chip after the tap")
        check((after.description or "").startswith("BT scan: "), "the chip reads its state again after the tap")


if __name__ == "__main__":
    main(scenario)
