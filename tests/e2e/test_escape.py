"""Escape cancels whatever stands over the page, as a person expects of a desktop program: the drawer, the profile
menu, a care unit's side panel and a confirmation (the user is not deleted); a changed form asks first, and Escape
on that question keeps the form as typed. A panel's ✕, over the profile button, closes the panel alone."""
import sys

from tevra_e2e import Run, check, drawer_entry, log_in, main, open_from_drawer, size_argument

ADMIN = "admin@tilleuls.demo.example"
DOCTOR = "medecin@tilleuls.demo.example"


def users_held(run):
    return {u["username"] for u in run.control("GET", "/users?organization=tilleuls")}


def escape(run, step):
    run.key("Escape", step=step)


def scenario():
    with Run("escape", size=size_argument(sys.argv)) as run:
        log_in(run, ADMIN)

        # The drawer.
        run.click(run.find("push button", "Menu", timeout=30))
        entry = drawer_entry(run, "Care units")
        run._wait(lambda: run.on_screen(entry, whole=True), 10, "the drawer to open")
        escape(run, "drawer escaped")
        run._wait(lambda: not [b for b in run.find_all("push button", "Care units") if b.position[0] < 40], 10,
                  "the drawer to close")

        # The profile menu.
        run.click(run.find("push button", "Profile", timeout=20), step="profile menu")
        run.find("push button", "Change password", timeout=10)
        escape(run, "profile menu escaped")
        run.gone("push button", "Change password", timeout=10)

        # A side panel.
        open_from_drawer(run, "Care units")
        row = run.find("list item", "Aile Nord", timeout=40)
        run.click(run.find("push button", "Edit", root=row), step="panel opened")
        # The panel is announced by its title, the unit's name.
        run.find("dialog", "Aile Nord", timeout=20)
        escape(run, "panel escaped")
        run.gone("dialog", "Aile Nord", timeout=10)

        # A confirmation: cancelled, nothing deleted.
        open_from_drawer(run, "Users")
        row = run.find("list item", DOCTOR, timeout=40)
        run.click(run.find("push button", "Delete", root=row), step="delete pressed")
        run.find("dialog", "Delete user", timeout=20)
        escape(run, "confirmation escaped")
        run.gone("dialog", "Delete user", timeout=10)
        check(DOCTOR in users_held(run), "Escape deleted the user")

        # A changed form asks; Escape on the question keeps the form as typed.
        row = run.find("list item", DOCTOR, timeout=20)
        run.click(run.find("push button", "Edit", root=row), step="edit pressed")
        first = run.find("text", "First name", timeout=20)
        run.click(first)
        run.type("x")
        run._wait(lambda: (first.text or "").endswith("x"), 10, "the typed letter")
        escape(run, "changed form escaped")
        run.find("dialog", "Unsaved changes", timeout=10)  # the question is announced by its title
        run.find("push button", "Leave", timeout=10)
        escape(run, "question escaped")
        run.gone("push button", "Leave", timeout=10)
        check((run.find("text", "First name").text or "").endswith("x"), "the form lost what was typed")
        escape(run, "asked again")
        run.click(run.find("push button", "Leave", timeout=10), step="left")
        run.gone("text", "First name", timeout=10)

        # The panel's ✕ stands over the profile button: a press on it closes the panel and nothing else.
        row = run.find("list item", DOCTOR, timeout=20)
        run.click(run.find("push button", "Edit", root=row), step="edit again")
        run.find("text", "First name", timeout=20)
        close = [b for b in run.find_all("push button", "Close") if run.on_screen(b)]
        check(close, "the panel's close button")
        run.click(close[-1], step="closed with its cross")
        run.gone("text", "First name", timeout=10)
        run._wait(lambda: True, 1, "")
        check(not run.find_all("push button", "Change password"), "the press went through to the profile menu")


main(scenario)
