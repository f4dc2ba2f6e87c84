"""An installation project started and set up by the maker's support: with Maison Beaulieu current, the set-up
screen has no project yet and offers to start one. The start dialog refuses an address that is not one, then
invites the new project lead it names, picks the organization's administrator as a tech lead, and creates the
project: the server holds it with its lead and its pending invitation, and the checklist shows. The project's
edit dialog then sets the organization's Odoo team and adds a partner by its number; the server's organization
record holds both. A second lead invited from that dialog replaces the first, and the server's project says so."""
import sys

from tevra_e2e import Run, check, log_in, main, open_from_drawer, size_argument

SUPPORT = "support@karvo.demo.example"
ORGANIZATION = ("beaulieu", "Maison Beaulieu")
LEAD = "cheffe.projet@beaulieu.demo.example"
SECOND = "second.lead@beaulieu.demo.example"
TEAM = "7"
PARTNER = ("10665", "Clinique Beaulieu")


def project(run):
    return run.control("GET", "/onboarding-projects?organization=" + ORGANIZATION[0])


def open_edit(run):
    """The project's edit dialog from the set-up screen's pencil, its Odoo ticketing section opened."""
    edit = run.find("push button", "Edit the project", timeout=30)
    run._wait(lambda: edit.sensitive, 30, "the edit button once the project is read")
    run.click(edit, step="edit pressed")
    dialog = run.find("dialog", "EditOnboardingProject", timeout=20)
    odoo = run.find("toggle button", "Odoo Ticketing", root=dialog, timeout=30, showing=False)
    run.scroll_into_view(odoo, whole=True)
    # Opened by its arrow: its title is a box of its own.
    (x, y), (_, h) = run.extents(odoo)
    run._rawinput().click(x + 9, y + h // 2)
    run.shot("odoo ticketing opened")
    return dialog


def in_view(run, role, name, root):
    node = run.find(role, name, root=root, timeout=20, showing=False)
    run.scroll_into_view(node, whole=True)
    return node


def scenario():
    size = size_argument(sys.argv)
    with Run("sotra_onboarding", size=size) as run:
        log_in(run, SUPPORT)
        tile = run.find("push button", ORGANIZATION[1], timeout=60, showing=False)
        run.scroll_into_view(tile)
        run.click(tile, step="organization chosen")
        open_from_drawer(run, "Installation")
        # The screen's own button, below the top bar's pill of the same name.
        start = run._wait(lambda: ([b for b in run.find_all("push button", "Start project") if b.position[1] > 80] or
                                   [None])[0], 40, "the screen's start button")
        run.shot("no project yet")
        run.click(start, step="start pressed")
        dialog = run.find("dialog", "InitOnboardingProject", timeout=20)
        run.shot("start dialog")

        email = in_view(run, "text", "E-mail address", dialog)
        run.click(email)
        run.type("cheffe.projet@")
        run.click(in_view(run, "push button", "Create the project", dialog), step="created with a bad address")
        run.find("label", "This e-mail address is not valid.", root=dialog, timeout=10)
        check(not project(run), "a project was saved with a bad address: %r" % project(run))
        run.click(email)
        run._rawinput().keyCombo("<Control>a")
        run.type(LEAD)
        run.shot("lead typed")
        run.click(in_view(run, "push button", "Create the project", dialog), step="create pressed")
        run.gone("dialog", "InitOnboardingProject", timeout=30)
        held = run._wait(lambda: project(run), 20, "the server to hold the project")
        check(LEAD in held.get("PendingTechLeadEmails", []), "the invited lead pending: %r" % held)
        run.shot("project started")

        # What the IT team must allow, from the checklist's first card.
        run.click(run.find("push button", "Network prerequisites", timeout=20), step="prerequisites opened")
        run.find("label", "Network prerequisites", timeout=20)
        run.shot("prerequisites")
        run.key("Escape", step="prerequisites closed")
        run.gone("push button", "Close", timeout=20)

        # The project's edit dialog: the Odoo team set, and a partner added by its number.
        edit_dialog = open_edit(run)
        # The Odoo block stands off its card's edge as the task matrix does in its own.
        partners = run.find("label", "Odoo Partners", root=edit_dialog, timeout=20, showing=False)
        task = run.find("label", "Task", root=edit_dialog, timeout=20, showing=False)
        check(run.extents(partners)[0][0] >= run.extents(task)[0][0],
              "the Odoo block is on its card's edge: %r, the matrix at %r" % (run.extents(partners), run.extents(task)))
        team = in_view(run, "push button", "Team ID 1 (default)", edit_dialog)
        run.click(team, step="team id pressed")
        ask = run.find("dialog", "OdooTextDialog", timeout=20)
        run.click(run.find("text", "Edit Team ID", root=ask, timeout=10))
        run.type("x")
        run.click(run.find("push button", "Save", root=ask, timeout=10), step="letters refused")
        run.transient("Enter a valid integer", timeout=10, showing=False)
        run.click(run.find("text", "Edit Team ID", root=ask, timeout=10))
        run._rawinput().keyCombo("<Control>a")
        run.type(TEAM)
        run.click(run.find("push button", "Save", root=ask, timeout=10), step="team saved")
        run.gone("dialog", "OdooTextDialog", timeout=20)
        run.wait_server_log('odoo ticketing of %s: {"label":"%s","odooTicketingTeamId":%s}' % (ORGANIZATION[0], ORGANIZATION[0], TEAM),
                            timeout=20)
        run.find("push button", "Team ID " + TEAM, root=edit_dialog, timeout=20, showing=False)

        run.click(in_view(run, "push button", "✎ Enter an ID manually", edit_dialog), step="manual id pressed")
        ask = run.find("dialog", "OdooTextDialog", timeout=20)
        run.click(run.find("text", "Partner ID", root=ask, timeout=10))
        run.type(PARTNER[0])
        run.click(run.find("push button", "Add", root=ask, timeout=10), step="partner added by number")
        run.gone("dialog", "OdooTextDialog", timeout=20)
        run.wait_server_log('"odooTicketingPartnerIds":[%s]' % PARTNER[0], timeout=20)
        run.find("push button", "Remove %s (%s)" % (PARTNER[1], PARTNER[0]), root=edit_dialog, timeout=20,
                 showing=False)
        run.shot("partner chip")
        run.key("Escape", step="edit dialog closed")
        run.gone("dialog", "EditOnboardingProject", timeout=20)

        # Read again from the server: the dialog opened anew shows the team and the partner it holds.
        edit_dialog = open_edit(run)
        in_view(run, "push button", "Team ID " + TEAM, edit_dialog)
        run.find("push button", "Remove %s (%s)" % (PARTNER[1], PARTNER[0]), root=edit_dialog, timeout=20,
                 showing=False)
        run.shot("settings read back")

        # A second lead invited from the dialog, the first one taken off the project, and the project saved.
        email = in_view(run, "text", "E-mail address", edit_dialog)
        run.click(email)
        run.type(SECOND)
        run.click(run.find("push button", "Send", root=edit_dialog, timeout=10), step="second lead invited")
        run._wait(lambda: SECOND in [i.get("email") for i in run.control("GET", "/invitations?organization=beaulieu")],
                  20, "the server to hold the second invitation")
        run.click(in_view(run, "push button", "Remove this invitee " + LEAD, edit_dialog), step="first lead's removal")
        run.find("label", "Remove the invitee?", timeout=20)
        run.click(run.find("push button", "Remove", timeout=10), step="first lead removed")
        run.gone("label", "Remove the invitee?", timeout=20)
        run.click(in_view(run, "push button", "Save", edit_dialog), step="project saved")
        run.gone("dialog", "EditOnboardingProject", timeout=20)
        run._wait(lambda: project(run).get("PendingTechLeadEmails") == [SECOND], 20,
                  "the server's project to hold the second lead alone")
        run.shot("leads changed")


if __name__ == "__main__":
    main(scenario)
