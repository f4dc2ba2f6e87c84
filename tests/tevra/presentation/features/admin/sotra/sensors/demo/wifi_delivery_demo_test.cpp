// A sensor's Wi-Fi delivery over the demonstration server, signed in as horizon's administrator: the change
// configuration panel publishes "Invités" to an online room (the row turns pending, then done); the status
// block forces up the room whose sensor sits on another network (the dialog's scan lists the target) and
// shows the sensor's refusal to delete the connection it runs; on an offline room both actions are disabled.
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/container.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include "base/json/json.h"
#include "tests/support/demo/demo_server.h"
#include "tests/support/net/fake_server.h"
#include "tests/tevra/presentation/features/admin/support/admin_demo_fixture.h"
#include "tests/tevra/support/ui_test.h"
#include "tevra/presentation/features/admin/sotra/sensors/delivery/change_configuration_store.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/change_configuration_panel.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/sensor_customization_status_block.h"
#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/domain/store/customization/customization_store.h"
#include "ulvi_common/domain/store/customization/wifi_configuration_store.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/domain/usecase/customization/customization_use_case_registration.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::admin::test {
namespace {

using base::json::Json;

class WifiDeliveryDemoTest : public AdminDemoTest {
 protected:
  // The server's clock moves with virtual time, so a requested delivery settles.
  void configureServer(tevra::demo::DemoServerOptions& o) override { o.nowMicros.reset(); }

  // Must run first in each test: it signs in, registers the API service and token store, then the
  // use cases and stores, and only then resolves the two stores from the locator. Resolving a
  // store before its registration would find nothing there.
  void open() {
    signInAdmin("horizon");
    locator.registerSingleton<ulvi::api::KarvoApiService>(apiService);
    locator.registerSingleton<ulvi::TokenStore>(tokens);
    ulvi::usecase::registerCustomizationUseCases(locator);
    ulvi::registerCustomizationStore(locator);
    ulvi::registerWifiConfigurationStore(locator);
    customizations = locator.get<ulvi::CustomizationStore>();
    wifi = locator.get<ulvi::WifiConfigurationStore>();
    wifi->loadWifiConfigurations().detach();
    customizations->loadCustomizationStatuses(true).detach();
    // Both lists being filled shows that data has arrived, not that both loads have ended, so
    // quiet() then waits for the loading flags to drop before a test goes on.
    pumpUntil([this] {
      return !customizations->customizationStatuses().items().empty() &&
             !wifi->wifiConfigurationsByCurrentOrg().empty();
    });
    quiet();
  }
  // One silent reload of the statuses, to its end.
  void reload() {
    // The store and the flag go in as parameters, not captures: the lambda object is a temporary
    // that dies at the end of the statement, while parameters live in the coroutine's frame. The
    // flag is a reference to a local, so the function must not return before it is set.
    bool done = false;
    [](std::shared_ptr<ulvi::CustomizationStore> c, bool& d) -> base::async::Task<void> {
      co_await c->loadCustomizationStatuses(true);
      d = true;
    }(customizations, done)
                                                                    .detach();
    pumpUntil([&] { return done; });
  }
  // Waits on the loading flags of both stores, so no load begun by open() is still running when a
  // test starts to act.
  void quiet() {
    pumpUntil([this] { return !wifi->isLoading() && !customizations->isLoadingStatuses(); });
  }
  // Takes the first match in the organization's own order and skips empty entries. It gives a null
  // pointer when nothing fits, so check the result before using it.
  std::shared_ptr<ulvi::ObservableRoom> roomWhere(const std::function<bool(ulvi::ObservableRoom&)>& fits) {
    for (const auto& r : fleet->currentOrganization()->rooms())
      if (r && fits(*r)) return r;
    return nullptr;
  }
  // A room whose last applied configuration is the organization's own, online or not.
  std::shared_ptr<ulvi::ObservableRoom> appliedRoom(bool online, const std::string& ssid) {
    // The SSID is the network the sensor reports now, while the status name tested below is fixed
    // to "Demo-horizon". Asking for "Invites-horizon" therefore finds a room that had the
    // organization's configuration applied but sits on another network. Any online value other
    // than 1 counts as not online.
    return roomWhere([&](ulvi::ObservableRoom& r) {
      if ((r.isOnline() == 1) != online || r.wlan_ssid() != ssid) return false;
      for (const auto& s : customizations->customizationStatuses().items())
        if (s.name == "Demo-horizon" && s.lastFreshDoneForRoom(r.oid().value_or(""))) return true;
      return false;
    });
  }
  // The first call shows the window's content; a later call in the same test replaces the content
  // inside the existing host, which lets one test look at two rooms in turn.
  void mount(std::shared_ptr<ulvi::ObservableRoom> room) {
    sotra::StatusBlockOptions o;
    auto block = sotra::makeSensorCustomizationStatusBlock(locator, *host, std::move(room), o);
    if (window->get_child()) {
      host->setContent(std::move(block));
      pumpUntil([] { return true; });
      return;
    }
    show(std::move(block));
  }
  // Whether the snack bar shows the text of `key`.
  bool snackBarSays(const std::string& key) {
    // The lambda calls itself to walk the widget tree depth first, which needs a named
    // std::function. A label must equal the whole translated text; containing it is not enough.
    std::function<bool(Gtk::Widget&)> says = [&](Gtk::Widget& w) {
      if (auto* l = dynamic_cast<Gtk::Label*>(&w); l && l->get_text() == ui::tr(key)) return true;
      if (auto* c = dynamic_cast<Gtk::Container*>(&w))
        for (auto* child : c->get_children())
          if (says(*child)) return true;
      return false;
    };
    // Without a snack bar the answer is false, not a failure, so this can serve as a waiting
    // condition before the bar appears.
    auto* bar = host->snackBar();
    return bar && says(*bar);
  }
  Gtk::Label& label(const std::string& key) { return ui::test::find<Gtk::Label>(*host, key); }
  // Reads the requests recorded by the fake server, so a test can check both what was sent and
  // that nothing was.
  std::vector<tevra::test::RecordedRequest> sent(const std::string& path) {
    return server->brokerServer().requestsTo(path);
  }

  // Both stay null until open() has run.
  std::shared_ptr<ulvi::CustomizationStore> customizations;
  std::shared_ptr<ulvi::WifiConfigurationStore> wifi;
};

TEST_F(WifiDeliveryDemoTest, PublishingToAnOnlineRoomQueuesItAndTheRowGoesFromPendingToDone) {
  open();
  // The room runs "Demo-horizon" and is on that network, so publishing "Invités" later is a
  // visible change of the last applied name.
  auto room = appliedRoom(true, "Demo-horizon");
  ASSERT_TRUE(room);
  mount(room);
  EXPECT_EQ(label("customizationLastAppliedName").get_text(), "Demo-horizon");

  // The test creates the store and hands it to the panel, which lets it read the selection while
  // the panel is open.
  auto store = sotra::delivery::ChangeConfigurationStore::create(
      sotra::delivery::ChangeConfigurationStore::Services::fromLocator(locator, room));
  // Two flags are needed because a false result alone could mean either that the panel is still
  // open or that it was closed without publishing.
  bool published = false, closed = false;
  // The store is taken by value, so the coroutine's frame shares its ownership; the two flags are
  // references to locals, so the test waits for closed before it ends.
  [](ulvi::di::ServiceLocator& l, ui::OverlayHost& h, auto s, bool& p, bool& c) -> base::async::Task<void> {
    p = co_await sotra::ChangeConfigurationPanel::show(l, h, s);
    c = true;
  }(locator, *host, store, published, closed)
                                                                                       .detach();
  // The preselection lands after the frame.
  pumpUntil([&] {
    scheduler_.advance(std::chrono::milliseconds(16));
    return !ui::test::findAll(*host, "changeConfigSelect").empty() && store->selected();
  });
  // The configuration the sensor runs is preselected; the hint says the server delivers.
  EXPECT_EQ(store->selected()->name, "Demo-horizon");
  EXPECT_FALSE(ui::test::findAll(*host, "changeConfigHintOnline").empty());
  auto& combo = ui::test::find<Gtk::ComboBoxText>(*host, "changeConfigSelect");
  // The combo's entries are identified by the configuration's oid, so the name is first looked up
  // in the store. The assertion after the loop proves that the store followed the widget before
  // anything is published.
  for (const auto& c : wifi->wifiConfigurationsByCurrentOrg())
    if (c.name == "Invités") combo.set_active_id(c.oid);
  ASSERT_EQ(store->selected()->name, "Invités");
  ui::test::find<Gtk::Button>(*host, "changeConfigPublish").clicked();
  pumpUntil([&] { return closed; });
  EXPECT_TRUE(published);
  const auto requests = sent("/customization/request");
  ASSERT_EQ(requests.size(), 1u);
  // The room's oid is searched in the whole serialized body, so the check does not depend on which
  // field carries it.
  const auto body = Json::parse(requests[0].body);
  EXPECT_EQ(body.dump().find(*room->oid()) != std::string::npos, true);
  EXPECT_TRUE(snackBarSays("sotra.sensors.change_config.queued"));

  // The first reload fetches the status while the delivery is still pending. It must come before
  // the clock is moved, or the pending row could be missed.
  reload();
  pumpUntil([&] {
    for (auto* w : ui::test::findAll(*host, "customizationPendingName"))
      if (static_cast<Gtk::Label*>(w)->get_text() == "Invités") return true;
    return false;
  });
  // The demonstration server reads the virtual clock, so these ten seconds let the delivery settle
  // there. The row learns of it through the second reload.
  scheduler_.advance(std::chrono::seconds(10));
  reload();
  // Both conditions matter: the pending tile has to go and the last applied name has to change, so
  // a tile that merely vanished would not pass.
  pumpUntil([&] {
    return ui::test::findAll(*host, "customizationPendingTile").empty() &&
           label("customizationLastAppliedName").get_text() == "Invités";
  });
}

TEST_F(WifiDeliveryDemoTest, AnOfflineSensorNotSeenNearbyGetsTheGuidanceAndNothingIsSent) {
  open();
  // Only -1 is accepted here. A room whose state is 0 is neither online nor offline and would not
  // do for this case.
  auto offline = roomWhere([](ulvi::ObservableRoom& r) { return r.isOnline() == -1; });
  ASSERT_TRUE(offline);
  auto store = sotra::delivery::ChangeConfigurationStore::create(
      sotra::delivery::ChangeConfigurationStore::Services::fromLocator(locator, offline));
  // The result starts as true so that the final check proves the cancelled panel really returned
  // false, and did not just leave the flag untouched.
  bool closed = false, published = true;
  [](ulvi::di::ServiceLocator& l, ui::OverlayHost& h, auto s, bool& p, bool& c) -> base::async::Task<void> {
    p = co_await sotra::ChangeConfigurationPanel::show(l, h, s);
    c = true;
  }(locator, *host, store, published, closed)
                                                                                       .detach();
  pumpUntil([&] { return !ui::test::findAll(*host, "changeConfigSelect").empty(); });
  EXPECT_FALSE(ui::test::findAll(*host, "changeConfigHintNotice").empty());
  auto& combo = ui::test::find<Gtk::ComboBoxText>(*host, "changeConfigSelect");
  // Choosing another configuration gives the test a value to compare after the guidance closes:
  // the selection must still be "Invités".
  for (const auto& c : wifi->wifiConfigurationsByCurrentOrg())
    if (c.name == "Invités") combo.set_active_id(c.oid);
  ui::test::find<Gtk::Button>(*host, "changeConfigPublish").clicked();
  // The guidance appears as a second layer over the panel. Closing it must not end the panel's
  // coroutine, which the closed flag shows below.
  pumpUntil([&] { return !ui::test::findAll(*host, "changeConfigOfflineGuidance").empty(); });
  ui::test::find<Gtk::Button>(*host, "changeConfigOfflineClose").clicked();
  pumpUntil([&] { return ui::test::findAll(*host, "changeConfigOfflineGuidance").empty(); });
  // The panel stays open, unchanged; nothing reached the server.
  EXPECT_FALSE(closed);
  EXPECT_EQ(store->selected()->name, "Invités");
  EXPECT_TRUE(sent("/customization/request").empty());
  // Cancelling ends the coroutine. The wait after it is also needed for lifetime, because the
  // coroutine writes to flags that live in this function.
  ui::test::find<Gtk::Button>(*host, "changeConfigCancel").clicked();
  pumpUntil([&] { return closed; });
  EXPECT_FALSE(published);
}

TEST_F(WifiDeliveryDemoTest, ForceUpScansThenPostsWifiUpAndDeletingTheRunningConnectionShowsTheSensorsError) {
  open();
  // This room's last applied configuration is "Demo-horizon", yet it reports the guests' network.
  // That gap between target and current network is what makes forcing up possible.
  auto guest = appliedRoom(true, "Invites-horizon");
  ASSERT_TRUE(guest) << "the demonstration's room on the guests' network";
  mount(guest);
  auto& force = ui::test::find<Gtk::Button>(*host, "customizationForceApply");
  EXPECT_TRUE(force.get_sensitive());
  force.clicked();
  // Waiting for the signal text, not just for the dialog, makes sure that the scan has ended and
  // found the target network.
  pumpUntil([&] { return !ui::test::findAll(*host, "forceApplyTargetSignalText").empty(); });
  EXPECT_EQ(label("forceApplyTargetSsid").get_text(), "Demo-horizon");
  EXPECT_EQ(label("forceApplyCurrentSsid").get_text(), "Invites-horizon");
  // Only the percent sign is checked, so the test does not depend on the strength that the scan
  // reports.
  EXPECT_NE(std::string(label("forceApplyTargetSignalText").get_text()).find('%'), std::string::npos);
  EXPECT_TRUE(ui::test::findAll(*host, "forceApplyNotVisible").empty());
  ui::test::find<Gtk::Button>(*host, "forceApplyConfirm").clicked();
  // The room's own roomOid is preferred and the oid is the fallback. The fallback argument is
  // evaluated either way, so the oid must be set even when roomOid is present.
  const std::string path = "/room/" + guest->roomOid().value_or(*guest->oid()) + "/wifi-up";
  // Waits for the recorded request and the snack bar together, since the request may reach the
  // server before its answer has been shown.
  pumpUntil([&] { return sent(path).size() == 1 && snackBarSays("sotra.sensors.customization.force_apply.queued"); });
  EXPECT_EQ(Json::parse(sent(path)[0].body), Json({{"connectionId", "Demo-horizon"}}));
  EXPECT_FALSE(label("customizationError").is_visible());

  // A room on its own network: no force up; the delete is refused by the sensor, its error shown.
  auto onTarget = appliedRoom(true, "Demo-horizon");
  mount(onTarget);
  EXPECT_TRUE(ui::test::findAll(*host, "customizationForceApply").empty());
  ui::test::find<Gtk::Button>(*host, "customizationWifiDelete").clicked();
  // Deleting asks for confirmation first, so the request needs a second click in the dialog.
  pumpUntil([&] { return !ui::test::findAll(*host, "confirmButton").empty(); });
  ui::test::find<Gtk::Button>(*host, "confirmButton").clicked();
  // The error label exists from the start and is hidden, so its visibility is the sign that the
  // refusal has come back.
  pumpUntil([&] { return label("customizationError").is_visible(); });
  EXPECT_NE(std::string(label("customizationError").get_text()).find("active connection"), std::string::npos);
}

TEST_F(WifiDeliveryDemoTest, OnAnOfflineRoomBothActionsAreDisabled) {
  open();
  auto offline = roomWhere([&](ulvi::ObservableRoom& r) {
    // Any state but online passes, and any configuration once delivered to the room counts, not
    // just "Demo-horizon" as in appliedRoom().
    if (r.isOnline() == 1 || r.wlan_ssid() != "Invites-horizon") return false;
    for (const auto& s : customizations->customizationStatuses().items())
      if (s.lastDoneForRoom(r.oid().value_or(""))) return true;
    return false;
  });
  ASSERT_TRUE(offline) << "the demonstration's offline room last seen on the guests' network";
  mount(offline);
  // Both buttons must be present but insensitive, and both carry the same tooltip key, although it
  // is named after forcing up.
  for (const char* key : {"customizationForceApply", "customizationWifiDelete"}) {
    auto& button = ui::test::find<Gtk::Button>(*host, key);
    EXPECT_FALSE(button.get_sensitive()) << key;
    EXPECT_EQ(button.get_tooltip_text(), ui::tr("sotra.sensors.customization.force_apply.disabled")) << key;
  }
}

}  // namespace
}  // namespace tevra::admin::test
