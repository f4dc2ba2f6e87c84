// The move and swap panels' states over the fleet world and a loopback server: the stock-like and UUID tests,
// which way a swap goes and what it sends, and the care unit made on the way.
#include <gtest/gtest.h>

#include <stdexcept>

#include "base/async/completer.h"
#include "base/json/json.h"
#include "base/net/soup_http_client.h"
#include "tests/ulvi_common/domain/usecase/fleet_use_case_fixture.h"
#include "tevra/presentation/features/admin/sotra/sensors/models/move_sensor_panel_store.h"
#include "tevra/presentation/features/admin/sotra/sensors/models/sensor_panel_rules.h"
#include "tevra/presentation/features/admin/sotra/sensors/models/swap_sensor_panel_store.h"
#include "ulvi_common/api/plain_http_client.h"
#include "ulvi_common/domain/usecase/room/move_room_to_roomset_use_case.h"
#include "ulvi_common/domain/usecase/roomset/roomset_use_cases.h"
#include "ulvi_common/presentation/common/sotra/sotra_api.h"

namespace tevra::admin::sotra {
namespace {

using base::json::Json;
using tevra::test::Reply;

// The completer is taken by value, so the coroutine frame holds its own handle while suspended.
// The test completes another copy of the same completer, and that is what resumes this one.
base::async::Task<bool> whenAnswered(base::async::Completer<bool> answer) { co_return co_await answer.future(); }
// Both ways a load can go wrong, in one helper. The co_return makes this a coroutine, so the
// exception goes into the task's promise and does not leave the plain call that creates the task.
base::async::Task<bool> refused(bool throws) {
  if (throws) throw std::runtime_error("no fleet syncer");
  co_return false;
}

// A label is stock-like when it starts with an underscore, or with "e2e" in either case followed
// by "-" or "_". So "_" alone passes, while "e2eunit" fails for want of the separator.
TEST(SensorPanelRules, StockLikeLabelsAndCoreIdentifiers) {
  const std::vector<std::pair<std::optional<std::string>, bool>> labels{
      {"_To Install", true}, {"_", true},       {"e2e-unit", true}, {"E2E_unit", true},   {"e2E-x", true},
      {"e2eunit", false},    {"Bloc A", false}, {"", false},        {std::nullopt, false}};
  // A missing label is printed as "none", so its failure can be told from that of the empty label,
  // which prints nothing.
  for (const auto& [label, stock] : labels) EXPECT_EQ(isStockLikeLabel(label), stock) << label.value_or("none");
  // The groups must be 8-4-4-4-12 hex digits in either case. The fifth sample has the right 36
  // characters and four dashes, but its first dash has moved to the end, so checking the length or
  // counting the dashes would wrongly let it through.
  const std::vector<std::pair<std::string, bool>> ids{{"0f8fad5b-d9cb-469f-a165-70867728950e", true},
                                                      {"0F8FAD5B-D9CB-469F-A165-70867728950E", true},
                                                      {"0f8fad5b-d9cb-469f-a165-70867728950", false},
                                                      {"0f8fad5b-d9cb-469f-a165-70867728950e1", false},
                                                      {"0f8fad5bd9cb-469f-a165-70867728950e-", false},
                                                      {"room-000012", false},
                                                      {"", false}};
  for (const auto& [id, core] : ids) EXPECT_EQ(isUlvicoreOid(id), core) << id;
  // The lambda plays the translator and returns a template. Both "{0}" marks are filled with the
  // argument "x", not just the first.
  EXPECT_EQ((PanelError{"k", "x"}.text([](std::string_view) { return std::string("a {0} b {0}"); })), "a x b x");
}

// Each test starts with one organization holding an ordinary unit, RS1, and a unit whose label
// "_To Install" is stock-like. The panels under test then read and post against the loopback
// server of the base fixture.
class SensorPanelTest : public ulvi::usecase::test::FleetUseCaseTest {
 protected:
  SensorPanelTest() {
    org = coreOrg("horizon");
    blocA = roomsetOf(org, "RS1", "Bloc A");
    stock = roomsetOf(org, "STOCK", "_To Install");
  }

  // A core room of `roomset` with a label and a serial.
  std::shared_ptr<ulvi::ObservableRoom> sensor(const std::shared_ptr<ulvi::ObservableRoomset>& roomset,
                                               const std::string& oid, std::optional<std::string> label,
                                               std::optional<std::string> serial) {
    auto room = roomIn(org, roomset, oid);
    // This takes a copy of the room's core record, edits it and sets it back below; without that
    // last step the room would keep its old label and serial. It relies on roomIn having stored a
    // core record under coreUrl, since the optional is read unchecked.
    auto record = std::get<ulvicore::Room>(*room->SourceDTO_Rooms().get(coreUrl));
    record.label = std::move(label);
    // The sensor must exist before its serial can be written through the arrow on the next line.
    record.userSensor = ulvicore::Sensor{};
    record.userSensor->serialNumber = std::move(serial);
    room->SourceDTO_Rooms().set(coreUrl, record);
    return room;
  }

  // The common services for a swap by a user who is not a Karvo admin. loadStock stays unset here,
  // and the one test about loading adds its own.
  SwapSensorPanelStore::Services swapServices() {
    SwapSensorPanelStore::Services s;
    s.isKarvoAdmin = [] { return false; };
    s.swapLocal = [this](std::string a, std::string b) { return stockApi()->swapLocal(std::move(a), std::move(b)); };
    return s;
  }
  std::shared_ptr<ulvi::sotra::SotraApi> stockApi() {
    // The client is built on first use and kept, so the swaps of one test share it. The URL is
    // read through the fixture at request time.
    if (!api_) {
      base::net::SoupHttpClientOptions options;
      // A proxy configured on the machine must not come between the client and the loopback
      // server.
      options.useSystemProxy = false;
      ulvi::sotra::SotraApi::Services s;
      s.baseUrl = [this] { return brokerUrl; };
      s.userJwt = [](const std::string&) { return std::optional<std::string>("jwt"); };
      s.http =
          std::make_shared<ulvi::api::PlainHttpClient>(nullptr, std::make_shared<base::net::SoupHttpClient>(options));
      api_ = std::make_shared<ulvi::sotra::SotraApi>(std::move(s));
    }
    return api_;
  }
  // Bodies come back in the order the server received them, which lets tests check the order of
  // the two moves. They cover everything since the last clearRequests.
  std::vector<Json> roomPosts() const {
    std::vector<Json> out;
    for (const auto& r : server.requestsTo("/core/room")) out.push_back(Json::parse(r.body));
    return out;
  }

  std::shared_ptr<ulvi::ObservableOrganization> org;
  std::shared_ptr<ulvi::ObservableRoomset> blocA, stock;
  std::shared_ptr<ulvi::sotra::SotraApi> api_;
};

// When both identifiers are UUIDs the whole swap is a single broker request. The old identifier is
// in capitals on purpose: it must be recognised and also sent exactly as stored, not lowered.
TEST_F(SensorPanelTest, CoreIdentifiersInAnyCaseSwapInOneLocalRequest) {
  const std::string oldId = "0F8FAD5B-D9CB-469F-A165-70867728950E";
  const std::string newId = "7c9e6679-7425-40de-944b-e07fc1f90ae7";
  auto installed = sensor(blocA, oldId, "Chambre 1", "S-1");
  sensor(stock, newId, "Stock 1", "STK-1");
  server.route("POST", "/broker/sotra/sensor/swap-local", Reply::json(R"({"overall":"ok","steps":[]})"));
  auto panel = SwapSensorPanelStore::create(installed, swapServices());
  // Only the spare is offered; the installed sensor sits in "Bloc A", which is not a stock-like
  // unit.
  ASSERT_EQ(panel->entries().size(), 1u);
  EXPECT_FALSE(panel->canSwap());
  panel->select(panel->entries()[0]);
  EXPECT_TRUE(panel->canSwap());
  EXPECT_TRUE(run(panel->submit()));
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(Json::parse(server.requests()[0].body), (Json{{"roomOid", oldId}, {"replacementRoomOid", newId}}));
  // No move was posted to the core as well, so the local swap replaces the two moves and does not
  // add to them.
  EXPECT_TRUE(roomPosts().empty());

  // A refused local swap names its first failed step, else the client's error (a swapped panel closes, so
  // each refusal gets a panel of its own).
  panel = SwapSensorPanelStore::create(installed, swapServices());
  panel->select(panel->entries()[0]);
  // HTTP success is not enough: "partial" counts as a failure. Step "a" is ok and passed over, so
  // the argument is the "no network" detail of the wifi step.
  server.route("POST", "/broker/sotra/sensor/swap-local",
               Reply::json(R"({"overall":"partial","steps":[{"key":"a","status":"ok"},
                   {"key":"wifi","label":"Wi-Fi","status":"error","detail":"no network"}]})"));
  EXPECT_FALSE(run(panel->submit()));
  EXPECT_EQ(panel->error(), (PanelError{"sotra.sensors.swap.failed_first", "no network"}));
  EXPECT_FALSE(panel->busy());
  // This answer has no steps to name, so the argument falls back to the client's own error,
  // "http_502".
  server.route("POST", "/broker/sotra/sensor/swap-local", Reply::json("{}", 502));
  EXPECT_FALSE(run(panel->submit()));  // the refused panel stays usable
  EXPECT_EQ(panel->error(), (PanelError{"sotra.sensors.swap.failed_first", "http_502"}));
}

// With identifiers that are not UUIDs the panel posts two room moves to the core, and its error
// key tells which of them was refused.
TEST_F(SensorPanelTest, OtherIdentifiersSwapInTwoMovesAndTellWhichOneFailed) {
  auto installed = sensor(blocA, "room-1", std::nullopt, "S-1");  // no label: its serial stands in
  auto spare = sensor(stock, "room-9", "Stock 9", "STK-9");
  server.route("POST", "/core/room", Reply::json(R"({"data":{}})"));
  auto panel = SwapSensorPanelStore::create(installed, swapServices());
  panel->select(StockEntry{stock, spare});
  EXPECT_TRUE(run(panel->submit()));
  // The old sensor goes to the stock first, marked "old - ", then the spare takes over its unit
  // and its name. With no label set, the serial "S-1" is used in both, giving "old - S-1" and
  // "S-1".
  EXPECT_EQ(roomPosts(), (std::vector<Json>{Json::parse(R"({"oid":"room-1","roomsetOID":"STOCK","label":"old - S-1"})"),
                                            Json::parse(R"({"oid":"room-9","roomsetOID":"RS1","label":"S-1"})")}));
  EXPECT_TRUE(server.requestsTo("/broker/sotra/sensor/swap-local").empty());

  // Without this the two posts of the first swap would still be counted below, making four.
  server.clearRequests();
  auto other = sensor(blocA, "room-2", "Chambre 2", "S-2");
  auto spare2 = sensor(stock, "room-8", "Stock 8", "STK-8");
  // The counter lets the first move through and refuses the second. The route holds it by
  // reference, so it has to outlive the requests.
  int posts = 0;
  server.route("POST", "/core/room", [&](const tevra::test::RecordedRequest&) {
    return ++posts == 1 ? Reply::json(R"({"data":{}})") : Reply::json(R"({"message":"refused"})", 500);
  });
  auto second = SwapSensorPanelStore::create(other, swapServices());
  second->select(StockEntry{stock, spare2});
  EXPECT_FALSE(run(second->submit()));
  // Exactly two posts means that a failed second move is neither repeated nor followed by one that
  // brings the first sensor back. The old sensor has by then already been accepted into the stock.
  ASSERT_EQ(roomPosts().size(), 2u);
  EXPECT_EQ(roomPosts()[0]["label"], "old - Chambre 2");
  ASSERT_TRUE(second->error());
  EXPECT_EQ(second->error()->key, "sotra.sensors.swap.failed_second");
  EXPECT_FALSE(second->busy());
}

// The panel's own sensor is left out of the entries even though its unit is a stock one. Selecting
// it by hand, past the list, still does not enable the swap, and submit returns false before
// sending anything.
TEST_F(SensorPanelTest, ASensorInStockCannotBeSwappedAndIsNotItsOwnReplacement) {
  auto spare = sensor(stock, "room-9", "Stock 9", "STK-9");
  auto panel = SwapSensorPanelStore::create(spare, swapServices());
  EXPECT_TRUE(panel->sensorInStock());
  EXPECT_TRUE(panel->entries().empty());
  panel->select(StockEntry{stock, spare});
  EXPECT_FALSE(panel->canSwap());
  EXPECT_FALSE(run(panel->submit()));
  EXPECT_TRUE(server.requests().empty());
}

// Opened where nothing loaded the stock yet, the panel asks for it and is loading (not "no stock") until it
// comes; a load that fails, or throws, is the error line.
TEST_F(SensorPanelTest, TheSwapPanelAsksForTheStockAndSaysWhenItCouldNotBeHad) {
  auto installed = sensor(blocA, "room-1", "Chambre 1", "S-1");
  base::async::Completer<bool> answer;
  std::vector<std::string> asked;
  auto services = swapServices();
  // The list is captured by reference so the test sees what was asked, and the completer by value
  // so each call can pass on a copy.
  services.loadStock = [&asked, answer](std::string label) {
    asked.push_back(label);
    return whenAnswered(answer);
  };
  auto panel = SwapSensorPanelStore::create(installed, services);
  // The task is not awaited yet, but the checks below already hold: the call itself raises the
  // loading flag and asks for the stock before it suspends.
  auto loading = panel->loadStock();
  EXPECT_TRUE(panel->loadingStock());
  EXPECT_EQ(asked, std::vector<std::string>{"horizon"});
  sensor(stock, "room-9", "Stock 9", "STK-9");  // what the load brings into the organization
  answer.complete(true);
  run(std::move(loading));
  EXPECT_FALSE(panel->loadingStock());
  // The spare was added after the panel was created, so entries must reflect the organization as
  // it is now, not a list taken at creation.
  EXPECT_EQ(panel->entries().size(), 1u);
  EXPECT_EQ(panel->error(), std::nullopt);

  // A load answering false and one that throws end the same way. The argument stays empty, so the
  // exception's text "no fleet syncer" is not carried into the error.
  for (const bool throws : {false, true}) {
    services.loadStock = [throws](std::string) { return refused(throws); };
    auto failing = SwapSensorPanelStore::create(installed, services);
    run(failing->loadStock());
    EXPECT_FALSE(failing->loadingStock()) << throws;
    EXPECT_EQ(failing->error(), (PanelError{"sotra.sensors.swap.load_failed", ""})) << throws;
  }
}

TEST_F(SensorPanelTest, AUnitCreatedInTheMovePanelIsSelectedNotMovedInto) {
  auto room = sensor(blocA, "room-1", "Chambre 1", "S-1");
  // The service below captures this use case by reference, so it is declared before the panel that
  // calls it.
  ulvi::usecase::CreateRoomSetUseCase create{fleet, clients};
  MoveSensorPanelStore::Services services;
  services.createRoomset = [&](ulvi::usecase::RoomsetCreateData d) { return create.execute(std::move(d)); };
  auto panel = MoveSensorPanelStore::create(room, false, services);
  // Where the sensor is cannot be chosen; stock-like units come last under their heading.
  const auto items = panel->dropdownItems();
  // Two items: a heading, which carries no entry, and the stock unit under it. "Bloc A" is absent
  // because the sensor is already there.
  ASSERT_EQ(items.size(), 2u);
  EXPECT_FALSE(items[0].entry);
  EXPECT_EQ(items[1].entry->key(), "STOCK");

  // A label of spaces only is empty once trimmed, so nothing is sent.
  run(panel->createRoomset("   "));
  EXPECT_TRUE(server.requests().empty());
  server.route("PUT", "/core/roomset", Reply::json(R"({"data":{"oid":"RS9","label":"Bloc D"}})"));
  run(panel->createRoomset("  Bloc D "));
  EXPECT_EQ(Json::parse(server.requestsTo("/core/roomset").at(0).body)["label"], "Bloc D");
  ASSERT_TRUE(panel->selected());
  // The selected key is the identifier from the server's answer, which the panel could not have
  // known beforehand.
  EXPECT_EQ(panel->selected()->key(), "RS9");
  EXPECT_EQ(panel->selected()->label, "Bloc D");
  // Creating a unit only selects it; the room is not moved until submit, further down.
  EXPECT_TRUE(roomPosts().empty());
  EXPECT_FALSE(panel->saving());

  server.route("POST", "/core/room", Reply::json(R"({"data":{}})"));
  panel->setLabel("  Chambre 12 ");
  EXPECT_TRUE(run(panel->submit()));
  // The one move goes to the new unit RS9, and its label is trimmed from "  Chambre 12 " to
  // "Chambre 12".
  EXPECT_EQ(roomPosts(), std::vector<Json>{Json::parse(R"({"oid":"room-1","roomsetOID":"RS9","label":"Chambre 12"})")});
}

TEST_F(SensorPanelTest, TheMoveFormChecksItsFieldsOnConfirmOnly) {
  auto room = sensor(blocA, "room-1", "Chambre 1", "S-1");
  // No services are passed, yet the move below still reaches the core: they are not needed for
  // moving into an existing unit.
  auto panel = MoveSensorPanelStore::create(room, true);
  EXPECT_EQ(panel->label(), "Chambre 1");
  EXPECT_FALSE(panel->targetError());
  panel->setLabel("  ");
  EXPECT_FALSE(run(panel->submit()));
  // Both fields are reported by one submit, so the check does not stop at the first. The target
  // counts as missing because the sensor's present unit is not preselected.
  EXPECT_EQ(panel->targetError(), "sotra.wifi_form.required");
  EXPECT_EQ(panel->labelError(), "sotra.wifi_form.required");
  EXPECT_TRUE(server.requests().empty());

  server.route("POST", "/core/room", Reply::json(R"({"message":"nope"})", 500));
  panel->select(panel->entries().at(0));
  panel->setLabel("Chambre 1b");
  EXPECT_FALSE(run(panel->submit()));
  ASSERT_TRUE(panel->error());
  // Unlike the swap panel's errors, a refused move has no translation key; its text is carried in
  // the argument alone.
  EXPECT_TRUE(panel->error()->key.empty());
  EXPECT_FALSE(panel->error()->arg.empty());
  EXPECT_FALSE(panel->saving());
}

}  // namespace
}  // namespace tevra::admin::sotra
