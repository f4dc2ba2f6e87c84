"""An administrator adds a call channel and an SMS channel with Belgian numbers typed as a Belgian types them, with
the trunk prefix and spaces ("0470 12 34 56"): the field shows the number as it will be dialled and the server
holds it in E.164 ("+32470123456"). A number with letters in it is refused, with the field's message, and nothing
is saved until it is mended."""
import json
import sys

from tevra_e2e import Run, check, log_in, main, open_from_drawer, size_argument

ADMIN = "admin@tilleuls.demo.example"
CHANNELS = (
    # label, type button, as typed, as the server holds it, as the field shows it dialled
    ("Garde d'appel", "Phone call", "0470 12 34 56", "+32470123456", "+32 470 12 34 56"),
    ("SMS de garde", "SMS", "0470 98 76 54", "+32470987654", "+32 470 98 76 54"),
)
LETTERS = "47abc12 34"


def held(run):
    return {c["label"]: c for c in run.control("GET", "/channels?organization=tilleuls")}


def type_number(run, text):
    field = run.find("text", "Phone number", timeout=20)
    run.click(field)
    run._rawinput().keyCombo("<Control>a")
    run.type(text, step="number %s" % text)


def scenario():
    with Run("phone_channels", size=size_argument(sys.argv)) as run:
        log_in(run, ADMIN)
        open_from_drawer(run, "Notifications")
        run.find("list item", "Appel de nuit", timeout=40)
        for number, (label, kind, typed, e164, dialled) in enumerate(CHANNELS):
            run.click(run.find("push button", "Add notification"), step="add pressed")
            field = run.find("text", "Label", timeout=20)
            run.click(field)
            run.type(label)
            run.click(run.find("toggle button", kind), step="%s chosen" % kind)
            if number == 0:
                # Letters: the field says the number is not valid and offers no number to dial.
                type_number(run, LETTERS)
                run.find("label", "This phone number is not valid", timeout=10)
                check(not run.find_all("label", "Dialled as " + dialled), "a number with letters shown as dialled")
            type_number(run, typed)
            run.find("label", "Dialled as " + dialled, timeout=10)
            run.gone("label", "This phone number is not valid", timeout=10)
            run.shot("%s number" % kind)
            run.click(run.reach("toggle button", "Aile Nord"), step="Aile Nord chosen")
            save = run.find("push button", "Save changes")
            run._wait(lambda: save.sensitive, 20, "the save button to be enabled")
            run.click(save, step="%s saved" % kind)
            run._wait(lambda: label in held(run), 20, "the server to hold %r" % label)
            stored = json.dumps(held(run)[label])
            check(e164 in stored, "%s held in E.164 (%s): %s" % (label, e164, stored))
            check("+320" not in stored and typed not in stored, "%s held as typed: %s" % (label, stored))
            run.gone("push button", "Save changes", timeout=20)
            run.find("list item", label, timeout=30)
        run.shot("both listed")


main(scenario)
