// The network configurations screen over the demonstration server, signed in as horizon's administrator: the
// card lists the seeded configurations with their pills; a new version of the one sensors run keeps the old
// version on the server under its dated name with its old keyfile; a refused save keeps the form open, as typed;
// a deployment row opens its room's sensor panel, its buttons do not.
#include <atkmm/object.h>
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/radiobutton.h>
#include <gtkmm/window.h>

#include "tests/support/demo/demo_faults.h"
#include "tests/support/demo/demo_network.h"
#include "tests/support/demo/demo_server.h"
#include "tests/tevra/presentation/features/admin/support/admin_demo_fixture.h"
#include "tests/tevra/support/ui_test.h"
#include "tevra/presentation/features/admin/sotra/network/network_configurations_screen.h"
#include "tevra/presentation/features/admin/sotra/overview/widgets/deployment_list_section.h"
#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/domain/store/customization/customization_store.h"
#include "ulvi_common/domain/store/customization/wifi_configuration_store.h"
#include "ulvi_common/domain/usecase/customization/customization_use_case_registration.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::admin::test {
namespace {

// The old name followed by the suffix (whatever its text in this run's language).
bool superseded(const std::string& name) { return name.rfind("Demo-horizon", 0) == 0 && name != "Demo-horizon"; }

class NetworkScreenDemoTest : public AdminDemoTest {
 protected:
  void open() {
    signInAdmin("horizon");
    locator.registerSingleton<ulvi::api::KarvoApiService>(apiService);
    locator.registerSingleton<ulvi::TokenStore>(tokens);
    ulvi::usecase::registerCustomizationUseCases(locator);
    ulvi::registerCustomizationStore(locator);
    ulvi::registerWifiConfigurationStore(locator);
    sotra::network::NetworkScreenOptions o;
    o.scheduler = &scheduler_;
    o.frame = false;
    show(sotra::network::makeNetworkConfigurationsScreen(locator, o));
    pumpUntil([this] { return tile("Demo-horizon") && tile("Invités"); });
  }
  Gtk::Widget* tile(const std::string& name) {
    for (auto* w : ui::test::findAll(*host, "networkTile"))
      if (w->get_accessible()->get_name() == name && w->get_mapped()) return w;
    return nullptr;
  }
  std::vector<std::string> labels(Gtk::Widget& root, const std::string& key) {
    std::vector<std::string> out;
    for (auto* w : ui::test::findAll(root, key))
      if (auto* l = dynamic_cast<Gtk::Label*>(w)) out.push_back(l->get_text());
    return out;
  }
  Gtk::Widget* form() {
    auto all = ui::test::findAll(*host, "wifiConfigurationForm");
    return all.empty() ? nullptr : all.front();
  }
  // Lets the stores' reloads end before the test does.
  void quiet() {
    pumpUntil([this] {
      return !locator.get<ulvi::WifiConfigurationStore>()->isLoading() &&
             !locator.get<ulvi::CustomizationStore>()->isLoading() &&
             !locator.get<ulvi::CustomizationStore>()->isLoadingStatuses();
    });
  }
  void editDemo(const std::string& password) {
    ui::test::find<Gtk::Button>(*tile("Demo-horizon"), "networkTileEdit").clicked();
    pumpUntil([this] { return form() != nullptr; });
    // The scan asks every online sensor: it ends before the save, so no request outlives the test.
    pumpUntil([this] {
      return ui::test::find<Gtk::Label>(*form(), "wifiFormScanStatus").get_text().find("scanning") ==
             Glib::ustring::npos;
    });
    auto& entry = ui::test::find<Gtk::Entry>(*form(), "wifiFormPassword");
    entry.set_text(password);
    ui::test::find<Gtk::Button>(*form(), "wifiFormSubmit").clicked();
    pumpUntil([this] { return !ui::test::findAll(*host, "confirmButton").empty(); });
    ui::test::find<Gtk::Button>(*host, "confirmButton").clicked();
  }
  const tevra::demo::DemoCustomization* held(const std::function<bool(const std::string&)>& named) {
    for (const auto& c : server->network().customizations)
      if (c.organizationLabel == "horizon" && named(c.name)) return &c;
    return nullptr;
  }
};

TEST_F(NetworkScreenDemoTest, TheCardListsTheSeededConfigurationsWithTheirPills) {
  open();
  // The pills come with the deployment statuses, which may answer after the tiles show.
  quiet();
  pumpUntil([this] {
    auto* demo = tile("Demo-horizon");
    return demo && !labels(*demo, "networkPillFailed").empty();
  });
  auto* demo = tile("Demo-horizon");
  EXPECT_EQ(labels(*demo, "networkPillDone"), std::vector<std::string>{"27/30"});
  EXPECT_EQ(labels(*demo, "networkPillPending"), std::vector<std::string>{"2"});
  EXPECT_EQ(labels(*demo, "networkPillFailed"), std::vector<std::string>{"1"});
  EXPECT_EQ(ui::test::findAll(*tile("Invités"), "networkNotDeployed").size(), 1u);
}

TEST_F(NetworkScreenDemoTest, ARefusedSaveKeepsTheFormOpenAsTyped) {
  open();
  server->applyFault(tevra::demo::DemoFault{.kind = tevra::demo::FaultKind::serverErrors, .server = "broker"});
  editDemo("nouvelle-cle-2026");
  pumpUntil([this] {
    auto* f = form();
    return f && ui::test::find<Gtk::Label>(*f, "wifiFormError").get_visible();
  });
  EXPECT_EQ(ui::test::find<Gtk::Entry>(*form(), "wifiFormPassword").get_text(), "nouvelle-cle-2026");
  EXPECT_TRUE(ui::test::find<Gtk::Button>(*form(), "wifiFormSubmit").get_sensitive());
  server->liftFaults();
  EXPECT_FALSE(held([](const std::string& n) { return superseded(n); }));
  quiet();
}

TEST_F(NetworkScreenDemoTest, ANewVersionKeepsTheOldOneWithItsKeyfile) {
  open();
  const std::string oldData = held([](const std::string& n) { return n == "Demo-horizon"; })->data;
  editDemo("nouvelle-cle-2026");
  // The closed panel slides out on virtual time; the server's copies tell the save is done.
  pumpUntil([this] {
    return held([](const std::string& n) { return superseded(n); }) &&
           held([](const std::string& n) { return n == "Demo-horizon"; });
  });
  const auto* old = held([](const std::string& n) { return superseded(n); });
  const auto* fresh = held([](const std::string& n) { return n == "Demo-horizon"; });
  ASSERT_TRUE(old && fresh);
  EXPECT_EQ(old->data, oldData);
  EXPECT_NE(fresh->data.find("psk=nouvelle-cle-2026"), std::string::npos);
  EXPECT_EQ(fresh->requests.size(), 1u);
  EXPECT_FALSE(fresh->implementations.empty());
  quiet();
}

// "One care unit" shows the care-unit picker with it, and the configuration created goes to that unit alone.
TEST_F(NetworkScreenDemoTest, ADeploymentToOneCareUnitShowsItsPickerAndTheServerHoldsItsScope) {
  open();
  ui::test::find<Gtk::Button>(*host, "networkCardCreate").clicked();
  pumpUntil([this] { return form() != nullptr; });
  pumpUntil([this] {
    return ui::test::find<Gtk::Label>(*form(), "wifiFormScanStatus").get_text().find("scanning") == Glib::ustring::npos;
  });
  ui::test::find<Gtk::Entry>(*form(), "wifiFormName").set_text("Etage 2");
  ui::test::find<Gtk::Entry>(*form(), "wifiFormSsid").set_text("Etage-2");
  ui::test::find<Gtk::Entry>(*form(), "wifiFormPassword").set_text("cle-etage-2026");
  auto& picker = ui::test::find<Gtk::ComboBoxText>(*form(), "wifiFormRoomset");
  // Shown with every container up to the form: what a person sees once the form is on screen.
  auto shown = [this](Gtk::Widget& w) {
    for (Gtk::Widget* at = &w; at && at != form(); at = at->get_parent())
      if (!at->get_visible()) return false;
    return true;
  };
  EXPECT_FALSE(shown(picker));
  Gtk::RadioButton* oneUnit = nullptr;
  for (auto* w : ui::test::findAll(*form(), "wifiFormScopeChoice"))
    if (auto* r = dynamic_cast<Gtk::RadioButton*>(w); r && r->get_label() == ui::tr("sotra.wifi_form.scope.roomset"))
      oneUnit = r;
  ASSERT_NE(oneUnit, nullptr);
  oneUnit->set_active(true);
  EXPECT_TRUE(shown(picker));
  picker.set_active(0);
  const std::string unit = picker.get_active_id();
  ASSERT_FALSE(unit.empty());
  ui::test::find<Gtk::Button>(*form(), "wifiFormSubmit").clicked();
  pumpUntil([this] { return held([](const std::string& n) { return n == "Etage 2"; }) != nullptr; });
  const auto* created = held([](const std::string& n) { return n == "Etage 2"; });
  ASSERT_EQ(created->requests.size(), 1u);
  EXPECT_EQ(created->requests[0].roomsetId, unit);
  EXPECT_TRUE(created->requests[0].roomIds.empty());
  quiet();
}

// The form links to the network prerequisites, and its in-use banner follows the statuses as they come:
// "Invités", delivered nowhere when the form opens, is in use once a delivery is done.
TEST_F(NetworkScreenDemoTest, TheFormLinksThePrerequisitesAndItsInUseBannerFollowsTheStatuses) {
  open();
  ui::test::find<Gtk::Button>(*tile("Invités"), "networkTileEdit").clicked();
  pumpUntil([this] { return form() != nullptr; });
  auto& banner = ui::test::find<Gtk::Widget>(*form(), "wifiFormInUse");
  EXPECT_FALSE(banner.get_visible());
  auto& submit = ui::test::find<Gtk::Button>(*form(), "wifiFormSubmit");
  EXPECT_EQ(submit.get_label(), ui::tr("sotra.wifi_form.action.save"));

  auto* guests = const_cast<tevra::demo::DemoCustomization*>(held([](const std::string& n) { return n == "Invités"; }));
  const auto* demo = held([](const std::string& n) { return n == "Demo-horizon"; });
  ASSERT_TRUE(guests && demo && !demo->implementations.empty());
  // A delivery done in one room (a room Demo-horizon was delivered to).
  auto done = demo->implementations.front();
  done.id = "impl-guests-done";
  done.requestId.clear();
  done.status = 3;
  done.hash.clear();
  done.settles = false;
  guests->implementations.push_back(done);
  auto statuses = locator.get<ulvi::CustomizationStore>();
  statuses->loadCustomizationStatuses(false).detach();
  pumpUntil([&] { return banner.get_visible(); });
  EXPECT_EQ(submit.get_label(), ui::tr("sotra.wifi_form.new_version.confirm.action"));
  EXPECT_FALSE(ui::test::find<Gtk::Button>(*form(), "wifiFormDelete").get_sensitive());

  const auto dialogs = host->dialogCount();
  ui::test::find<Gtk::Button>(*form(), "wifiFormPrereqs").clicked();
  pumpUntil([&] { return host->dialogCount() == dialogs + 1; });
  quiet();
}

TEST_F(NetworkScreenDemoTest, ADeploymentRowOpensItsRoomsSensorPanelAndItsButtonsDoNot) {
  std::vector<std::string> opened;
  sotra::network::setSensorPanelOpener([&opened](ui::OverlayHost&, std::shared_ptr<ulvi::ObservableRoom> room) {
    opened.push_back(room->label().value_or(""));
  });
  open();
  ui::test::find<Gtk::Button>(*tile("Demo-horizon"), "networkTileToggle").clicked();
  pumpUntil([this] { return !ui::test::findAll(*tile("Demo-horizon"), "deploymentRowOpen").empty(); });
  auto* first = ui::test::findAll(*tile("Demo-horizon"), "deploymentRowOpen").front();
  // The row reads "<care unit>/<room>".
  const std::string shown = ui::test::findAll(*first, "deploymentRow").front()->get_accessible()->get_name();
  ui::test::press(*ui::test::findAll(*first, "deploymentHistory").front());
  EXPECT_TRUE(opened.empty());
  // The history's toggle rebuilt the list.
  ui::test::flush();
  first = ui::test::findAll(*tile("Demo-horizon"), "deploymentRowOpen").front();
  ui::test::press(*first);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_FALSE(opened[0].empty());
  EXPECT_EQ(shown.substr(shown.size() - opened[0].size()), opened[0]);
  sotra::network::setSensorPanelOpener(nullptr);
  quiet();
}

}  // namespace
}  // namespace tevra::admin::test
