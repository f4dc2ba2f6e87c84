// The sensor history dialogs' states without a display: the netlog reply as both dialogs read it, the
// BSSID statistics, seeding, selection and filter, the refresh cycle on the manual scheduler (window
// changes, an older answer landing last, closing during a command), the core-server path and its guard; and
// the charts of both dialogs rendered to PNG from fixtures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <stdexcept>

#include "base/async/completer.h"
#include "base/async/manual_scheduler.h"
#include "base/async/scheduler.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/model/sensor_health_store.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/model/sensor_history_source.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/model/wifi_history_store.h"
#include "tevra/services/bluetooth/bt_client_store.h"
#include "tevra/services/bluetooth/ulvi_bt_command_client.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/calibration.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/ulvicore_room_operations.h"
#include "ulvi_common/data/network/wire/date_time.h"
#include "ulvi_common/presentation/charts/view/chart_painter.h"

namespace tevra::admin::sotra {
namespace {

using base::async::Completer;
using base::async::Task;
using services::bluetooth::UlviBtResult;

// Dereferences the parsed value without a check, so it is meant for valid constant times.
// Microseconds are divided down to milliseconds, the unit of the samples.
std::int64_t utcMs(const char* iso) { return ulvi::wire::parseDateTime(iso)->micros / 1000; }

// Returns the message of the failure, or a fixed text when nothing was thrown, so a reader that
// wrongly succeeds shows up as a mismatch in the comparison.
std::string failureOf(const std::function<void()>& read) {
  try {
    read();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no failure)";
}

TEST(NetlogReply, HealthSamplesReadEveryZoneOneWayAndTheirTemperaturesAsNumbers) {
  const auto samples = parseNetlogHealth(R"({"error": null, "scans": [
    {"ts": "2024-05-01T12:00:00+02:00", "algo": {"cpupc": 120, "rampc": "55.5"}},
    {"ts": "2024-05-01T10:30:00Z", "temperature": {"a": 40, "b": "41.5", "c": "n/a", "d": null}},
    {"ts": "2024-05-01T05:00:00-05:00"},
    {"ts": "2024-05-01T09:00:00"},
    {"ts": "not a time"}, {"algo": {}}, 7
  ]})");
  // Seven entries go in and four come out: the unreadable time, the entry without a time and the
  // bare number are skipped without failing the reply. The result is sorted by time, not left in
  // reply order.
  ASSERT_EQ(samples.size(), 4u);
  EXPECT_EQ(samples[0].atMs, utcMs("2024-05-01T09:00:00Z"));  // no zone: UTC, like the server's times
  EXPECT_EQ(samples[1].atMs, utcMs("2024-05-01T10:00:00Z"));  // +02:00
  EXPECT_EQ(samples[2].atMs, utcMs("2024-05-01T10:00:00Z"));  // -05:00, which a "Z" appended would lose
  EXPECT_EQ(samples[3].atMs, utcMs("2024-05-01T10:30:00Z"));
  // A load above 100 is kept as it is, and a number written as text is read as a number.
  EXPECT_EQ(samples[1].cpu, 120);
  EXPECT_EQ(samples[1].ram, 55.5);
  // Temperatures may also be numbers written as text. What cannot be read as a number, here "n/a"
  // and null, is left out of the map.
  EXPECT_EQ(samples[3].temperatures, (std::map<std::string, double>{{"a", 40}, {"b", 41.5}}));
  EXPECT_FALSE(samples[3].cpu);  // no "algo": no CPU or RAM, the temperatures still count
  // A probe that never has a value gets no line.
  const auto charts = buildHealthCharts(samples, [](double) { return std::string(); });
  ASSERT_EQ(charts.size(), 3u);
  EXPECT_EQ(charts[0].spec.lines.size(), 1u);
  ASSERT_EQ(charts[2].spec.lines.size(), 2u);
  EXPECT_EQ(charts[2].legend[1].second, "b");
}

TEST(NetlogReply, BadRepliesFailWithTheDecodingFailureOrTheirOwnError) {
  // Both readers share these failures. A time of the wrong type fails the whole reply, unlike an
  // unreadable time text, which only drops its entry. An "error" that is not a text is reported as
  // its JSON.
  const std::vector<std::pair<const char*, const char*>> cases{
      {R"([1, 2])", "FormatException: netlog reply is not a JSON object"},
      {R"(no json)", "FormatException: netlog reply is not JSON"},
      {R"({"scans": {"ts": "x"}})", "FormatException: \"scans\" is not an array"},
      {R"({"scans": [{"ts": 12}]})", "FormatException: \"ts\" is not a text"},
      {R"({"error": "netlog: busy", "scans": []})", "netlog: busy"},
      {R"({"error": {"code": 5}})", R"({"code":5})"},
  };
  for (const auto& entry : cases) {
    // Named members, not a structured binding: clang 14 cannot capture bindings in the lambdas.
    const auto& reply = entry.first;
    const auto& expected = entry.second;
    // Only the beginning of the message is compared, so a reader may add details after it.
    EXPECT_EQ(failureOf([&] { parseNetlogHealth(reply); }).rfind(expected, 0), 0u) << reply;
    EXPECT_EQ(failureOf([&] { parseNetlogWifi(reply); }).rfind(expected, 0), 0u) << reply;
  }
  // This failure belongs to the Wi-Fi reader alone, so it stands outside the shared cases.
  EXPECT_EQ(failureOf([] { parseNetlogWifi(R"({"scans": [{"ts": "2024-05-14T09:30:12Z", "wifi": {}}]})"); }),
            "FormatException: \"wifi\" is not an array");
  EXPECT_EQ(
      failureOf([] {
        // The Wi-Fi signal must be a real number: the text "9" fails, although the health reader
        // accepts numbers written as text.
        parseNetlogWifi(R"({"scans": [{"ts": "2024-05-14T09:30:12Z", "wifi": [{"bssid": "A", "signal": "9"}]}]})");
      }),
      "FormatException: \"signal\" is not a number");
  // An empty list of scans is a valid answer without samples, not a failure.
  EXPECT_TRUE(parseNetlogHealth(R"({"scans": []})").empty());
}

TEST(NetlogReply, WifiScansHonourTheirZoneAndKeepTheLastSightingOfABssid) {
  const auto scans = parseNetlogWifi(R"({"scans": [
    {"ts": "2024-05-14T09:30:12.345+02:00", "wifi": [
      {"bssid": "A", "ssid": "Home", "chan": 6, "signal": 71.9, "in_use": true},
      {"bssid": "A", "ssid": "Home", "signal": 40},
      {"bssid": "", "ssid": "ghost"}, {"ssid": "no bssid"}, {"bssid": "B", "in_use": "yes"}]}]})");
  ASSERT_EQ(scans.size(), 1u);
  EXPECT_EQ(scans[0].atSeconds, utcMs("2024-05-14T07:30:12Z") / 1000);
  // Five access points are given and two remain: the second sighting of "A" replaces the first,
  // and entries with an empty or missing BSSID are dropped.
  ASSERT_EQ(scans[0].aps.size(), 2u);
  // The later sighting replaces the earlier one whole. Signal 40 takes the place of 71.9, and in
  // use falls back to false because the second entry does not mention it.
  EXPECT_EQ(scans[0].aps.at("A"), (ApScan{"A", "Home", 40, false}));
  // Missing fields become an empty SSID and signal 0, and an "in_use" that is not a boolean counts
  // as false.
  EXPECT_EQ(scans[0].aps.at("B"), (ApScan{"B", "", 0, false}));
  // The label is in UTC, so 09:30 at +02:00 is shown as 07h, and the minutes are left out.
  EXPECT_EQ(utcHourLabel(static_cast<double>(scans[0].atSeconds)), "5/14 07h");
}

// The map is keyed by BSSID, so of two entries with the same BSSID the later one stays, as in the
// parser.
WifiScan scanOf(std::int64_t at, std::vector<ApScan> aps) {
  WifiScan s{at, {}};
  for (auto& a : aps) s.aps[a.bssid] = a;
  return s;
}

// A three times, B twice, C once and seven others once each.
std::vector<WifiScan> seedingScans() {
  // The first scan has ten BSSIDs, A, B, C and X0 to X6. B has no SSID there and gets "Guest" in
  // the second scan, which tests the filling of an empty name.
  std::vector<ApScan> first{{"A", "Home", 60, false}, {"B", "", 30, false}, {"C", "Cafe", 20, false}};
  for (int i = 0; i < 7; ++i) first.push_back({"X" + std::to_string(i), "Neighbour", 10, false});
  return {scanOf(100, first), scanOf(200, {{"A", "Home", 65, true}, {"B", "Guest", 35, false}}),
          scanOf(300, {{"A", "Home", 70, false}})};
}

TEST(WifiHistory, StatisticsSeedingAndTheFilterFollowTheSightings) {
  const auto scans = seedingScans();
  const auto stats = bssidStats(scans);
  ASSERT_EQ(stats.size(), 10u);
  // A is seen in three scans with signals 60, 65 and 70, so the count is 3 and the strongest
  // signal is kept.
  EXPECT_EQ(stats[0], (BssidStats{"A", "Home", 3, 70, true}));    // in use once: in use for the window
  EXPECT_EQ(stats[1], (BssidStats{"B", "Guest", 2, 35, false}));  // the first known SSID fills an empty one
  const auto seeded = seedSelection(scans);
  // Five of the ten BSSIDs are seeded, the most often seen first. The order among those seen once
  // is left unchecked.
  ASSERT_EQ(seeded.size(), 5u);
  EXPECT_EQ(seeded[0], "A");
  EXPECT_EQ(seeded[1], "B");
  EXPECT_EQ(filterStats(stats, "").size(), 10u);
  // The filter ignores case and accepts part of a name, so "CAF" finds "Cafe".
  EXPECT_EQ(filterStats(stats, "CAF").size(), 1u);
  // An empty SSID never matches a filter.
  EXPECT_TRUE(filterStats({BssidStats{"Z", "", 1, 1, false}}, "a").empty());
  // A selected BSSID that no scan saw keeps its place and so the others their colours.
  const auto chart = buildWifiChart(scans, {"gone", "A"});
  ASSERT_EQ(chart.lines.size(), 2u);
  EXPECT_TRUE(chart.lines[0].points.empty());
  EXPECT_EQ(chart.lines[1].color, wifiColor(1));
  EXPECT_EQ(chart.lines[1].points.size(), 3u);
}

// A fake core server for the history calls; everything else is never called.
class HistoryServer : public ulvi::ulvi_api::UlvicoreRoomOperations {
 public:
  RoomCall<ulvicore::ULVIResponseHealthHistoryResult> roomRoomOidHealthHistoryPost(
      std::string roomOid, ulvicore::HealthHistoryRequest body) override {
    // Records the arguments before answering, so a test can check which room was asked, from what
    // time and for how many entries.
    calls.push_back({roomOid, body.sinceUtc.micros, body.maxEntries});
    ulvi::rest::Response<ulvicore::ULVIResponseHealthHistoryResult> r;
    r.http.status = 200;
    ulvicore::HealthHistoryResult result;
    ulvicore::HealthHistoryEntry e;
    e.date = ulvi::wire::parseDateTime("2024-05-01T10:00:00");  // no zone: UTC
    e.cpuPct = 450;
    result.entries.push_back(e);
    result.entries.push_back(ulvicore::HealthHistoryEntry{});  // no date: left out
    r.body = ulvicore::ULVIResponseHealthHistoryResult{.data = result};
    co_return r;
  }
  struct Call {
    std::string room;
    std::int64_t since, max;
  };
  std::vector<Call> calls;

 protected:
  // Throws so that a call which needs the real transport fails at once instead of going out to a
  // network.
  ulvi::rest::RestClient& restClient() const override { throw std::logic_error("not for this test"); }
};

class HistoryStoreTest : public ::testing::Test {
 protected:
  HistoryServices services() {
    HistoryServices s;
    // The lambdas read the fixture's fields at the time of the call, so a test can change the room
    // or the address without building new services. They capture the fixture, so a store must not
    // use them after it is gone.
    s.room = [this] { return room; };
    s.btAddress = [this](const HistoryRoom&) { return address; };
    s.clients = clients;
    s.netlog = [this](std::shared_ptr<services::bluetooth::UlviBtCommandClient>, std::string args) {
      // Each command adds its arguments and an open answer at the same index, so answers[1]
      // belongs to asked[1] and a test can complete them in any order.
      asked.push_back(args);
      answers.emplace_back();
      return answers.back().future();
    };
    s.client = [this](const std::string& url) -> std::shared_ptr<ulvi::ulvi_api::UlvicoreRoomOperations> {
      clientUrls.push_back(url);
      return server;
    };
    // The clock is fixed, so the start of a requested window is an exact value that a test can
    // compare.
    s.nowMicros = [] { return ulvi::wire::parseDateTime("2024-05-03T10:00:00Z")->micros; };
    return s;
  }
  // Builds a successful command result: an output and no error.
  static UlviBtResult netlog(std::string output) { return UlviBtResult{std::move(output), std::nullopt, {}}; }

  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler scoped{scheduler};
  // No real client is ever made. The tests look at the reference counts, and the fake netlog
  // ignores the client it is given.
  std::shared_ptr<services::bluetooth::BtClientStore> clients = std::make_shared<services::bluetooth::BtClientStore>(
      [](const std::string&) { return std::shared_ptr<services::bluetooth::UlviBtCommandClient>(); });
  HistoryRoom room{.oid = "R1",
                   .roomOid = std::nullopt,
                   .hostname = "ORBPER-1",
                   .apiUrl = "https://core",
                   .apiType = ulvi::ApiType::ulvicore};
  // With an address the stores take the Bluetooth path; a test resets it to send them to the core
  // server.
  std::optional<std::string> address = std::string("AA:01");
  std::vector<std::string> asked;
  std::deque<Completer<UlviBtResult>> answers;
  std::vector<std::string> clientUrls;
  std::shared_ptr<HistoryServer> server = std::make_shared<HistoryServer>();
};

TEST_F(HistoryStoreTest, AWindowChangeAsksAgainAndAnOlderAnswerLandingLastChangesNothing) {
  auto store = SensorHealthStore::create(services());
  store->refresh().detach();
  // The loading state and the source are set during the call itself, before the scheduler has run
  // anything.
  EXPECT_TRUE(store->fetch().loading());
  EXPECT_EQ(store->fetch().source(), FetchSource::bluetooth);
  store->setWindow(10080).detach();
  // The windows are in minutes: 2880 is the default of two days and 10080 is seven days. The
  // second command goes out without waiting for the first.
  EXPECT_EQ(asked, (std::vector<std::string>{"2880", "10080"}));
  answers[1].complete(netlog(R"({"scans": [{"ts": "2024-04-26T10:00:00Z"}, {"ts": "2024-05-03T09:00:00Z"}]})"));
  scheduler.runUntilIdle();
  EXPECT_FALSE(store->fetch().loading());
  ASSERT_EQ(store->samples().size(), 2u);
  // The older answer carries an error on purpose: were it accepted, it would both set the error
  // and belong to a window that is no longer shown.
  answers[0].complete(netlog(R"({"error": "late and old"})"));
  scheduler.runUntilIdle();
  EXPECT_EQ(store->samples().size(), 2u);  // still the seven days
  EXPECT_FALSE(store->fetch().error());
  EXPECT_EQ(clients->refCount("AA:01"), 1);  // one hold for both commands
  store->dispose();
  EXPECT_EQ(clients->refCount("AA:01"), 0);
}

TEST_F(HistoryStoreTest, ClosingDuringACommandReleasesTheClientOnceAndShowsNothingLate) {
  auto store = WifiHistoryStore::create(services());
  store->refresh().detach();
  EXPECT_EQ(clients->refCount("AA:01"), 1);
  // Closing releases the client at once, although the command has not been answered yet.
  store->dispose();
  EXPECT_EQ(clients->refCount("AA:01"), 0);
  answers[0].complete(netlog(R"({"scans": [{"ts": "2024-05-03T09:00:00Z", "wifi": [{"bssid": "A"}]}]})"));
  scheduler.runUntilIdle();
  EXPECT_TRUE(store->scans().empty());
  EXPECT_TRUE(store->fetch().loading());  // nobody is looking any more
  // A second dispose must be harmless: the count stays at zero because the hold was already given
  // up.
  store->dispose();
  EXPECT_EQ(clients->refCount("AA:01"), 0);
}

TEST_F(HistoryStoreTest, FailuresKeepTheEarlierSamplesAndTheNextRefreshClearsTheError) {
  auto store = SensorHealthStore::create(services());
  store->refresh().detach();
  // One successful answer comes first, so that there is an earlier sample for the failures to
  // leave in place.
  answers[0].complete(netlog(R"({"scans": [{"ts": "2024-05-03T09:00:00Z"}]})"));
  scheduler.runUntilIdle();
  // Three ways to fail: the command reports its own error, it ends without error but with an empty
  // output, and its output cannot be decoded. The second has no message of its own and gets a
  // general one.
  const std::vector<std::pair<UlviBtResult, std::string>> failures{
      {UlviBtResult{std::nullopt, std::string("Timed out"), {}}, "Timed out"},
      {UlviBtResult{std::string(), std::nullopt, {}}, "netlog failed"},
      {netlog(R"({"scans": "all"})"), "FormatException: \"scans\" is not an array"},
  };
  for (const auto& [answer, text] : failures) {
    store->refresh().detach();
    // From the second round on, this proves that the old error is cleared when the refresh starts,
    // not when its answer arrives.
    EXPECT_FALSE(store->fetch().error());
    answers.back().complete(answer);
    scheduler.runUntilIdle();
    EXPECT_EQ(store->fetch().error(), text);
    EXPECT_EQ(store->samples().size(), 1u);
  }
}

TEST_F(HistoryStoreTest, TheServerIsAskedTwoDaysBackWhenTheSensorIsOutOfRange) {
  address.reset();
  room.roomOid = "core-R1";
  auto store = SensorHealthStore::create(services());
  store->refresh().detach();
  scheduler.runUntilIdle();
  EXPECT_EQ(store->fetch().source(), FetchSource::ulvicore);
  EXPECT_EQ(clientUrls, std::vector<std::string>{"https://core"});
  ASSERT_EQ(server->calls.size(), 1u);
  // The room's roomOid is used in the call when it is set, in preference to its oid "R1".
  EXPECT_EQ(server->calls[0].room, "core-R1");
  // The default window of 2880 minutes is 48 hours, and 48 hours before 3 May 10:00 is 1 May
  // 10:00.
  EXPECT_EQ(server->calls[0].since, ulvi::wire::parseDateTime("2024-05-01T10:00:00Z")->micros);
  EXPECT_EQ(server->calls[0].max, 500);
  // The server returned two entries, and the one without a date gives no sample. The time without
  // a zone is read as UTC.
  ASSERT_EQ(store->samples().size(), 1u);
  EXPECT_EQ(store->samples()[0].atMs, utcMs("2024-05-01T10:00:00Z"));
  EXPECT_TRUE(asked.empty());
}

TEST_F(HistoryStoreTest, ARoomOffTheCoreServerSendsNothing) {
  address.reset();
  // Each change alone is enough to rule out the server: a room of another API type, a room without
  // a URL, and a room whose two ids are empty.
  for (const auto& change : std::vector<std::function<void(HistoryRoom&)>>{
           [](HistoryRoom& r) { r.apiType = ulvi::ApiType::openAPI; }, [](HistoryRoom& r) { r.apiUrl.reset(); },
           [](HistoryRoom& r) { r.oid = r.roomOid = std::string(); }}) {
    // The room is restored at the end of each round, so every case differs from the valid room by
    // one change only.
    HistoryRoom saved = room;
    change(room);
    auto store = SensorHealthStore::create(services());
    store->refresh().detach();
    scheduler.runUntilIdle();
    EXPECT_EQ(store->fetch().error(), std::string(kNoUlvicoreFallback));
    room = saved;
  }
  // The check comes before a client is created, so not even the factory was called.
  EXPECT_TRUE(clientUrls.empty());
  EXPECT_TRUE(server->calls.empty());
}

TEST_F(HistoryStoreTest, SelectionSeedsOnceAndAgainAfterItWasEmptiedOrTheWindowChanged) {
  // A is seen twice and B to F once each. That makes six BSSIDs for five seeded places, and F is
  // the one left over for the test to add by hand.
  const std::string reply = R"({"scans": [
    {"ts": "2024-05-03T08:00:00Z", "wifi": [{"bssid": "A", "ssid": "Home"}, {"bssid": "B"}, {"bssid": "C"},
      {"bssid": "D"}, {"bssid": "E"}, {"bssid": "F", "ssid": "Far"}]},
    {"ts": "2024-05-03T09:00:00Z", "wifi": [{"bssid": "A", "ssid": "Home"}]}]})";
  auto store = WifiHistoryStore::create(services());
  store->refresh().detach();
  answers.back().complete(netlog(reply));
  scheduler.runUntilIdle();
  ASSERT_EQ(store->selection().size(), 5u);
  EXPECT_EQ(store->selection()[0], "A");
  store->toggle("F");
  // A toggled BSSID is added at the end, so the earlier ones keep their colours and F gets the
  // colour of place 5.
  EXPECT_EQ(store->selection().back(), "F");
  EXPECT_EQ(store->colorFor("F"), wifiColor(5));
  // A filter that hides selected BSSIDs keeps their lines.
  store->setFilter("far");
  EXPECT_EQ(store->listed().size(), 1u);
  EXPECT_EQ(store->chart().lines.size(), 6u);
  store->setFilter("");
  // A refresh keeps a selection that is not empty...
  store->refresh().detach();
  answers.back().complete(netlog(reply));
  scheduler.runUntilIdle();
  EXPECT_EQ(store->selection().size(), 6u);
  // ...and seeds an emptied one again.
  for (const auto& b : std::vector<std::string>(store->selection())) store->toggle(b);
  EXPECT_TRUE(store->selection().empty());
  store->refresh().detach();
  answers.back().complete(netlog(reply));
  scheduler.runUntilIdle();
  EXPECT_EQ(store->selection().size(), 5u);
  // The selection is emptied as soon as the window changes, before the answer arrives, and is
  // seeded from the new scans when they come.
  store->setWindow(60).detach();
  EXPECT_TRUE(store->selection().empty());
  EXPECT_EQ(asked.back(), "60");
  answers.back().complete(netlog(reply));
  scheduler.runUntilIdle();
  EXPECT_EQ(store->selection().size(), 5u);
  store->dispose();
}

// Both dialogs' charts from fixtures, as PNG (kept in $TEVRA_ARTIFACTS_DIR when it is set).
TEST(HistoryCharts, RenderToImagesWithoutADisplay) {
  std::vector<HealthPoint> samples;
  // Ninety-six samples at 15 minute steps cover 24 hours.
  for (int i = 0; i < 96; ++i) {
    HealthPoint p;
    p.atMs = utcMs("2024-05-01T00:00:00Z") + i * 15LL * 60 * 1000;
    p.cpu = i == 40 ? 520.0 : 100 + i;  // one beyond the fixed range: drawn against it
    p.ram = 40 + i % 20;
    p.temperatures = {{"cpu-thermal", 50 + i % 7}, {"soc-thermal", 25.0 + i}};
    samples.push_back(p);
  }
  const char* artifacts = std::getenv("TEVRA_ARTIFACTS_DIR");
  const std::filesystem::path dir =
      std::filesystem::path(artifacts ? artifacts : std::filesystem::temp_directory_path().string()) / "charts";
  std::filesystem::create_directories(dir);
  // The charts are drawn with local time labels, so their texts depend on the machine's time zone.
  // The checks below do not look at them.
  const auto health = buildHealthCharts(samples, localTimeLabel);
  for (std::size_t i = 0; i < health.size(); ++i) {
    const auto path = dir / ("health_" + std::to_string(i) + ".png");
    charts::renderPng(health[i].spec, 860, 160, path.string());
    // The size only shows that an image with some content was written; the picture itself is not
    // compared.
    EXPECT_GT(std::filesystem::file_size(path), 1000u);
  }
  const auto scans = seedingScans();
  const auto path = dir / "wifi.png";
  charts::renderPng(buildWifiChart(scans, seedSelection(scans)), 600, 500, path.string());
  EXPECT_GT(std::filesystem::file_size(path), 1000u);
  // One sample: the time axis widens to half an hour either side and still has its five steps.
  const auto one = buildHealthCharts({samples[0]}, localTimeLabel);
  const auto frame = charts::layout(one[0].spec, 860, 160);
  EXPECT_EQ(frame.labels.size(), 5u + 6u);  // y every 100 from 0 to 400, x at the six fifths
}

}  // namespace
}  // namespace tevra::admin::sotra
