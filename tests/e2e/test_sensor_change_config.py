"""A sensor's Wi-Fi configuration changed from its panel: the maker's support opens Chambre 202's sensor settings
and "Change configuration". The organization's configurations are offered; "Invités" is picked and published: the
server then holds a delivery request of "Invités" for that room, and the panel says the sensor applies it shortly."""
import urllib.parse

from tevra_e2e import Run, check, main, open_sensor_panel

ROOM = "Chambre 202"
CONFIGURATION = "Invités"


def room_oid(run):
    for unit in run.control("GET", "/roomsets?" + urllib.parse.urlencode({"organization": "tilleuls"})):
        if ROOM in unit["roomLabels"]:
            return unit["roomOids"][unit["roomLabels"].index(ROOM)]
    raise AssertionError("no room %s" % ROOM)


def requested(run, oid):
    query = urllib.parse.urlencode({"organization": "tilleuls"})
    return [r for r in run.control("GET", "/customization-requests?" + query)
            if r["name"] == CONFIGURATION and oid in r["roomIds"]]


def scenario():
    with Run("sensor_change_config", size=(1280, 800)) as run:
        oid = room_oid(run)
        check(not requested(run, oid), "%s is already requested for %s" % (CONFIGURATION, ROOM))
        panel = open_sensor_panel(run, ROOM)
        action = run.find("push button", "Change configuration", root=panel, timeout=30, showing=False)
        run.scroll_into_view(action, whole=True)
        run.click(action, step="change configuration pressed")
        run.find("label", "Change Wi-Fi configuration", timeout=20)
        combo = run.find("combo box", "Wi-Fi configuration", timeout=30)
        run.click(combo, step="configurations listed")
        run.click(run.find("menu item", "%s · Invites-tilleuls" % CONFIGURATION, timeout=20), step="Invités picked")
        run.find("label", "The sensor is online: the server delivers the configuration.", timeout=20)
        publish = run.find("push button", "Publish", timeout=10)
        run._wait(lambda: publish.sensitive, 20, "the publish button")
        run.shot("ready to publish")
        run.click(publish, step="published")
        run.transient("Configuration queued: the sensor applies it shortly.", timeout=30, showing=False)
        run._wait(lambda: requested(run, oid), 20, "the server to hold a request of %s for %s" % (CONFIGURATION, ROOM))
        run.gone("label", "Change Wi-Fi configuration", timeout=20)
        run.shot("configuration queued")


main(scenario)
