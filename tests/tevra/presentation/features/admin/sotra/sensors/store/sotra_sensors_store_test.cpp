// The Sotra sensors screen's state without a display: the filter and sections, the matrix's values and cells,
// the sections' deploy and retry, the MAC whitelist (rows, workbook, where it is saved), and the installation
// wizard's Finish over the fleet world and a loopback server.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "base/async/completer.h"
#include "base/json/json.h"
#include "base/sys/machine_paths.h"
#include "tests/support/drive.h"
#include "tests/ulvi_common/domain/usecase/fleet_use_case_fixture.h"
#include "tests/ulvi_common/utils/export/export_fakes.h"
#include "tevra/presentation/features/admin/sotra/sensors/store/install_sensor_store.h"
#include "tevra/presentation/features/admin/sotra/sensors/store/mac_addresses_export.h"
#include "tevra/presentation/features/admin/sotra/sensors/store/matrix_section_state.h"
#include "tevra/presentation/features/admin/sotra/sensors/store/sotra_sensors_rules.h"
#include "ulvi_common/core/models/observables/observable_room_records.h"
#include "ulvi_common/domain/usecase/room/move_room_to_roomset_use_case.h"

namespace tevra::admin::sotra::sensors {
namespace {

namespace fs = std::filesystem;
using base::json::Json;
using tevra::test::Reply;
using ulvi::usecase::InstallCustomizationParams;
using ulvi::usecase::InstallCustomizationResult;

// Only the fields the filter, section and matrix tests read are filled; the rest keep their
// defaults. The default Wi-Fi address is spelt "unkown", and the filter cases expect exactly that
// text to mean not configured, so correcting the spelling here would change what those cases feed
// in.
SensorFacts facts(std::optional<std::int64_t> online, std::string wlanIp = "unkown",
                  std::optional<std::string> label = {}) {
  SensorFacts f;
  f.isOnline = online;
  f.wlanIp = std::move(wlanIp);
  f.label = std::move(label);
  return f;
}

// The entries carry a null room beside their facts, so the grouping rules tested with them have to
// work from the facts alone. The sensors arrive by value, which lets the loop move each one out.
CareUnitInput unit(std::string id, std::optional<std::string> label, std::vector<SensorFacts> sensors) {
  CareUnitInput u;
  u.id = std::move(id);
  u.label = std::move(label);
  for (auto& f : sensors) u.sensors.push_back(SensorEntry{nullptr, std::move(f)});
  return u;
}

// Folding a section into "title:count" lets one vector comparison check the order, the titles and
// the number of sensors together.
std::vector<std::string> titles(const SensorSections& s) {
  std::vector<std::string> out;
  for (const auto& section : s.sections) out.push_back(section.title + ":" + std::to_string(section.sensors.size()));
  return out;
}

// Online and offline do not split the sensors in two: 1 is online, -1 is offline, and both 0 and a
// missing code pass neither filter. The route text is compared with its case, so "Offline" falls
// back to showing everything.
TEST(SotraSensorsRules, FilterFromTheRouteAndAgainstOnlineStateAndWifiAddress) {
  EXPECT_EQ(sensorFilterFromQuery("offline"), SensorFilter::offline);
  EXPECT_EQ(sensorFilterFromQuery("Offline"), SensorFilter::all);
  EXPECT_EQ(sensorFilterFromQuery("configured"), SensorFilter::configured);
  EXPECT_EQ(sensorFilterFromQuery(""), SensorFilter::all);
  EXPECT_EQ(sensorFilterName(SensorFilter::online), "_SensorFilter.online");
  struct Case {
    std::optional<std::int64_t> online;
    std::string wlan;
    bool all, on, off, configured;
  };
  const Case cases[] = {{1, "unkown", true, true, false, false},
                        {-1, "10.0.0.2", true, false, true, true},
                        {std::nullopt, "unkown", true, false, false, false},
                        {std::nullopt, "10.0.0.3", true, false, false, true},
                        {0, "", true, false, false, true}};
  for (const auto& c : cases) {
    const auto f = facts(c.online, c.wlan);
    EXPECT_EQ(passesFilter(SensorFilter::all, f), c.all);
    // A missing code prints as 99 on failure, a value no row uses, so it can't be mistaken for a
    // real one.
    EXPECT_EQ(passesFilter(SensorFilter::online, f), c.on) << c.online.value_or(99);
    EXPECT_EQ(passesFilter(SensorFilter::offline, f), c.off) << c.online.value_or(99);
    EXPECT_EQ(passesFilter(SensorFilter::configured, f), c.configured) << c.wlan;
  }
}

// The units are given out of order, so the expected list comes from the rule: the merged stock
// section first, then the unit without a label, then the others by label.
TEST(SotraSensorsRules, StockLikeUnitsMergeAndTheOthersSortByLabel) {
  // Six of the ten units count as stock: "_x", "e2e_y", "E2E-z", "_to-install" and the two named
  // "_To Install". The label "e2ex" has no separator after the prefix and keeps a section of its
  // own.
  const std::vector<CareUnitInput> units{unit("b", "b", {facts(1)}),    unit("s1", "_x", {facts(1), facts(-1)}),
                                         unit("A", "A", {facts(-1)}),   unit("s2", "e2e_y", {facts(1)}),
                                         unit("s3", "E2E-z", {}),       unit("e", "e2ex", {facts(1)}),
                                         unit("t1", "_to-install", {}), unit("t2", "_To Install", {facts(1)}),
                                         unit("t3", "_To Install", {}), unit("n", std::nullopt, {})};
  auto all = groupSensors(units, SensorFilter::all);
  // The stock count of 4 is two sensors from "_x", one from "e2e_y" and one from unit t2; the
  // other stock units add none. The unlabelled unit stays visible with a dash for title and no
  // sensors.
  EXPECT_EQ(titles(all), (std::vector<std::string>{"sotra.sensors.section.stock:4", "—:0", "A:1", "b:1", "e2ex:1"}));
  // The empty text is chosen by the kind of section and the filter, not by the count: the stock
  // section carries its own key here although it holds four sensors.
  EXPECT_EQ(all.sections[0].emptyKey, "sotra.sensors.stock.empty");
  EXPECT_EQ(all.sections[1].emptyKey, "sotra.sensors.empty");
  EXPECT_EQ(all.toInstallId, "t2");  // exactly "_To Install", the first one

  // A stock unit whose sensors the filter leaves out is still shown, with the filtered empty text.
  auto offline =
      groupSensors({unit("s", "_To Install", {facts(1)}), unit("a", "Bloc A", {facts(-1)})}, SensorFilter::offline);
  EXPECT_EQ(titles(offline), (std::vector<std::string>{"sotra.sensors.section.stock:0", "Bloc A:1"}));
  EXPECT_EQ(offline.sections[0].emptyKey, "sotra.sensors.empty_filtered");
  // Only a stock unit, and none of its sensors passes: nothing at all (no toolbar either).
  EXPECT_TRUE(groupSensors({unit("s", "_To Install", {facts(1)})}, SensorFilter::offline).empty);
  EXPECT_TRUE(groupSensors({}, SensorFilter::all).empty);
  EXPECT_FALSE(groupSensors({unit("s", "_to install now", {})}, SensorFilter::all).toInstallId);
}

// One record is changed step by step, so each expectation depends on the assignments above it and
// the blocks can't be reordered. The routing device picks the address to prefer, and its name
// matches in upper case too.
TEST(SotraSensorsRules, MatrixValues) {
  SensorFacts f;
  f.defaultRoutingDevice = "WLAN0";
  f.wlanIp = "10.0.0.9";
  f.lanIp = "192.168.1.9";
  EXPECT_TRUE(routesOverWifi(f));
  EXPECT_EQ(ipAddressOf(f), "10.0.0.9");
  // The route is still over Wi-Fi but that address is now a placeholder, so the LAN address is
  // shown instead.
  f.wlanIp = "unkown";
  EXPECT_EQ(ipAddressOf(f), "192.168.1.9");
  // The Wi-Fi address is valid again, yet the LAN one is shown, because the default route no
  // longer goes over Wi-Fi.
  f.defaultRoutingDevice = "unkown";
  f.wlanIp = "10.0.0.9";
  EXPECT_FALSE(routesOverWifi(f));
  EXPECT_EQ(ipAddressOf(f), "192.168.1.9");
  // The other spelling, "unknown", counts as no address as well, so the cell ends at the dash
  // rather than showing the placeholder.
  f.lanIp = "unknown";
  f.wlanIp = "";
  EXPECT_EQ(ipAddressOf(f), "—");
  EXPECT_EQ(liveOrDash(std::string("unknown")), "—");
  EXPECT_EQ(liveOrDash(std::string("SN-1")), "SN-1");
  EXPECT_EQ(liveOrDash(std::nullopt), "—");
  EXPECT_EQ(onlineStateOf(facts(1)), OnlineState::online);
  EXPECT_EQ(onlineStateOf(facts(-1)), OnlineState::offline);
  EXPECT_EQ(onlineStateOf(facts(0)), OnlineState::unknown);
  // The entries go in as b, A and one without a label, and the unlabelled one must come out first.
  // A byte comparison of the dash it is displayed with would have put it after the letters.
  auto sorted = sortedForMatrix({SensorEntry{nullptr, facts(1, "", "b")}, SensorEntry{nullptr, facts(1, "", "A")},
                                 SensorEntry{nullptr, facts(1, "", std::nullopt)}});
  EXPECT_EQ(roomNameOf(sorted[0].facts), "—");
  EXPECT_EQ(roomNameOf(sorted[1].facts), "A");
}

// Without a time, lastStatusChange stays unset rather than zero, which is what the undated cases
// below depend on.
ulvi::CustomizationInstallationRequestImplementation impl(std::string id, std::string room, std::int64_t status,
                                                          std::optional<std::int64_t> at) {
  ulvi::CustomizationInstallationRequestImplementation i;
  i.id = std::move(id);
  i.roomId = std::move(room);
  i.status = status;
  if (at) i.lastStatusChange = ulvi::wire::DateTime{*at, true};
  return i;
}

// A cell is decided in two steps: find the status with the customization's oid, then take the
// implementation for the room with the latest status change. A missing room, an unmatched room or
// an unknown oid gives the default decision.
TEST(SotraSensorsRules, TheNewestImplementationForTheRoomDecidesTheCell) {
  ulvi::CustomizationStatus status;
  status.oid = "C1";
  // For R1 the times are 100, none and 200, so i-new decides and its status 4 reads as failed. The
  // entry at 300 is later still but belongs to R2, where its status 3 reads as installed.
  status.implementations = std::vector{impl("i-old", "R1", 3, 100), impl("i-undated", "R1", 1, std::nullopt),
                                       impl("i-new", "R1", 4, 200), impl("i-other", "R2", 3, 300)};
  ulvi::CustomizationStatus shadow = status;  // a second status of the same oid is never read
  shadow.implementations = std::vector{impl("s", "R1", 3, 900)};
  // The vector holds copies, so the change made to `status` further down doesn't reach it; the
  // last expectation passes a list of its own.
  const std::vector statuses{status, shadow};
  using K = CellDecision::Kind;
  EXPECT_EQ(decideCell(std::string("R1"), "C1", statuses), (CellDecision{K::failed, "i-new"}));
  EXPECT_EQ(decideCell(std::string("R2"), "C1", statuses), (CellDecision{K::installed, "i-other"}));
  EXPECT_EQ(decideCell(std::string("R3"), "C1", statuses), (CellDecision{}));
  EXPECT_EQ(decideCell(std::nullopt, "C1", statuses), (CellDecision{}));
  EXPECT_EQ(decideCell(std::string("R1"), "C9", statuses), (CellDecision{}));
  // The undated entry comes first in the list, yet the dated one wins even with a time as small as
  // 1. Status 2 reads as requested.
  status.implementations = std::vector{impl("u", "R1", 2, std::nullopt), impl("d", "R1", 2, 1)};
  EXPECT_EQ(decideCell(std::string("R1"), "C1", {status}), (CellDecision{K::requested, "d"}));
}

// The services are fakes that write down what the section state asks for. The scheduler is driven
// by hand, so a test can look at the state while an installation is still waiting for its answer.
struct MatrixFixture : ::testing::Test {
  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler scoped{scheduler};
  std::vector<InstallCustomizationParams> sent;
  std::vector<std::pair<std::string, bool>> toasts;
  // Holds the answer for the latest installation call; another call replaces it, so a test
  // completes one before starting the next it wants to answer.
  std::shared_ptr<base::async::Completer<InstallCustomizationResult>> pending;
  int reloads = 0;
  // The lambdas keep a pointer to the fixture, so the services must not be called once the test
  // has ended.
  std::shared_ptr<MatrixServices> services = [this] {
    auto s = std::make_shared<MatrixServices>();
    // A coroutine lambda reads its captures from the closure, not from its own frame. The closure
    // lives in `services`, which the fixture holds, so `this` is still valid when the wait ends.
    s->install = [this](InstallCustomizationParams p) -> base::async::Task<InstallCustomizationResult> {
      sent.push_back(p);
      pending = std::make_shared<base::async::Completer<InstallCustomizationResult>>();
      // The local copy keeps this call's completer alive in the coroutine even if a later call
      // puts another one in `pending`.
      auto waiting = pending;
      co_return co_await waiting->future();
    };
    // Success depends on the identifier alone, so a test chooses the outcome by retrying "ok" or
    // something else.
    s->retry = [](std::string id) -> base::async::Task<bool> { co_return id == "ok"; };
    s->reloadStatuses = [this]() -> base::async::Task<void> {
      ++reloads;
      co_return;
    };
    s->organizationLabel = [] { return std::optional<std::string>("horizon"); };
    s->toast = [this](const std::string& key, bool ok) { toasts.emplace_back(key, ok); };
    return s;
  }();
};

// One section state goes through a refused deployment, a refused identifier and three retries. The
// counters add up along the way, so the order of the steps is part of the expectations.
TEST_F(MatrixFixture, DeployOnceForTheTappedRoomAndRetryReloadsOnSuccess) {
  MatrixSectionStates states(services);
  auto state = states.of("RS1");
  EXPECT_FALSE(state->expanded());
  state->toggle();
  EXPECT_EQ(states.of("RS1"), state);  // the same state after a rebuild
  // The task is kept and not driven yet: deploy runs by itself as far as the installation call, so
  // the request is already in `sent` and the room is marked as deploying.
  auto first = state->deploy(std::string("R1"), "C1", "Demo-horizon");
  auto second = state->deploy(std::string("R1"), "C1", "Demo-horizon");
  // The second tap finds the same room and customization in progress and returns at once, finished
  // without the scheduler having moved. That keeps a double tap from sending two requests.
  EXPECT_TRUE(second.isReady());
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].label, "manual-Demo-horizon");
  EXPECT_EQ(sent[0].roomIds, (std::vector<std::string>{"R1"}));
  // A cell deploys to its own room only; a roomset identifier here would widen the request to the
  // whole unit.
  EXPECT_FALSE(sent[0].roomsetId);
  // The progress key is the room identifier, an underscore and the customization identifier, so
  // other cells of the same section stay free meanwhile.
  EXPECT_TRUE(state->deploying("R1_C1"));
  // The answer has to be given before the task is driven, since the coroutine is waiting on this
  // completer.
  pending->complete(InstallCustomizationResult::failure("refused"));
  test::drive(scheduler, std::move(first));
  EXPECT_FALSE(state->deploying("R1_C1"));
  EXPECT_EQ(toasts.back(), (std::pair<std::string, bool>{"sotra.wifi_form.deployments.deploy.failed", false}));
  // A refusal changed nothing on the server's side of the matrix, so the statuses are not fetched
  // again.
  EXPECT_EQ(reloads, 0);

  // An empty room identifier is refused without a request.
  test::drive(scheduler, state->deploy(std::string(""), "C1", "X"));
  EXPECT_EQ(sent.size(), 1u);
  EXPECT_EQ(toasts.back().first, "sotra.wifi_form.deployments.deploy.failed");

  test::drive(scheduler, state->retry("ok"));
  EXPECT_EQ(toasts.back(), (std::pair<std::string, bool>{"sotra.wifi_form.deployments.retry.success", true}));
  EXPECT_EQ(reloads, 1);
  // The failed retry shows its message and is the counterpart of the success above, which also
  // reloaded the statuses.
  test::drive(scheduler, state->retry("bad"));
  EXPECT_EQ(toasts.back().first, "sotra.wifi_form.deployments.retry.failed");
  // An empty identifier makes retry return silently, unlike deploy, which reports a failure for an
  // empty room. The count is compared because the last toast alone couldn't show that none was
  // added.
  const auto before = toasts.size();
  test::drive(scheduler, state->retry(""));
  EXPECT_EQ(toasts.size(), before);
}

// The section states are the screen's lifetime here: once they are destroyed, a deployment still
// under way must finish without a toast.
TEST_F(MatrixFixture, AnAnswerAfterTheScreenIsGoneShowsNothing) {
  auto states = std::make_unique<MatrixSectionStates>(services);
  auto running = states->of("RS1")->deploy(std::string("R1"), "C1", "N");
  // The state was obtained as a temporary, so the test itself holds no reference to it. The reset
  // comes before the answer, which makes the coroutine resume when its section has already been
  // given up.
  states.reset();
  pending->complete(InstallCustomizationResult::failure("late"));
  test::drive(scheduler, std::move(running));
  EXPECT_TRUE(toasts.empty());
}

// Covers the three steps from rooms to rows: cleaning the addresses, dropping repeats and rooms
// without an address, and sorting.
TEST(MacAddressExport, RowsCleanedOncePerRoomAndSorted) {
  auto room = [](std::optional<std::string> oid, std::string rs, std::string label, std::string lan, std::string wlan) {
    MacRoomFacts f;
    f.oid = std::move(oid);
    f.roomsetLabel = std::move(rs);
    f.label = std::move(label);
    f.lanMac = std::move(lan);
    f.wlanMac = std::move(wlan);
    return f;
  };
  // The first r1 wins, so the row is "b", "2" and not the later "a", "0", and its address loses
  // the spaces. r2 has no usable address and gives no row. Rooms without an oid can't be
  // recognised as repeats, so both stay.
  const auto rows =
      macRows({room("r1", "b", "2", " AA:01 ", "unkown"), room("r2", "a", "9", "00:00:00:00:00:00", "unknown"),
               room("r3", "a", "1", "", "BB:02"), room("r1", "a", "0", "AA:01", ""),
               room(std::nullopt, "B", "x", "CC:03", ""), room(std::nullopt, "B", "x", "CC:03", "")});
  // Upper case sorts before lower case: "B" comes before "a", and "a" before "b". The roomset
  // label decides first.
  EXPECT_EQ(rows, (std::vector<MacRow>{{"B", "x", "", "", "CC:03", ""},
                                       {"B", "x", "", "", "CC:03", ""},
                                       {"a", "1", "", "", "", "BB:02"},
                                       {"b", "2", "", "", "AA:01", ""}}));
  // Month and day are padded to two digits, so names sort by date within a folder.
  EXPECT_EQ(macFileName("acme", 2026, 3, 5), "acme_mac_whitelist_2026-03-05.xlsx");
  // A slash left in the label would turn part of the name into a folder.
  EXPECT_EQ(macFileName("../x", 2026, 3, 5).find('/'), std::string::npos);
}

// The members depend on their order: the temporary folder exists before the paths that name it as
// home, and those before the scope that installs them. Downloads is therefore looked up inside the
// temporary folder.
struct MacExportTest : ::testing::Test {
  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler scoped{scheduler};
  ulvi::file_export::test::TempDir home;
  base::sys::MachinePaths paths{"/", home.path};
  base::sys::ScopedMachinePaths scopedPaths{paths};
  std::vector<MacExportMessage> messages;
  std::vector<MacRow> rows{{"Bloc A", "Chambre 1", "sotra-1", "SN-1", "AA:01", "BB:01"}};

  // The date is fixed, so the file name varies with the label alone. The save dialog is replaced
  // by a prepared answer, and messages are appended, so a test that runs twice must clear them in
  // between.
  void run(ulvi::file_export::SaveDialogAnswer answer, std::vector<MacRow> these, const std::string& label) {
    auto dialog = std::make_shared<ulvi::file_export::test::FakeSaveDialog>(std::move(answer));
    test::drive(scheduler, exportMacAddresses(std::move(these), macFileName(label, 2026, 3, 5), dialog,
                                              [this](MacExportMessage m) { messages.push_back(std::move(m)); }));
  }
  // Only names the folder; a test that needs it has to create it.
  fs::path downloads() const { return home.path / "Downloads"; }
};

// Dismissing the dialog is not a cancellation: the workbook goes to Downloads instead.
TEST_F(MacExportTest, DismissedDialogWritesIntoDownloadsWithoutReplacing) {
  // The export doesn't create this folder itself; without it the run would end in an error
  // message.
  fs::create_directory(downloads());
  run(ulvi::file_export::test::dismissed(), rows, "../x");
  const auto entries = ulvi::file_export::test::entriesOf(downloads());
  ASSERT_EQ(entries.size(), 1u);
  // The name is read back from the folder because the label's slash is replaced on the way.
  const auto file = downloads() / entries[0];
  const auto book = ulvi::file_export::test::readWorkbook(file);
  EXPECT_EQ(book.sheetNames, std::vector<std::string>{"MAC addresses"});
  EXPECT_EQ(book.cells.at("E1"), "LAN MAC");
  EXPECT_EQ(book.cells.at("F2"), "BB:01");
  ASSERT_EQ(messages.size(), 2u);
  // The path is announced first, since the user didn't choose it, and the success message follows
  // with "1" for the single row.
  EXPECT_EQ(messages[0], (MacExportMessage{MacExportMessage::Kind::info, "", "Saved: " + file.string()}));
  EXPECT_EQ(messages[1], (MacExportMessage{MacExportMessage::Kind::success, "sotra.overview.mac_export.success", "1"}));
  // The same label and date give the same name again, so the second file must get " (1)" instead
  // of overwriting the first.
  run(ulvi::file_export::test::dismissed(), rows, "../x");
  EXPECT_EQ(ulvi::file_export::test::entriesOf(downloads()).size(), 2u);
  const auto both = ulvi::file_export::test::entriesOf(downloads());
  // The suffix is looked for in both entries, so the check doesn't depend on the order of the
  // listing.
  EXPECT_TRUE(both[0].find(" (1)") != std::string::npos || both[1].find(" (1)") != std::string::npos);
  EXPECT_EQ(ulvi::file_export::test::entriesOf(home.path), std::vector<std::string>{"Downloads"});
}

TEST_F(MacExportTest, NothingToExportOrNoDownloadsFolder) {
  run(ulvi::file_export::test::dismissed(), {}, "acme");
  // Downloads is missing here as well, yet only the warning appears: having no rows is found out
  // before any place to save is looked for.
  EXPECT_EQ(messages,
            (std::vector<MacExportMessage>{{MacExportMessage::Kind::warning, "sotra.overview.mac_export.empty", ""}}));
  messages.clear();
  run(ulvi::file_export::test::dismissed(), rows, "acme");
  EXPECT_EQ(messages, (std::vector<MacExportMessage>{{MacExportMessage::Kind::error, "sotra.overview.mac_export.error",
                                                      "sotra.sensors.export.no_downloads"}}));
  EXPECT_TRUE(ulvi::file_export::test::entriesOf(home.path).empty());
  // A chosen path without the extension gets it.
  messages.clear();
  run(ulvi::file_export::test::chosen(home.path / "list"), rows, "acme");
  EXPECT_TRUE(fs::exists(home.path / "list.xlsx"));
  // One message is enough here, because the user picked the path; the extra one naming the file
  // belongs to the Downloads fallback.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].kind, MacExportMessage::Kind::success);
}

// The wizard runs against a small fleet: one target unit and a stock unit holding one sensor. The
// move goes through the real use case to the loopback server, while the installation is a fake
// that records its parameters, so both halves of Finish can be checked apart.
class InstallWizardTest : public ulvi::usecase::test::FleetUseCaseTest {
 protected:
  InstallWizardTest() {
    org = coreOrg("horizon");
    blocA = roomsetOf(org, "RS1", "Bloc A");
    stock = roomsetOf(org, "STOCK", "_To Install");
    sensor = roomIn(org, stock, "stock-room-1");
    // This is a copy of the record, so the new label counts only once the copy is set back under
    // the same address.
    auto record = std::get<ulvicore::Room>(*sensor->SourceDTO_Rooms().get(coreUrl));
    record.label = "SOT-H-0101";
    sensor->SourceDTO_Rooms().set(coreUrl, record);
    wifi.oid = "C1";
    wifi.name = "Demo-horizon";
  }

  InstallSensorStore::Services services() {
    InstallSensorStore::Services s;
    s.currentOrganization = [this] { return fleet->currentOrganization(); };
    s.move = [](ulvi::usecase::MoveAndRenameRoomToRoomsetParameters p)
        -> base::async::Task<ulvi::usecase::MoveAndRenameRoomToRoomsetResult> {
      // The use case is a local of the coroutine, so it lives in the frame and stays valid until
      // the move has been awaited.
      ulvi::usecase::MoveAndRenameRoomToRoomsetUseCase useCase;
      co_return co_await useCase.execute(std::move(p));
    };
    s.install = [this](InstallCustomizationParams p) -> base::async::Task<InstallCustomizationResult> {
      installs.push_back(p);
      // The answer is read when the call is made, so a test can change it between two attempts of
      // the same store.
      co_return installAnswer;
    };
    s.configurations = [this] { return std::vector<ulvi::WifiConfiguration>{wifi}; };
    s.configurationsLoading = [] { return false; };
    s.loadStock = [this](const std::string& label) { stockLoads.push_back(label); };
    s.loadConfigurations = [this] { ++configurationLoads; };
    return s;
  }

  std::shared_ptr<ulvi::ObservableOrganization> org;
  std::shared_ptr<ulvi::ObservableRoomset> blocA, stock;
  std::shared_ptr<ulvi::ObservableRoom> sensor;
  ulvi::WifiConfiguration wifi;
  std::vector<InstallCustomizationParams> installs;
  // The installation is refused unless a test says otherwise, which is the state a retry starts
  // from.
  InstallCustomizationResult installAnswer = InstallCustomizationResult::failure("configuration gone");
  std::vector<std::string> stockLoads;
  int configurationLoads = 0;
};

// Creating the store already asks for the organization's stock, and the step and label rules are
// then checked on that one store.
TEST_F(InstallWizardTest, StepsChoicesAndSetUp) {
  auto store = InstallSensorStore::create(services());
  EXPECT_EQ(stockLoads, std::vector<std::string>{"horizon"});
  EXPECT_EQ(configurationLoads, 0);  // configurations held: none loaded
  ASSERT_EQ(store->stockSensors().size(), 1u);
  const auto targets = store->targetRoomsets();
  EXPECT_NE(std::find(targets.begin(), targets.end(), blocA), targets.end());
  store->back();
  EXPECT_EQ(store->step(), 0);
  // Five moves forward end at step 3, so the steps run from 0 to 3 and going on from the last one
  // does nothing. Going back from the first is ignored in the same way.
  for (int i = 0; i < 5; ++i) store->next();
  EXPECT_EQ(store->step(), 3);
  store->setLabel("   ");
  store->chooseSensor(sensor);
  EXPECT_EQ(store->label(), "   ");  // a label typed before stays
  store->setLabel("");
  store->chooseSensor(sensor);
  EXPECT_EQ(store->label(), "SOT-H-0101");
  store->chooseTarget(blocA);
  // Sensor, target and label are set by now, so the missing configuration alone holds Finish back.
  EXPECT_FALSE(store->canFinish());
  store->chooseConfiguration(wifi);
  EXPECT_TRUE(store->canFinish());
  // Blanks don't count as a label when finishing, although the same blanks were enough above to
  // keep the sensor's own label from being filled in.
  store->setLabel("  ");
  EXPECT_FALSE(store->canFinish());

  // Without a current organization there is no label to load stock for, so the count stays at the
  // first store's one request. Submitting then reports a general message key instead of a text.
  fleet->current.set(nullptr);
  auto none = InstallSensorStore::create(services());
  EXPECT_EQ(stockLoads.size(), 1u);
  EXPECT_TRUE(none->stockSensors().empty());
  EXPECT_FALSE(run(none->submit()));
  EXPECT_EQ(none->error(), (InstallError{kInstallFailedKey, {}}));
}

// Finish is two requests in a row, and the store remembers that the first succeeded. Repeating the
// move after a refused installation would send a change the server has already made.
TEST_F(InstallWizardTest, FinishMovesThenInstallsAndARetrySendsOnlyTheInstallation) {
  server.route("POST", "/core/room", Reply::json(R"({"data":{}})"));
  auto store = InstallSensorStore::create(services());
  store->chooseSensor(sensor);
  store->chooseTarget(blocA);
  store->chooseConfiguration(wifi);
  // The blanks around the label are removed before it is sent, as the request body shows.
  store->setLabel(" Chambre 399 ");
  EXPECT_FALSE(run(store->submit()));
  EXPECT_EQ(store->error(), (InstallError{{}, "configuration gone"}));
  EXPECT_FALSE(store->busy());
  ASSERT_EQ(server.requestsTo("/core/room").size(), 1u);
  const auto moved = Json::parse(server.requestsTo("/core/room")[0].body);
  EXPECT_EQ(moved["label"], "Chambre 399");
  EXPECT_EQ(moved["roomsetOID"], "RS1");
  ASSERT_EQ(installs.size(), 1u);
  EXPECT_EQ(installs[0].customizationId, "C1");
  // The wizard sends the configuration's name as it is, where the matrix puts "manual-" before it.
  EXPECT_EQ(installs[0].label, "Demo-horizon");
  EXPECT_EQ(installs[0].currentOrgLabel, "horizon");
  EXPECT_EQ(installs[0].roomIds, (std::vector<std::string>{"stock-room-1"}));
  EXPECT_FALSE(installs[0].roomsetId);

  // The same store is submitted again with only the answer changed, so what it kept from the first
  // attempt is what lets it skip the move.
  installAnswer = InstallCustomizationResult::succeeded({});
  EXPECT_TRUE(run(store->submit()));
  EXPECT_EQ(server.requestsTo("/core/room").size(), 1u);  // not moved again
  EXPECT_EQ(installs.size(), 2u);
  EXPECT_FALSE(store->error());
}

// The installation depends on the move, so a 500 from the server stops Finish there. The error
// arrives as text, not as a key, and its wording is left open.
TEST_F(InstallWizardTest, AFailedMoveSendsNoInstallation) {
  server.route("POST", "/core/room", Reply::json(R"({"message":"nope"})", 500));
  auto store = InstallSensorStore::create(services());
  store->chooseSensor(sensor);
  store->chooseTarget(blocA);
  store->chooseConfiguration(wifi);
  EXPECT_FALSE(run(store->submit()));
  EXPECT_TRUE(installs.empty());
  ASSERT_TRUE(store->error());
  EXPECT_TRUE(store->error()->key.empty());
  EXPECT_FALSE(store->error()->text.empty());
}

// The move is held back so the wizard can be closed in the middle of Finish. Once the sensor has
// changed unit, the installation is still sent, or it would arrive there without its
// configuration.
TEST_F(InstallWizardTest, ClosingWhileFinishRunsStillQueuesTheInstallationAndShowsNothing) {
  auto moving = std::make_shared<base::async::Completer<ulvi::usecase::MoveAndRenameRoomToRoomsetResult>>();
  auto s = services();
  s.move = [moving](ulvi::usecase::MoveAndRenameRoomToRoomsetParameters)
      -> base::async::Task<ulvi::usecase::MoveAndRenameRoomToRoomsetResult> { co_return co_await moving->future(); };
  auto store = InstallSensorStore::create(std::move(s));
  store->chooseSensor(sensor);
  store->chooseTarget(blocA);
  store->chooseConfiguration(wifi);
  // Submit runs as far as the move without being driven, which is why the store is busy on the
  // next line.
  auto finishing = store->submit();
  EXPECT_TRUE(store->busy());
  // Closing must come before the move completes; the other way round the test would not cover a
  // wizard closed during the wait.
  store->close();
  moving->complete(ulvi::usecase::MoveAndRenameRoomToRoomsetResult::succeeded("ok"));
  EXPECT_FALSE(run(std::move(finishing)));  // the installation was refused: nothing shown on a closed wizard
  // The fake records the call before refusing it, so the request was made even though the wizard
  // keeps no error.
  EXPECT_EQ(installs.size(), 1u);
  EXPECT_FALSE(store->error());
}

}  // namespace
}  // namespace tevra::admin::sotra::sensors
