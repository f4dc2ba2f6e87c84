// The Bluetooth diagnostic and logs stores on the fake sensor behind the fake plug-in, on virtual time: a run
// streams its checks, closing mid-run sends nothing more and gives the link back, a refused ticket keeps the
// checks; logs arrive in chunks as one text, go to the temporary home's Downloads without replacing a file,
// keep a chosen ".JSON", and a failed fetch can be started again.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "base/crypto/encoding.h"
#include "base/json/json.h"
#include "base/sys/clock.h"
#include "base/sys/machine_paths.h"
#include "tests/support/bluetooth/bluetooth_fixture.h"
#include "tests/support/bluetooth/fake_sensor.h"
#include "tests/support/drive.h"
#include "tests/ulvi_common/utils/export/export_fakes.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/model/bt_logs_store.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/model/diagnose_sensor_store.h"
#include "tevra/presentation/features/ticketing/store/ticketing_servers.h"
#include "tevra/presentation/features/ticketing/store/tickets_store.h"
#include "tevra/services/bluetooth/bt_client_store.h"
#include "tevra/services/bluetooth/bt_diagnostic_runner.h"
#include "tevra/services/bluetooth/ulvi_bt_command_client.h"

namespace tevra::admin::sotra {
namespace {

namespace bt = services::bluetooth;
namespace ticketing = presentation::features::ticketing;
using base::async::Millis;
using tevra::test::FakeSensor;
using ulvi::file_export::test::FakeSaveDialog;

// Runs the two Bluetooth tool stores against a scripted sensor and checks what they show, send and
// save. ToolWorld registers one handler for each verb on the sensor and wraps the stores'
// dependencies in BtToolServices; a store takes its client from the shared client store, and the
// test moves virtual time until the store's task ends. Handlers, delays and the address must be
// set before the step that uses them. The two TicketingServers doubles decide whether sending to
// support is refused or recorded. LogsWorld adds a temporary home, so saved files can be read
// back.
const std::string kToolAddress = "11:22:33:44:55:77";
// One constant feeds both the fake sensor and the client config in ToolWorld, so the two ends of
// the link cannot drift apart.
const std::string kToolSecret = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// No broker client: every ticket creation is refused with the store's message.
class NoBrokerServers final : public ticketing::TicketingServers {
 public:
  std::shared_ptr<ulvi::ulvi_api::UlvicoreReportOperations> broker() const override { return nullptr; }
  std::string brokerUrl() const override { return "https://broker.test"; }
  // The missing token is what the refusal reports: the first test expects "no JWT for " followed
  // by brokerUrl().
  std::optional<std::string> userJwt(const std::string&) const override { return std::nullopt; }
  base::async::Task<base::net::HttpResponse> send(std::string, std::string, std::string,
                                                  std::optional<std::string>) const override {
    // With no co_return this is a plain function, so the exception leaves the call itself and not
    // a later await.
    throw std::runtime_error("no server");
  }
};

// Direct requests answered at once with `answer`; the bodies are kept.
class ScriptedServers final : public ticketing::TicketingServers {
 public:
  explicit ScriptedServers(std::string answer) : answer_(std::move(answer)) {}
  std::shared_ptr<ulvi::ulvi_api::UlvicoreReportOperations> broker() const override { return nullptr; }
  std::string brokerUrl() const override { return "https://broker.test"; }
  std::optional<std::string> userJwt(const std::string&) const override { return std::string("jwt"); }
  // The arguments are taken by value because a coroutine may outlive the caller's temporaries;
  // here they live in its frame.
  base::async::Task<base::net::HttpResponse> send(std::string, std::string url, std::string,
                                                  std::optional<std::string> body) const override {
    // A request without a body is kept as an empty string, so each send adds exactly one entry.
    sent.emplace_back(std::move(url), body.value_or(""));
    base::net::HttpResponse r;
    r.status = 200;
    r.body = answer_;
    co_return r;
  }
  // Mutable because send() is const in the interface; each pair is the URL, then the body, in the
  // order of sending.
  mutable std::vector<std::pair<std::string, std::string>> sent;

 private:
  std::string answer_;
};

// The lambdas handed out by services() and facts() capture this world, so it must outlive the
// stores. Each test declares it first, which destroys it last.
struct ToolWorld : tevra::test::BluetoothFixture {
  ToolWorld() {
    sensor.on("ifaces", reply(R"([{"ifname":"eth0","addr_info":[{"family":"inet","local":"10.0.0.5"}]}])"));
    // 1767225600 seconds is 2026-01-01T00:00:00Z, the instant the document test expects in
    // capturedAt and, as 1767225600000 milliseconds, in the file name.
    sensor.on("clock", reply(R"({"epoch":1767225600})"));
    sensor.on("reach", reply(R"({"http_code":200,"time_total_ms":120})"));
    sensor.on("tr", reply(R"({"hops":[{"addr":"10.0.0.1"}],"reached":true})"));
  }
  // The handler ignores the command it gets and gives the same answer each time. Payload and flag
  // are captured by copy, so it can outlive the call that made it.
  static FakeSensor::Handler reply(std::string payload, bool error = false) {
    return [payload, error](const std::string&) { return FakeSensor::Reply{payload, error}; };
  }
  // Each call builds a new struct, so a test can replace one entry without touching another's; the
  // client store behind it stays shared.
  BtToolServices services() {
    BtToolServices s;
    // Read at the call and not when the struct is built, so a test can still take the address away
    // after creating the world.
    s.btAddress = [this] { return address; };
    // Sharing this store with the tests is what lets them read refCount() and see whether close()
    // gave the client back.
    s.clients = clients;
    s.newTickets = [] { return ticketing::TicketsStore::create(std::make_shared<NoBrokerServers>()); };
    s.organizationLabel = [] { return std::optional<std::string>("Tilleuls"); };
    s.makeRunner = [](std::shared_ptr<bt::UlviBtCommandClient> client) {
      return bt::BtDiagnosticRunner::create(std::move(client), bt::BtDiagnosticHosts{"o.test", "b.test", "l.test"});
    };
    s.now = [] { return base::sys::Clock::current().now(); };
    return s;
  }
  // Gives a copy of the room as it is at the call, so a later change to the field shows up in the
  // next reading.
  std::function<SensorFacts()> facts() {
    return [this] { return room; };
  }
  // Counts by prefix, so whatever follows the verb in a request does not matter. A verb that
  // begins another one would count both.
  std::size_t requestsOf(const std::string& verb) const {
    std::size_t n = 0;
    for (const auto& r : sensor.requests())
      if (r.rfind(verb, 0) == 0) ++n;
    return n;
  }

  // The order of these members matters: the scoped clock is built on this one and must be
  // destroyed before it.
  base::sys::FakeClock clock;
  base::sys::ScopedClock scopedClock{clock};
  FakeSensor sensor{plugin, kToolAddress, kToolSecret};
  // The factory builds a client for whichever address is asked for, with the secret the fake
  // sensor holds.
  std::shared_ptr<bt::BtClientStore> clients = std::make_shared<bt::BtClientStore>([](const std::string& a) {
    bt::UlviBtClientConfig config;
    config.secret = kToolSecret;
    return std::make_shared<bt::UlviBtCommandClient>(a, config);
  });
  std::optional<std::string> address = kToolAddress;
  SensorFacts room;
};

TEST(DiagnoseSensorStoreTest, ARunStreamsItsChecksAndARefusedTicketKeepsThem) {
  ToolWorld w;
  auto store = DiagnoseSensorStore::create(w.facts(), w.services());
  std::vector<std::size_t> finishedSeen;
  // A reply takes ten of the loop's 100 ms steps, so the states between two replies can be
  // observed.
  w.sensor.script.replyDelay = Millis(1000);
  auto run = store->start();
  // True before any virtual time has passed: start() does its first part, taking the client
  // included, inside the call.
  EXPECT_TRUE(store->running());
  EXPECT_TRUE(store->client());
  EXPECT_EQ(w.clients->refCount(kToolAddress), 1);
  // Each streamed list reaches the store while the run goes on.
  while (!run.isReady()) {
    w.scheduler.advance(Millis(100));
    w.settle();
    std::size_t finished = 0;
    for (const auto& c : store->checks()) finished += bt::isFinal(c.state) ? 1 : 0;
    // A count is noted just when it differs from the one before, so the list holds the stages of
    // the run and not its steps.
    if (finishedSeen.empty() || finishedSeen.back() != finished) finishedSeen.push_back(finished);
  }
  // A list delivered in one go would leave two stages, 0 and 8. More than three proves that
  // results came in between.
  EXPECT_GT(finishedSeen.size(), 3u);
  ASSERT_EQ(store->checks().size(), 8u);
  EXPECT_FALSE(store->running());
  EXPECT_EQ(store->checks()[0].state, BtCheckState::success);

  const auto notice = tevra::test::drive(w.scheduler, store->sendToSupport());
  ASSERT_TRUE(notice);
  // Without a key the notice carries its text in arg, as the next check shows.
  EXPECT_EQ(notice->key, std::nullopt);
  EXPECT_EQ(notice->arg, "no JWT for https://broker.test");  // the store's own message
  EXPECT_EQ(notice->tone, NoticeTone::red);
  EXPECT_FALSE(notice->openTicket);
  EXPECT_EQ(store->checks().size(), 8u);  // the user can send again
  EXPECT_FALSE(store->sending());
  store->close();
  EXPECT_EQ(w.clients->refCount(kToolAddress), 0);
}

TEST(DiagnoseSensorStoreTest, SendToSupportPostsTheDocumentAndOpensTheEnrichedTicket) {
  ToolWorld w;
  auto servers = std::make_shared<ScriptedServers>(R"({"TicketId":42,"Enriched":true})");
  auto services = w.services();
  // Replaces the refusing factory in this copy alone; the test keeps its own pointer to the
  // servers to read what was sent.
  services.newTickets = [servers] { return ticketing::TicketsStore::create(servers); };
  auto store = DiagnoseSensorStore::create(w.facts(), services);  // a room without serial and host name
  tevra::test::drive(w.scheduler, store->start());
  const auto notice = tevra::test::drive(w.scheduler, store->sendToSupport());
  ASSERT_TRUE(notice);
  // The reply's TicketId comes back twice: as the text "42" in the message and as the number 42
  // for the ticket to open.
  EXPECT_EQ(*notice, (ToolNotice{"sotra.sensors.diagnose.ticket_enriched", "42", "", NoticeTone::teal, 5000, 42}));
  ASSERT_EQ(servers->sent.size(), 1u);
  EXPECT_EQ(servers->sent[0].first, "https://broker.test/ticketing/tickets/from-bt-diagnostic");
  const auto body = base::json::Json::parse(servers->sent[0].second);
  EXPECT_EQ(body["fileName"], "btdiag-sensor-1767225600000.json");
  // The whole object is compared, so a fact the room lacks must be left out, not sent as null or
  // as an empty text.
  EXPECT_EQ(body["sensorContext"], (base::json::Json{{"orgLabel", "Tilleuls"}}));
  EXPECT_EQ(body["summary"].get<std::string>().rfind("✅ Interfaces — ", 0), 0u) << body["summary"];
  const auto bytes = base::crypto::base64Decode(body["base64Bytes"].get<std::string>());
  const auto doc = base::json::Json::parse(std::string(bytes.begin(), bytes.end()));
  std::vector<std::string> keys;
  for (const auto& [key, value] : doc.items()) keys.push_back(key);
  // A vector compares order as well as content. Keys sorted by name would begin with capturedAt,
  // so this holds only while the document keeps the order in which it was written.
  EXPECT_EQ(keys, (std::vector<std::string>{"kind", "capturedAt", "sensor", "checks"}));
  EXPECT_EQ(doc["capturedAt"], "2026-01-01T00:00:00.000Z");
  ASSERT_EQ(doc["checks"].size(), 8u);
  EXPECT_EQ(doc["checks"][0]["state"], "success");
}

TEST(DiagnoseSensorStoreTest, ClosingDuringTheFirstTracerouteSendsNoFurtherVerb) {
  ToolWorld w;
  // Declared before the handler below, which captures it by reference and calls it in the middle
  // of the run.
  std::shared_ptr<DiagnoseSensorStore> store = DiagnoseSensorStore::create(w.facts(), w.services());
  w.sensor.script.replyDelay = Millis(500);
  // Takes the place of the world's own "tr" answer. The reply is still returned after close(), so
  // the store also has to cope with an answer that comes too late.
  w.sensor.on("tr", [&store](const std::string&) {
    store->close();  // the traceroute is on the sensor now
    return FakeSensor::Reply{R"({"hops":[],"reached":false})", false};
  });
  auto run = store->start();
  tevra::test::drive(w.scheduler, std::move(run));
  // A minute more of virtual time gives any verb still waiting on a timer the chance to show up in
  // the count.
  w.scheduler.advance(Millis(60000));
  w.settle();
  EXPECT_EQ(w.requestsOf("tr"), 1u);
  EXPECT_EQ(w.clients->refCount(kToolAddress), 0);
  // Nothing after close lands in the store: the last list it holds still shows the traceroute running.
  ASSERT_EQ(store->checks().size(), 8u);
  EXPECT_EQ(store->checks()[5].state, BtCheckState::running);
}

TEST(DiagnoseSensorStoreTest, ASensorOutOfRangeOnlySetsTheOutcome) {
  ToolWorld w;
  // No address stands for a sensor out of range; it must be gone before start() asks for it.
  w.address.reset();
  auto store = DiagnoseSensorStore::create(w.facts(), w.services());
  tevra::test::drive(w.scheduler, store->start());
  EXPECT_EQ(store->outcome(), DiagnosticOutcome::notVisibleViaBluetooth);
  EXPECT_TRUE(store->checks().empty());
  EXPECT_FALSE(store->client());
  // The run ends before any verb goes out, and the line above shows that no client is held either.
  EXPECT_TRUE(w.sensor.requests().empty());
}

struct LogsWorld : ToolWorld {
  LogsWorld() {
    home.path /= "";
    std::filesystem::create_directories(home.path / "Downloads");
    // The saved file is expected to be called "sensor-logs-unknown-…" although a serial is set:
    // this text must not reach the name.
    room.serial = "wtf";
  }
  // Binary mode keeps the bytes as written. A file that cannot be opened reads as an empty string,
  // which then differs from the expected logs.
  std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The folder must exist before the paths that copy it, and the paths before the scope that
  // installs them; members are built in this order and destroyed in reverse.
  ulvi::file_export::test::TempDir home;
  base::sys::MachinePaths paths{"/", home.path};
  base::sys::ScopedMachinePaths scopedPaths{paths};
};

TEST(BtLogsStoreTest, LogsInChunksAreOneTextSavedInDownloadsWithoutReplacingAFile) {
  LogsWorld w;
  std::string logs;
  // A line is 32 bytes, 64,000 in all, and "é" takes two of them in UTF-8, so a small chunk can
  // cut a line or even a character. The pieces have to be joined as bytes.
  for (int i = 0; i < 2000; ++i) logs += "{\"unit\":\"svc" + std::to_string(i % 5) + "\",\"msg\":\"é line\"}\n";
  w.sensor.script.chunkSizes = {100, 7, 4096, 1};
  w.sensor.on("logs", ToolWorld::reply(logs));
  auto store = BtLogsStore::create(w.facts(), w.services());
  tevra::test::drive(w.scheduler, store->start());
  ASSERT_TRUE(store->logs());
  EXPECT_EQ(*store->logs(), logs);
  EXPECT_EQ(w.sensor.requests().back().rfind("logs", 0), 0u);

  // This dialog is given no choice, and both saves then land in Downloads.
  auto dismissed = std::make_shared<FakeSaveDialog>();
  const auto first = tevra::test::drive(w.scheduler, store->downloadLocal(dismissed));
  const auto second = tevra::test::drive(w.scheduler, store->downloadLocal(dismissed));
  ASSERT_TRUE(first && second);
  const auto names = ulvi::file_export::test::entriesOf(w.home.path / "Downloads");
  ASSERT_EQ(names.size(), 2u);
  // "name (1).json" sorts first.
  EXPECT_EQ(names[1].rfind("sensor-logs-unknown-", 0), 0u) << names[1];
  // Dropping five characters removes ".json", so "a.json" gives "a (1).json". The space sorts
  // before the dot, which puts the second file first.
  EXPECT_EQ(names[0], names[1].substr(0, names[1].size() - 5) + " (1).json");
  EXPECT_EQ(w.readFile(w.home.path / "Downloads" / names[1]), logs);
  // The indexes are crossed because of that sorting: the first save is names[1], the second
  // names[0].
  EXPECT_EQ(first->suffix, ": " + (w.home.path / "Downloads" / names[1]).string());
  EXPECT_EQ(second->suffix, ": " + (w.home.path / "Downloads" / names[0]).string());
  EXPECT_FALSE(store->saving());

  const auto chosen = w.home.path / "picked.JSON";
  // An explicit choice wins over Downloads, and its upper-case extension counts as present, so no
  // second one is added.
  auto picking = std::make_shared<FakeSaveDialog>(ulvi::file_export::test::chosen(chosen));
  tevra::test::drive(w.scheduler, store->downloadLocal(picking));
  EXPECT_EQ(w.readFile(chosen), logs);
  EXPECT_FALSE(std::filesystem::exists(w.home.path / "picked.JSON.json"));
  EXPECT_EQ(picking->requests.at(0).title, "sotra.sensors.bt_logs.save_dialog");
}

TEST(BtLogsStoreTest, AnErrorReplyOrEmptyLogsShowTheErrorAndStartWorksAgain) {
  LogsWorld w;
  w.sensor.on("logs", ToolWorld::reply("Command timeout", true));
  auto store = BtLogsStore::create(w.facts(), w.services());
  tevra::test::drive(w.scheduler, store->start());
  EXPECT_FALSE(store->logs());
  EXPECT_FALSE(store->fetching());
  ASSERT_TRUE(store->error());
  // Looks for the sensor's words inside the message, so text around them may change without
  // breaking this.
  EXPECT_NE(store->error()->find("Command timeout"), std::string::npos) << *store->error();

  w.sensor.on("logs", ToolWorld::reply(""));
  tevra::test::drive(w.scheduler, store->start());
  // An empty reply is treated as a failure with its own key, not as logs of zero length.
  EXPECT_EQ(store->error(), std::string("sotra.sensors.bt_logs.failed"));

  w.sensor.on("logs", ToolWorld::reply("not json at all"));
  tevra::test::drive(w.scheduler, store->start());
  EXPECT_EQ(store->logs(), std::string("not json at all"));  // kept as received
  EXPECT_FALSE(store->error());
  // A refused ticket keeps the logs.
  EXPECT_FALSE(tevra::test::drive(w.scheduler, store->sendToSupport()));
  // Unlike the diagnostic store, which returns a red notice, this one returns none on refusal and
  // leaves the reason in error().
  EXPECT_EQ(store->error(), std::string("sotra.sensors.bt_logs.send_failed"));
  EXPECT_TRUE(store->logs());
  store->close();
  // Three starts and one close() end at zero, so a repeated start must not pile up references.
  EXPECT_EQ(w.clients->refCount(kToolAddress), 0);
}

TEST(BtLogsStoreTest, SeveritiesPickTheSnackBarColour) {
  EXPECT_EQ(severityTone("critical"), NoticeTone::red);
  EXPECT_EQ(severityTone("error"), NoticeTone::deepOrange);
  EXPECT_EQ(severityTone("warn"), NoticeTone::amber);
  EXPECT_EQ(severityTone("info"), NoticeTone::teal);
  // An unknown severity falls back to the same tone as "info".
  EXPECT_EQ(severityTone("whatever"), NoticeTone::teal);
}

}  // namespace
}  // namespace tevra::admin::sotra
