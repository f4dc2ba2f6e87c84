"""The Pivar shell's file transfers as the maker's support uses them on a sensor of "tilleuls": a file of the run's
home chosen in the file dialog and sent to the sensor under a remote path (the relay takes it in chunks and says
where it went); `cat` of that path then answers the file's text from the sensor; the same path downloaded, its
save dialog dismissed, lands in the run's Downloads with the same bytes."""
import hashlib
import os
import re
import sys

from tevra_e2e import Run, check, main, open_sensor_panel, size_argument

ROOM = "Chambre 204"
TEXT = "e2e transfer 4217"
REMOTE = "/tmp/e2e-transfer.txt"


def scenario():
    size = size_argument(sys.argv)
    name = "shell_transfer" if size == (1280, 800) else "shell_transfer_%dx%d" % size
    with Run(name, size=size) as run:
        local = os.path.join(run.home, "e2e-transfer.txt")
        with open(local, "w") as f:
            f.write(TEXT + "\n")
        downloads = os.path.join(run.home, "Downloads")
        os.makedirs(downloads, exist_ok=True)

        panel = open_sensor_panel(run, ROOM)
        tile = run.find("push button", "Pivar shell", root=panel, timeout=30, showing=False)
        run.scroll_into_view(tile)
        run.click(tile, step="pivar shell pressed")
        shell = run.find("dialog", "PivarShellDialog", timeout=30)
        run.find("label", "ONLINE", root=shell, timeout=30)

        # Upload: the file picked by its path in the file dialog, the remote path typed, Send.
        run.click(run.find("push button", re.compile(r"^Send a file to the "), root=shell, timeout=20),
                  step="upload pressed")
        run.click(run.find("push button", "Choose a file…", timeout=20), step="file dialog")
        run.find("push button", "Open", timeout=30)
        run._rawinput().keyCombo("<Control>l")
        run.type(local)
        run.key("Return", step="file chosen")
        run.gone("push button", "Open", timeout=20)
        path = run.find("text", "Remote path", timeout=10)
        run.click(path)
        run._rawinput().keyCombo("<Control>a")
        run.type(REMOTE)
        mark = run.server_log_size()
        run.click(run.find("push button", "Send", timeout=10), step="sent")
        sent = run.find("label", re.compile(r"^Sent .* → %s\n" % re.escape(REMOTE)), timeout=60)
        digest = hashlib.md5(open(local, "rb").read()).hexdigest()
        check(("md5: " + digest) in sent.name, "the sent file's md5 is not %s: %r" % (digest, sent.name))
        run.wait_server_log("pivar ", timeout=10, since=mark)
        run.shot("uploaded")
        # The dialog's own Close, under its result (the panel behind has one too).
        (_, sy), _ = run.extents(sent)
        close = run._wait(lambda: [b for b in run.find_all("push button", "Close") if 0 < b.position[1] - sy < 120][:1],
                          10, "the upload dialog's Close")[0]
        run.click(close, step="upload closed")
        run.gone("label", re.compile(r"^Sent .* → "), timeout=10)

        # The sensor holds it: `cat` answers its text.
        prompt = run.find("text", re.compile(r"^Enter a command"), root=shell, timeout=20)
        run.click(prompt)
        run.type("cat " + REMOTE)
        mark = run.server_log_size()
        run.key("Return")
        run.wait_server_log("cat " + REMOTE, timeout=30, since=mark)
        run.find("label", re.compile(r"^%s\s*$" % re.escape(TEXT)), root=shell, timeout=30)
        run.shot("cat answered")

        # Download: the same path, the save dialog dismissed: the file lands in Downloads.
        run.click(run.find("push button", re.compile(r"^Download a file from the "), root=shell, timeout=20),
                  step="download pressed")
        field = run.find("text", "Remote path", timeout=10)
        run.click(field)
        run._rawinput().keyCombo("<Control>a")
        run.type(REMOTE)
        run.click(run.find("push button", "Download", timeout=10), step="download asked")
        run.find("push button", "Save", timeout=60)
        run.key("Escape", step="save dialog dismissed")
        saved = run._wait(lambda: [f for f in os.listdir(downloads) if not f.startswith(".")], 60,
                          "the file in Downloads")
        run.find("label", re.compile(r"^Saved: .*%s$" % re.escape(saved[0])), timeout=20)
        data = open(os.path.join(downloads, saved[0]), "rb").read()
        check(data.rstrip(b"\n") == TEXT.encode(), "the downloaded file holds %r" % data[:80])
        run.shot("downloaded")


if __name__ == "__main__":
    main(scenario)
