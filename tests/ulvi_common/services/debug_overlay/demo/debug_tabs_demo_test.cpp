// The debug overlay's Stores and Logging tabs and a syncer card against the demonstration server in-process,
// with the broker's fleet poller running and "tilleuls" current: the store state and the trees list the server's
// roomsets, the card follows the real poller, and the Logging tab shows a line written after it opened.
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/treeview.h>
#include <gtkmm/window.h>

#include <functional>
#include <memory>
#include <string>

#include "base/json/json.h"
#include "tests/faults/support/kiosk_demo_fixture.h"
#include "tests/support/demo/demo_server.h"
#include "tests/tevra/support/ui_test.h"
#include "ulvi_common/api/syncer/sp/fleet/sp_ulvicore_fleet.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/services/debug_overlay/debug_overlay_service.h"
#include "ulvi_common/services/debug_overlay/tabs/syncers_tab.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::faults {
namespace {

using DebugTabsDemoTest = KioskDemoTest;
using ulvi::debug_overlay::ModularDebugOverlayService;

std::string labelsOf(Gtk::Widget& root) {
  std::string all;
  std::function<void(Gtk::Widget&)> walk = [&](Gtk::Widget& x) {
    if (auto* l = dynamic_cast<Gtk::Label*>(&x)) all += l->get_text() + "|";
    if (auto* c = dynamic_cast<Gtk::Container*>(&x)) c->forall([&](Gtk::Widget& ch) { walk(ch); });
  };
  walk(root);
  return all;
}

TEST_F(DebugTabsDemoTest, StoresLoggingAndASyncerCardOverTheServersData) {
  signInAndPoll();
  ulvi::Logger logger{scheduler_};
  auto admin = std::make_shared<ulvi::User>(ulvi::User::fromJson(
      base::json::Json{{"username", "support@karvo.demo.example"}, {"role", 5}, {"organizationLabel", "karvo"}}));
  auto& service = ModularDebugOverlayService::instance();
  service.setSources([&] {
    ulvi::debug_overlay::DebugOverlaySources s;
    s.user = [admin] { return admin; };
    s.isLoggedIn = [] { return true; };
    s.isLinuxKiosk = [] { return false; };
    s.access.user = s.user;
    s.fleetCacheStats = []() -> base::async::Task<base::json::Json> { co_return base::json::Json::object(); };
    s.clearAlertCaches = []() -> base::async::Task<void> { co_return; };
    s.fleetStore = fleet;
    s.logger = &logger;
    return s;
  });
  window->add(*host);
  window->set_default_size(1280, 800);
  window->show_all();
  service.showDebugOverlay(*host);
  auto& overlay = ui::test::find<Gtk::Widget>(*host, "debugOverlay");

  // Stores: the current organization with the server's three care units, and the broker as a source of the tree.
  ui::test::find<Gtk::Button>(overlay, "debugOverlayTabStores").clicked();
  auto& stores = ui::test::find<Gtk::Widget>(overlay, "storesTab");
  const auto org = fleet->currentOrganization();
  ASSERT_TRUE(org);
  const auto text = labelsOf(stores);
  EXPECT_NE(text.find("Current Organization:|tilleuls|"), std::string::npos) << text;
  EXPECT_NE(text.find("Roomsets (3):|"), std::string::npos) << text;
  for (const char* roomset : {"Aile Nord", "Aile Sud", "Unité Iris"}) {
    EXPECT_NE(text.find(std::string("|") + roomset + "|Rooms ("), std::string::npos) << roomset;
    EXPECT_NE(text.find(std::string("🏥 ") + roomset + "|"), std::string::npos) << roomset;
  }
  // The broker's records also hold the hidden stock unit "_Stock", which the lists above leave out.
  EXPECT_NE(text.find("🌐 " + server->brokerUrl() + "|4 roomsets (refs: 4, "), std::string::npos) << text;

  // A syncer card over the broker's running poller.
  auto* card = ulvi::debug_overlay::makeSyncerCard(core);
  Gtk::Box holder;
  holder.pack_start(*card);
  holder.show_all();
  EXPECT_NE(labelsOf(holder).find("UlvicoreSPFleet (" + server->brokerUrl() + ")|Active|"), std::string::npos)
      << labelsOf(holder);
  EXPECT_NE(labelsOf(holder).find("SP Dernier:|"), std::string::npos);  // it has polled

  // Logging: a line written after the tab opened.
  ui::test::find<Gtk::Button>(overlay, "debugOverlayTabLogging").clicked();
  auto& tree = ui::test::find<Gtk::TreeView>(overlay, "loggingEntries");
  logger.alwaysError("debug tabs demo line");
  pumpUntil([&] {
    for (const auto& row : tree.get_model()->children()) {
      Glib::ustring message;
      row.get_value(2, message);
      if (message.raw().find("debug tabs demo line") != std::string::npos) return true;
    }
    return false;
  });
  service.hideDebugOverlay();
  service.setSources({});
  pumpUntil([&] { return host->layerCount() == 0; });
  window->remove();
}

}  // namespace
}  // namespace tevra::faults
