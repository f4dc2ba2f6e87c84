"""A message to the whole organization, posted while the kiosk shows its rooms: the banner over the grid shows
its title and text at once (the core stream tells of it), whole on the page with the row of message cards under
it, each card as tall as its texts and the row with no scroll bar; its cross dismisses it on the server and takes
it away."""
import sys

from tevra_e2e import Run, check, kiosk_grid, kiosk_page_shows_whole, main, size_argument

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
        check(kiosk_page_shows_whole(run, title), "the banner's title is not whole on the page")
        # The row's cards, whole, one row high: the tallest (the demonstration's message of two lines) is as tall as
        # its texts, with its links right under them.
        card = run.find("push button", TITLE, timeout=10)
        check(kiosk_page_shows_whole(run, card), "the message card is not whole on the page")
        tallest = run.find("push button", "Maintenance planifiée", timeout=10)
        texts = [n for n in run.find_all("label", None, root=tallest) if n.name not in ("View", "Dismiss")]
        dismiss = run.find("push button", "Dismiss", root=tallest, timeout=10)
        (_, text_top), _ = run.extents(texts[0])
        (_, text_y), (_, text_h) = run.extents(texts[-1])
        (_, card_y), (_, card_h) = run.extents(tallest)
        (_, dismiss_y), (_, dismiss_h) = run.extents(dismiss)
        check(dismiss_y - (text_y + text_h) <= 24, "an empty band of %d px between the card's text and its links"
              % (dismiss_y - (text_y + text_h)))
        check(card_y + card_h - (dismiss_y + dismiss_h) <= 16 and text_top - card_y <= 16,
              "the card is taller than its texts")
        row = card.parent
        while row is not None and row.roleName != "scroll pane":
            row = row.parent
        check(not run.find_all("scroll bar", None, root=row), "a scroll bar under a row of cards that fits")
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
