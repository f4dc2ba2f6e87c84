"""The maker's support opens Troubleshooting for Résidence Horizon, an organization not its own: the two rooms
whose sensor has an open ticket are listed (the open tickets are asked for that organization, not the maker's
own), and no line shows the model's placeholder "wtf" for a name or a serial."""
import sys

from tevra_e2e import Run, check, log_in, main, size_argument

SUPPORT = "support@karvo.demo.example"


def card(run, title, timeout=30):
    return run.find("panel", title, timeout=timeout, showing=False)


def lines(run, root):
    return sorted(n.name for n in run.find_all("list item", None, root=root, showing=False))


def scenario():
    with Run("troubleshooting_maker", size=size_argument(sys.argv)) as run:
        log_in(run, SUPPORT)
        tile = run.find("push button", "Résidence Horizon", timeout=60, showing=False)
        run.scroll_into_view(tile)
        run.click(tile, step="organization chosen")
        # The maker's drawer is longer than the window: its entry is scrolled to, as a person does.
        run.click(run.find("push button", "Menu", timeout=30))
        entry = run._wait(lambda: [b for b in run.find_all("push button", "Troubleshooting", showing=False)
                                   if b.position[0] < 60] or None, 20, "the drawer's Troubleshooting entry")[0]
        run.scroll_into_view(entry, whole=True)
        run.click(entry, step="drawer")
        run.find("label", "Troubleshooting", timeout=30)
        seed = run.control("GET", "/troubleshooting?organization=horizon")
        expected = sorted(t["room"] for t in seed["openTickets"])
        check(len(expected) == 2, "the seed has two open tickets naming horizon's sensors: %r" % expected)
        run._wait(lambda: lines(run, card(run, "With an open ticket")) == expected, 40,
                  "the open tickets' rooms %r (listed: %r)" % (expected, lines(run, card(run, "With an open ticket"))))
        run.shot("tickets")
        shown = [n.name for n in run.find_all("label", None, showing=False)]
        check("wtf" not in shown, "a line shows the placeholder 'wtf'")


main(scenario)
