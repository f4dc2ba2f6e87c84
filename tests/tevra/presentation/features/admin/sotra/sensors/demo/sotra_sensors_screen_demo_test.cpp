// The Sotra sensors screen over the demonstration server, signed in as horizon's administrator: the stock
// hydrated into the stock section, the route's filter, the matrix from 600 px and the cards below, and a
// deployment that ends after the screen is gone.
#include <atkmm/object.h>
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/container.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/window.h>

#include <algorithm>

#include "tests/support/demo/demo_network.h"
#include "tests/support/demo/demo_server.h"
#include "tests/support/net/fake_server.h"
#include "tests/tevra/presentation/features/admin/support/admin_demo_fixture.h"
#include "tests/tevra/support/ui_test.h"
#include "tevra/presentation/features/admin/sotra/sensors/screen/sotra_sensors_screen.h"
#include "tevra/presentation/features/admin/sotra/sensors/store/install_sensor_store.h"
#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/api/syncer/sp/fleet/sp_ulvicore_fleet.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/domain/store/customization/customization_store.h"
#include "ulvi_common/domain/store/customization/wifi_configuration_store.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/domain/usecase/customization/customization_use_case_registration.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/services/organization/stock_fleet_hydrator.h"

namespace tevra::admin::test {
namespace {

// Every widget under `root` whose key starts with `prefix`, in tree order.
void collect(Gtk::Widget& root, const std::string& prefix, std::vector<Gtk::Widget*>& out) {
  // The parent is added before its children are visited, which gives the tree order. Searching
  // from position 0 accepts the prefix at the start of the name and nowhere else.
  if (root.get_name().raw().rfind(prefix, 0) == 0) out.push_back(&root);
  // Uses forall and not get_children, so children that a container treats as internal are visited
  // too.
  if (auto* c = dynamic_cast<Gtk::Container*>(&root)) c->forall([&](Gtk::Widget& w) { collect(w, prefix, out); });
}
// The pointers belong to the widget tree: they may be compared later, but not followed once the
// widget has been removed.
std::vector<Gtk::Widget*> withPrefix(Gtk::Widget& root, const std::string& prefix) {
  std::vector<Gtk::Widget*> out;
  collect(root, prefix, out);
  return out;
}

class SotraSensorsScreenDemoTest : public AdminDemoTest {
 protected:
  // Everything the screen looks up must be in the locator before the screen is made, so the
  // registrations come first. Returns once the stock section exists and the stores are idle, so a
  // late load does not shift the counts a test reads.
  void open(std::optional<std::string> filter = std::nullopt, int width = 1280) {
    signInAdmin("horizon");
    locator.registerSingleton<ulvi::api::KarvoApiService>(apiService);
    locator.registerSingleton<ulvi::TokenStore>(tokens);
    ulvi::usecase::registerCustomizationUseCases(locator);
    ulvi::registerCustomizationStore(locator);
    ulvi::registerWifiConfigurationStore(locator);
    ulvi::StockFleetHydrator::Services h;
    h.fleet = fleet;
    // Just one of the three role questions is answered with yes, so the hydrator runs as a plain
    // administrator would see it.
    h.isAdmin = [] { return true; };
    h.isMedAdmin = [] { return false; };
    h.isKarvoAdmin = [] { return false; };
    // The return type is spelled out so that the fixture's pointer converts to the interface the
    // service expects.
    h.fleetSyncer = [this]() -> std::shared_ptr<ulvi::syncer::AdminRoomsetsFetcherInterface> { return core; };
    locator.registerSingleton<ulvi::StockFleetHydrator>(std::make_shared<ulvi::StockFleetHydrator>(h));
    tevra::admin::sotra::sensors::SotraSensorsScreenOptions o;
    o.filter = std::move(filter);
    // The screen shares the fixture's scheduler, so its delayed work runs when a test advances it
    // or runs it until idle.
    o.scheduler = &scheduler_;
    o.frame = false;
    show(tevra::admin::sotra::sensors::makeSotraSensorsScreen(locator, std::move(o)), width);
    // The stock arrives asynchronously; its count label is the sign that the section has been
    // built.
    pumpUntil([this] { return !ui::test::findAll(*host, "roomsetMatrixSectionCount_stock").empty(); });
    pumpUntil([this] {
      return !locator.get<ulvi::WifiConfigurationStore>()->isLoading() &&
             !locator.get<ulvi::CustomizationStore>()->isLoadingStatuses();
    });
  }
  std::string count(const std::string& key) {
    return ui::test::find<Gtk::Label>(*host, "roomsetMatrixSectionCount_" + key).get_text();
  }
  void toggle(const std::string& key) {
    // The click queues work on the scheduler, which then changes widgets, so the scheduler runs
    // before GTK is flushed.
    ui::test::find<Gtk::Button>(*host, "roomsetMatrixSectionHeader_" + key).clicked();
    scheduler_.runUntilIdle();
    ui::test::flush();
  }
  // Counts mapped widgets, not existing ones: a row that was built but is hidden or outside the
  // mapped range is left out.
  std::size_t shown(const std::string& prefix) {
    std::size_t n = 0;
    for (auto* w : withPrefix(*host, prefix))
      if (w->get_mapped()) ++n;
    return n;
  }
};

TEST_F(SotraSensorsScreenDemoTest, TheStockSectionAndTheRouteFilter) {
  open("offline");
  // Horizon's five stock sensors, three of them off line; the care units follow in label order.
  EXPECT_EQ(count("stock"), "3");
  std::vector<std::string> titles;
  // Read from the accessible name, so this also checks the title a screen reader is given.
  for (auto* w : withPrefix(*host, "roomsetMatrixSectionHeader_")) titles.push_back(w->get_accessible()->get_name());
  // Four headers: the stock first, then the three care units, which is why "Bloc A" is expected at
  // index 1.
  ASSERT_EQ(titles.size(), 4u);
  EXPECT_EQ(titles[1], "Bloc A");
  EXPECT_EQ(titles[3], "Bloc C");
  EXPECT_EQ(shown("sensorMatrixRow_"), 0u);  // closed sections build no rows
}

TEST_F(SotraSensorsScreenDemoTest, AMatrixFrom600PixelsCardsBelowAndTheOpenSectionKept) {
  // 600 is the narrowest width that still shows the matrix; the resize to 599 further down tests
  // the other side of the limit.
  open(std::nullopt, 600);
  EXPECT_EQ(count("stock"), "5");
  toggle("stock");
  EXPECT_EQ(shown("sensorMatrixRow_"), 5u);
  EXPECT_EQ(shown("sensorCard_"), 0u);
  resize(599, 800);
  // The section is not toggled again after the resize, so five visible cards also prove that it
  // stayed open.
  pumpUntil([this] { return shown("sensorCard_") == 5u; });
  EXPECT_EQ(shown("sensorMatrixRow_"), 0u);
}

TEST_F(SotraSensorsScreenDemoTest, ALaterReadingUpdatesTheSectionsInPlace) {
  open();
  std::shared_ptr<ulvi::ObservableRoomset> unit;
  for (const auto& rs : fleet->currentOrganization()->adminRoomsets()->items())
    if (rs->label() == "Bloc A") unit = rs;
  ASSERT_TRUE(unit);
  const std::string key = unit->roomsetOid().value_or("");
  toggle(key);
  // Kept as pointers on purpose: the checks below compare identity, to tell a widget that was kept
  // from an equal one made anew.
  const auto rows = withPrefix(*host, "sensorMatrixRow_");
  // With three rows or more, some remain ahead of the one that moves, so the comparison has
  // something to compare.
  ASSERT_GE(rows.size(), 3u);
  auto* header = &ui::test::find<Gtk::Button>(*host, "roomsetMatrixSectionHeader_" + key);
  auto* stockHeader = &ui::test::find<Gtk::Button>(*host, "roomsetMatrixSectionHeader_stock");
  const auto sectionTitles = [this] {
    std::vector<std::string> titles;
    for (auto* w : withPrefix(*host, "roomsetMatrixSectionHeader_")) titles.push_back(w->get_accessible()->get_name());
    return titles;
  };
  const auto titles = sectionTitles();

  // The room of the last row leaves the unit, then comes back first in the unit's list: the sections stay, the
  // rows before it are the same widgets, and the room's row is last again, as the label order puts it.
  const auto rooms = unit->rooms();
  // The part after the prefix is the room's oid: "sensorMatrixRow_abc" gives "abc".
  const std::string lastOid = rows.back()->get_name().raw().substr(std::string("sensorMatrixRow_").size());
  std::shared_ptr<ulvi::ObservableRoom> moved;
  for (std::size_t i = 0; i < rooms->size(); ++i)
    if (rooms->peek()[i]->oid() == lastOid) {
      // Copied before the removal, so the room stays alive while it is in no list and can be
      // inserted again.
      moved = rooms->peek()[i];
      rooms->removeAt(i);
      // Leaves at once, because the removal has shifted the indexes this loop counts with.
      break;
    }
  ASSERT_TRUE(moved);
  scheduler_.runUntilIdle();
  ui::test::flush();
  EXPECT_EQ(&ui::test::find<Gtk::Button>(*host, "roomsetMatrixSectionHeader_" + key), header);
  EXPECT_EQ(&ui::test::find<Gtk::Button>(*host, "roomsetMatrixSectionHeader_stock"), stockHeader);
  EXPECT_EQ(count(key), std::to_string(rows.size() - 1));
  auto after = withPrefix(*host, "sensorMatrixRow_");
  ASSERT_EQ(after.size(), rows.size() - 1);
  // The comparison runs over the length of the shorter list, so the row that left, the last in the
  // old list, is not looked at.
  EXPECT_TRUE(std::equal(after.begin(), after.end(), rows.begin()));

  // First in the unit's list but last by label, so a screen that followed the list order would
  // fail below.
  rooms->insert(0, moved);
  scheduler_.runUntilIdle();
  ui::test::flush();
  after = withPrefix(*host, "sensorMatrixRow_");
  ASSERT_EQ(after.size(), rows.size());
  // The last row is left out of the identity check because it may be a new widget; the next line
  // checks it by name.
  EXPECT_TRUE(std::equal(after.begin(), after.end() - 1, rows.begin()));
  EXPECT_EQ(after.back()->get_name().raw(), "sensorMatrixRow_" + lastOid);
  EXPECT_EQ(shown("sensorMatrixRow_"), rows.size());
  EXPECT_EQ(count(key), std::to_string(rows.size()));
  EXPECT_EQ(sectionTitles(), titles);
}

TEST_F(SotraSensorsScreenDemoTest, AnOpenUnitMapsOnlyTheRowsNearThePagesWindow) {
  open();
  std::shared_ptr<ulvi::ObservableRoomset> unit;
  std::vector<std::shared_ptr<ulvi::ObservableRoom>> everyRoom;
  for (const auto& rs : fleet->currentOrganization()->adminRoomsets()->items()) {
    if (rs->label() == "Bloc A") unit = rs;
    for (const auto& room : rs->rooms()->peek()) everyRoom.push_back(room);
  }
  ASSERT_TRUE(unit);
  // A long unit: the organization's rooms four times over, some 140 rows of 34 px under an 800 px window.
  for (int i = 0; i < 4; ++i) unit->rooms()->addAll(everyRoom);
  const std::string key = unit->roomsetOid().value_or("");
  const std::size_t total = unit->rooms()->size();
  toggle(key);
  // Rows are built in slices, so the loop moves time until all exist, mapped or not. The limit of
  // ten ends the loop if they do not come.
  for (int slice = 0; slice < 10 && withPrefix(*host, "sensorMatrixRow_").size() < total; ++slice) {
    scheduler_.advance(std::chrono::milliseconds(5));  // the next slice of rows
    ui::test::flush();
  }
  // Laid out, then placed after the layout.
  const auto settle = [this] {
    ui::test::flush();
    scheduler_.runUntilIdle();
    ui::test::flush();
  };
  settle();
  // Taken once all rows are built and used to the end, so index i means the same row in each
  // reading of mapped().
  const auto rows = withPrefix(*host, "sensorMatrixRow_");
  const auto mapped = [&rows] {
    std::vector<bool> out;
    for (auto* w : rows) out.push_back(w->get_mapped());
    return out;
  };
  ASSERT_GT(rows.size(), 100u);
  auto now = mapped();
  EXPECT_TRUE(now.front());
  EXPECT_FALSE(now.back());
  const auto count = static_cast<std::size_t>(std::count(now.begin(), now.end(), true));
  // An 800 px window has room for about 23 rows of 34 px out of some 140, so even with a margin
  // around it fewer than half should be mapped.
  EXPECT_LT(count, rows.size() / 2);

  // A taller window maps the rows it brings near.
  resize(1280, 1400);
  // The reading is taken anew at each turn, since the rows are mapped after the new size has been
  // laid out.
  pumpUntil([&] {
    now = mapped();
    return static_cast<std::size_t>(std::count(now.begin(), now.end(), true)) > count;
  });

  // Scrolled to the page's end: the last rows mapped, the first ones not; every row still laid out.
  auto& page = ui::test::find<Gtk::ScrolledWindow>(*host, "sotraSensorsSections");
  const auto adjustment = page.get_vadjustment();
  // The furthest position is the upper end less one page: with an upper of 5000 and a page of 1400
  // it is 3600.
  adjustment->set_value(adjustment->get_upper() - adjustment->get_page_size());
  settle();
  now = mapped();
  EXPECT_FALSE(now.front());
  EXPECT_TRUE(now.back());
  // The height still covers all the rows at 34 px each, so unmapped rows keep their space and the
  // scroll bar stays right.
  EXPECT_GT(adjustment->get_upper(), 34.0 * static_cast<double>(rows.size()));

  toggle(key);  // closed: nothing of it mapped
  EXPECT_EQ(shown("sensorMatrixRow_"), 0u);
}

TEST_F(SotraSensorsScreenDemoTest, ADeploymentEndingAfterTheScreenChangesNothing) {
  open();
  toggle("stock");
  Gtk::Button* deploy = nullptr;
  // Takes the first deploy button in tree order; a widget with the prefix that is not a button
  // leaves the pointer null and the search goes on.
  for (auto* w : withPrefix(*host, "sensorCellDeploy_"))
    if (!deploy) deploy = dynamic_cast<Gtk::Button*>(w);
  ASSERT_TRUE(deploy);
  // Copied before the click, because the click rebuilds the cell and the old button must not be
  // used after it.
  const std::string key = deploy->get_name();
  deploy->clicked();
  // The cell is made again: its button now shows the running deployment.
  EXPECT_FALSE(ui::test::find<Gtk::Button>(*host, key).get_sensitive());
  // Removes the screen while the deployment is still running, so its end finds no widgets to
  // update.
  host->setContent(nullptr);
  scheduler_.runUntilIdle();
  ui::test::flush();
  // Waits for the statuses to finish loading within the test; reaching the end without a crash is
  // the result that counts.
  pumpUntil([this] { return !locator.get<ulvi::CustomizationStore>()->isLoadingStatuses(); });
}

TEST_F(SotraSensorsScreenDemoTest, AnInstallationRefusedOnceIsSentAloneTheSecondTime) {
  open();
  auto store = tevra::admin::sotra::sensors::InstallSensorStore::create(
      tevra::admin::sotra::sensors::InstallSensorStore::Services::fromLocator(locator));
  std::shared_ptr<ulvi::ObservableRoom> sensor;
  for (const auto& room : store->stockSensors())
    if (room->label() == "SOT-H-0101") sensor = room;
  ASSERT_TRUE(sensor);
  store->chooseSensor(sensor);
  for (const auto& rs : store->targetRoomsets())
    if (rs->label() == "Bloc A") store->chooseTarget(rs);
  store->setLabel("Chambre 399");
  std::optional<ulvi::WifiConfiguration> demo, guests;
  // The conditional picks which of the two optionals gets the value: "Demo-horizon" goes to demo,
  // any other name to guests, where the last one stays.
  for (const auto& c : store->configurations()) (c.name == "Demo-horizon" ? demo : guests) = c;
  ASSERT_TRUE(demo && guests);
  // The configuration goes on the server before Finish: the move is done, the installation refused.
  auto& held = server->network().customizations;
  // This list is the server's own, so the configuration is gone there while the store still offers
  // the copy it loaded before.
  held.erase(std::remove_if(held.begin(), held.end(), [&](const auto& c) { return c.oid == demo->oid; }), held.end());
  store->chooseConfiguration(*demo);
  auto first = store->submit();
  pumpUntil([&] { return first.isReady(); });
  // submit() reports the refusal as false and not as an exception; the reason is in error().
  EXPECT_FALSE(first.get());
  ASSERT_TRUE(store->error());
  auto& broker = server->brokerServer();
  // The move had already succeeded when the installation was refused, so the store has to remember
  // it for the next attempt.
  EXPECT_EQ(broker.requestsTo("/room").size(), 1u);
  // Only the configuration changes between the attempts; sensor, target and label are kept from
  // the first one.
  store->chooseConfiguration(*guests);
  auto second = store->submit();
  pumpUntil([&] { return second.isReady(); });
  EXPECT_TRUE(second.get());
  EXPECT_EQ(broker.requestsTo("/room").size(), 1u);  // not moved again
  // One request from the refused attempt and one from the accepted one, against a single move for
  // both.
  EXPECT_EQ(broker.requestsTo("/customization/request").size(), 2u);
}

}  // namespace
}  // namespace tevra::admin::test
