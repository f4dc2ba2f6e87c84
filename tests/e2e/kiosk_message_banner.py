"""A message to the whole organization, posted while the kiosk shows its rooms: the banner over the grid shows
its title and text at once (the core stream tells of it), and its cross dismisses it on the server and takes it
away."""
import sys

from tevra_e2e import Run, kiosk_grid, main, size_argument

TITLE = "Coupure réseau ce soir"
CONTENT = "Le Wi-Fi sera coupé de 22 h à 23 h."


def scenario():
    size = size_argument(sys.argv)
    with Run("kiosk_message_banner", kiosk=True, size=size) as run:
        kiosk_grid(run)
        # Posted once the kiosk listens: the core stream tells of it.
        run.wait_server_log("stream opened for tilleuls (kiosk)", timeout=60)
        message = run.control("POST", "/messages", {"organization": "tilleuls", "organizationWide": True,
                                                    "title": TITLE, "content": CONTENT})
        title = run.find("label", TITLE, timeout=30)
        run.find("label", CONTENT, timeout=10)
        run._settled_extents(title)  # the banner has slid down
        run.shot("banner")
        # The banner's own cross: the one in the strip that holds the title.
        strip = title.parent
        while strip is not None and not run.find_all("push button", "Dismiss", root=strip):
            strip = strip.parent
        mark = run.server_log_size()
        run.click(run.find("push button", "Dismiss", root=strip, timeout=10))
        run.wait_server_log("POST /message/%s/dismiss 200" % message["id"], timeout=20, since=mark)
        run.gone("label", TITLE, timeout=20)
        run.shot("banner dismissed")


main(scenario)
