"""The notification channel forms a call channel does not show. An administrator adds an SMS channel whose
number is French: the phone field's country button opens the picker, a search for "fra" leaves France, and the
number typed as a French person types it is shown dialled in France and held by the server in E.164. She adds
an e-mail channel (an address refused until it is one, a subject and a body): the server holds its address,
subject and body. A changed form closed with the cross asks first: "Stay" keeps the form as typed, "Leave"
closes it and nothing is saved. With the argument "maker", the maker's support adds an alert-script channel (a
type only the maker's staff are offered): the server holds the script as typed."""
import json
import sys
import time

from tevra_e2e import Run, check, log_in, main, open_from_drawer

ADMIN = "admin@tilleuls.demo.example"
MAKER = "support@karvo.demo.example"
SMS = ("SMS de garde (France)", "06 12 34 56 78", "+33612345678", "+33 6 12 34 56 78")
EMAIL = ("Courriel de garde", "garde@tilleuls.example", "Alerte dans la résidence", "Une alerte attend une réponse.")
DROPPED = "Canal abandonné"
SCRIPT = ("Script du couloir", 'echo "Alerte $ALERT_TYPE_STR"')


def held(run):
    return {c["label"]: c for c in run.control("GET", "/channels?organization=tilleuls")}


def new_form(run, label, kind=None):
    run.click(run.find("push button", "Add notification", timeout=20), step="add pressed")
    run.find("label", "Add notification", timeout=20)
    field = run.find("text", "Label", timeout=20)
    run.click(field)
    run.type(label)
    if kind:
        run.click(run.reach("toggle button", kind), step="%s chosen" % kind)


def field(run, role, name):
    """The field as a person reaches it: taken where it shows whole, else scrolled to. A form rebuilt for its
    type can leave the replaced form's field of that name behind for a moment: only a live one is taken."""
    def live():
        found = [n for n in run.find_all(role, name, showing=False) if not run._defunct(n)]
        return found[-1:]
    node = run._wait(live, 20, "a live %s %r" % (role, name))[0]
    if run.in_view(node, whole=True):
        return node
    if node.parent.roleName != "scroll pane":
        check(run.scroll_into_view(node, whole=True), "the %s %r cannot be scrolled into view" % (role, name))
        return node
    return wheel_to(run, node)


def wheel_to(run, node):
    """A text view scrolls inside a pane of its own (which GTK 3 may give no place on the screen): the dialog's
    body around it is turned with the wheel until the view's centre is inside it."""
    pane = run._scroll_pane(node.parent)
    check(pane is not None, "%s %r is in no scrolling page" % (node.roleName, node.name))
    (sx, sy), (sw, sh) = run.extents(pane)
    for _ in range(60):
        (x, y), (w, h) = run.extents(node)
        if x < -(1 << 20):
            # No place on the screen while the page moves (GTK 3): read it again rather than turn the wheel back.
            time.sleep(0.1)
            continue
        if sy <= y + h / 2 < sy + sh and run.on_screen(node):
            return node
        run._pointer(sx + sw // 2, sy + sh // 2, "abs")
        run._pointer(sx + sw // 2, sy + sh // 2, "b5c" if y + h / 2 >= sy + sh else "b4c")
        time.sleep(0.1)
    run.shot("not reached")
    raise AssertionError("%s %r could not be scrolled into view" % (node.roleName, node.name))


def type_into(run, role, name, text):
    run.click(field(run, role, name))
    run._rawinput().keyCombo("<Control>a")
    run.type(text)


def save(run, label):
    run.click(run.reach("toggle button", "Aile Nord"), step="Aile Nord chosen")
    button = run.find("push button", "Save changes")
    run._wait(lambda: button.sensitive, 20, "the save button to be enabled")
    run.click(button, step="%s saved" % label)
    run._wait(lambda: label in held(run), 20, "the server to hold %r" % label)
    run.gone("push button", "Save changes", timeout=20)
    run.find("list item", label, timeout=30)
    return held(run)[label]


def sms_channel(run):
    label, typed, e164, dialled = SMS
    new_form(run, label, "SMS")
    country = run.reach("push button", "Belgium")
    run.click(country, step="country picker")
    run.find("push button", "Germany", timeout=20, showing=False)
    # The picker's search: the last field of that name (the notifications screen has one of its own below).
    picker = run._wait(lambda: run.find_all("text", "Search")[-1:], 10, "the picker's search field")[0]
    run.click(picker)
    run.type("fra", step="countries searched")
    favourites = ("Belgium", "Germany", "France", "Switzerland")
    run._wait(lambda: sorted(n.name for n in run.find_all("push button", None, showing=False) if n.name in favourites)
              == ["Belgium", "France"], 20, "France alone in the picker (beside the field's own Belgium)")
    run.click(run.find_all("push button", "France")[-1], step="France picked")
    run.gone("push button", "Belgium", timeout=10)
    run.reach("push button", "France")
    type_into(run, "text", "Phone number", typed)
    run.find("label", "Dialled as " + dialled, timeout=10)
    run.shot("French number")
    stored = json.dumps(save(run, label))
    check(e164 in stored, "%s held in E.164 (%s): %s" % (label, e164, stored))


def email_channel(run):
    label, address, subject, body = EMAIL
    new_form(run, label, "Email")
    type_into(run, "text", "Email Address *", "garde@")
    run.find("label", "The e-mail address is not valid", timeout=10)
    type_into(run, "text", "Email Address *", address)
    run.gone("label", "The e-mail address is not valid", timeout=10)
    type_into(run, "text", "Subject *", subject)
    # On from the subject with Tab, as a person goes on typing: once its page is scrolled, GTK 3 gives the body's
    # text view (a widget in a pane of its own) no place on the screen to press.
    run.tab_to("text", "Message Body (Template) *")
    run._rawinput().keyCombo("<Control>a")
    run.type(body)
    run.shot("e-mail form")
    channel = save(run, label)
    stored = json.dumps(channel, ensure_ascii=False)
    for part in (address, subject, body):
        check(part in stored, "%r not in the held e-mail channel: %s" % (part, stored))


def unsaved_changes(run):
    new_form(run, DROPPED)
    run.click(run.find("push button", "Close"), step="closed with a change")
    run.find("label", "Unsaved changes", timeout=10)
    run.click(run.find("push button", "Stay"), step="stay")
    run.gone("label", "Unsaved changes", timeout=10)
    field = run.find("text", "Label", timeout=10)
    check(field.text == DROPPED, "the label after Stay: %r" % field.text)
    run.click(run.find("push button", "Close"), step="closed again")
    run.find("label", "Unsaved changes", timeout=10)
    run.click(run.find("push button", "Leave"), step="leave")
    run.gone("push button", "Save changes", timeout=20)
    check(DROPPED not in held(run), "the left form was saved")
    check(not run.find_all("list item", DROPPED, showing=False), "the left form is listed")


def administrator():
    with Run("channel_forms", size=(1280, 800)) as run:
        log_in(run, ADMIN)
        open_from_drawer(run, "Notifications")
        run.find("list item", "Appel de nuit", timeout=40)
        sms_channel(run)
        email_channel(run)
        unsaved_changes(run)
        run.shot("channels listed")


def maker():
    with Run("channel_forms_maker", size=(1280, 800)) as run:
        label, script = SCRIPT
        log_in(run, MAKER)
        tile = run.find("push button", "Résidence Les Tilleuls", timeout=60, showing=False)
        run.scroll_into_view(tile)
        run.click(tile, step="organization chosen")
        open_from_drawer(run, "Notifications")
        run.find("list item", "Appel de nuit", timeout=40)
        new_form(run, label, "Alert Script")
        run.find("label", "Bash Script *", timeout=10)
        run.click(field(run, "text", "Bash Script *"))
        run.type(script)
        run.shot("script form")
        channel = save(run, label)
        held_script = json.loads(channel["description"] or "{}").get("script")
        check(held_script == script, "the script held: %r, not %r" % (held_script, script))


def scenario():
    # The maker's part is a variant of its own: one program and one accessibility bus per process.
    maker() if "maker" in sys.argv[1:] else administrator()


main(scenario)
