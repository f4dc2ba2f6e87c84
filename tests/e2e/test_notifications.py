"""An administrator opens Notifications from the drawer: the seeded channels and the coverage banner with its
room count; typing "sms" narrows the list; deleting the webhook through its confirmation removes it on the
server and from the list."""
import os
import re
import sys

from tevra_e2e import Run, check, log_in, main, open_from_drawer, size_argument

ADMIN = "admin@tilleuls.demo.example"
SEEDED = ("Appel de nuit", "Appel direction", "E-mail équipe de jour", "SMS Aile Sud", "Webhook astreinte")
BANNER = re.compile(r"^(\d+) rooms are not covered by any notification")




def deleted_on_server(run, since):
    with open(os.path.join(run.logs, "server.log"), "rb") as f:
        f.seek(since)
        return re.search(rb"DELETE \S*/notificationchannel/\S+ 200", f.read()) is not None


def rows_shown(run):
    return sorted(n.name for n in run.find_all("list item", None) if n.name in SEEDED)


def scenario():
    size = size_argument(sys.argv)
    name = "notifications" if size == (1280, 800) else "notifications_%dx%d" % size
    with Run(name, size=size) as run:
        log_in(run, ADMIN)
        open_from_drawer(run, "Notifications")
        run._wait(lambda: rows_shown(run) == sorted(SEEDED), 40, "the seeded channels: %s" % (SEEDED,))
        banner = run.find("push button", BANNER, timeout=20)
        rooms = int(BANNER.search(banner.name).group(1))
        check(rooms > 0, "the banner counts no room: %r" % banner.name)
        run.shot("channels and banner")
        run.click(banner)
        # The gap lines: an alert kind, its times and its rooms.
        run.find("label", re.compile(r"^Chambre \d+"), timeout=10)
        run.shot("banner expanded")
        run.click(run.find("push button", BANNER), step="banner collapsed")

        search = run.find("text", "Search")
        run.click(search)
        run.type("sms")
        run._wait(lambda: rows_shown(run) == ["SMS Aile Sud"], 20, "the search to narrow the list to the SMS channel")
        run.shot("search sms")
        for _ in "sms":
            run.key("BackSpace")
        run._wait(lambda: rows_shown(run) == sorted(SEEDED), 20, "every channel back once the search is cleared")

        row = run.find("list item", "Webhook astreinte")
        run.click(run.find("push button", "Delete", root=row), step="delete pressed")
        dialog = run.find("dialog", None)
        check(run.find_all("label", re.compile(r'"Webhook astreinte"'), root=dialog), "the dialog names the webhook")
        mark = run.server_log_size()
        run.click(run.find("push button", "Delete", root=dialog))
        # The banner lives seconds: looked for first, the server's answer and the list after.
        run.transient("Notification deleted successfully")
        run.shot("deletion confirmed")
        run._wait(lambda: deleted_on_server(run, mark), 20, "the server to answer the deletion with 200")
        run.gone("dialog", None, timeout=20)
        run._wait(lambda: "Webhook astreinte" not in rows_shown(run), 20, "the webhook to leave the list")
        check(rows_shown(run) == sorted(s for s in SEEDED if s != "Webhook astreinte"),
              "the other channels stay: %s" % rows_shown(run))
        run.shot("webhook deleted")


main(scenario)
