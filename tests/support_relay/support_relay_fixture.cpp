#include "tests/support_relay/support_relay_fixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>

#include "base/crypto/encoding.h"
#include "base/json/json.h"
#include "base/net/soup_http_client.h"
#include "base/storage/preferences_file.h"
#include "tests/support/drive.h"
#include "tevra/services/discovery/discovered_sensors_store.h"
#include "tevra/services/support/relay_instance_id_service.h"
#include "tevra/services/support/support_bridge_controller.h"
#include "tevra/services/support/support_relay_api.h"
#include "ulvi_common/api/syncer/sse/relay_session_event_bus.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/data/sharedpref/shared_preference_helper.h"

namespace tevra::test::support_relay {

using base::json::Json;
using services::support::SupportBridgeController;

namespace {

std::shared_ptr<base::net::SoupHttpClient> relayLoopbackSoup() {
  base::net::SoupHttpClientOptions options;
  options.useSystemProxy = false;
  return std::make_shared<base::net::SoupHttpClient>(options);
}

std::filesystem::path relayTempFolder() {
  auto base = std::filesystem::temp_directory_path() / ("tevra-relay-test-" + std::to_string(::getpid()));
  static int n = 0;
  auto folder = base / std::to_string(++n);
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace

SupportRelayWorld::SupportRelayWorld()
    : sseHttp([] { return relayLoopbackSoup(); }),
      folder(relayTempFolder()),
      shell(demo::DemoSensorShell::Facts{"ORBPER-1A2B3C"}, [] { return std::int64_t{1'700'000'000}; }),
      sensor(plugin, kAddress, kSecret) {
  logger.enableAll();
  plugin.attachPeer(kAddress, &sensor);
  sensor.enablePassthrough([this](const std::string& line) { return shell.shellLine(line); });

  broker.route("POST", "/api/support/relay/heartbeat", Reply::json("{}"));
  broker.route("GET", "/api/support/session/active-for-relay", [this](const RecordedRequest&) { return activeReply; });
  broker.route("POST", "/api/support/session/*/io", [this](const RecordedRequest&) {
    Reply r = Reply::json("{}");
    if (holdIo) r.hold = [this](std::function<void()> release) { heldIo.push_back(std::move(release)); };
    return r;
  });
  broker.route("POST", "/api/support/session/*/close", Reply::json("{}"));
  broker.route("GET", "/api/chat/sseurl", Reply::json(R"({"url":"stream-token"})"));
  broker.stream("GET", "/api/chat/sse/*", [this](const RecordedRequest&, std::shared_ptr<ServerStream> s) {
    chatStream = std::move(s);
    ++chatStreams;
  });

  preferences = std::make_shared<ulvi::SharedPreferenceHelper>(
      std::make_shared<base::storage::PreferencesFile>(folder / "prefs.json"));
  drive(scheduler, preferences->setString(services::support::RelayInstanceIdService::kPreferenceKey, kRelayId));
  bus = std::make_shared<ulvi::sse::RelaySessionEventBus>(scheduler);
  services::discovery::DiscoveredSensorsStore::Services storeServices;
  storeServices.scheduler = &scheduler;
  store = std::make_shared<services::discovery::DiscoveredSensorsStore>(storeServices);
  ids = std::make_shared<services::support::RelayInstanceIdService>(preferences);
  api = std::make_shared<services::support::SupportRelayApi>(
      broker.baseUrl(), [] { return std::string("user-jwt"); }, relayLoopbackSoup());
  addEntry("sensor-1", kRoom, kAddress);
  controller = makeController();
}

SupportRelayWorld::~SupportRelayWorld() {
  if (controller && controller->isRunning()) {
    auto stop = controller->stop();
    holdIo = false;
    for (auto& r : heldIo) r();
    heldIo.clear();
    settle([&] { return stop.isReady(); });
  }
  controller.reset();
  scheduler.runUntilIdle();
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

std::shared_ptr<SupportBridgeController> SupportRelayWorld::makeController(
    std::shared_ptr<services::support::RelayInstanceIdService> withIds) {
  SupportBridgeController::Services s;
  s.bus = bus;
  s.api = api;
  s.ids = withIds ? withIds : ids;
  s.store = store;
  s.baseUrl = broker.baseUrl();
  s.token = [] { return std::string("user-jwt"); };
  s.settings.secret = kSecret;
  s.settings.chat.http = relayLoopbackSoup();
  return std::make_shared<SupportBridgeController>(std::move(s));
}

void SupportRelayWorld::settle(tevra::test::FunctionRef<bool()> until) {
  ASSERT_TRUE(pumpGlib([&] {
    scheduler.runUntilIdle();
    return until();
  })) << "the world did not get there";
}

void SupportRelayWorld::advance(base::async::Millis ms, base::async::Millis step) {
  for (auto left = ms; left.count() > 0; left -= step) {
    scheduler.advance(std::min(step, left));
    pumpGlib([] { return false; }, base::async::Millis(1));
  }
  scheduler.runUntilIdle();
}

void SupportRelayWorld::advanceUntil(tevra::test::FunctionRef<bool()> until, base::async::Millis bound) {
  for (auto left = bound; left.count() > 0; left -= base::async::Millis(10)) {
    pumpGlib(
        [&] {
          scheduler.runUntilIdle();
          return until();
        },
        base::async::Millis(2));
    if (until()) return;
    scheduler.advance(base::async::Millis(10));
  }
  ADD_FAILURE() << "the world did not get there in virtual time";
}

std::shared_ptr<ulvi::ObservableRoom> SupportRelayWorld::addEntry(const std::string& id,
                                                                  std::optional<std::string> roomId,
                                                                  const std::string& address) {
  services::discovery::NearbySensor entry;
  if (roomId) {
    auto room = std::make_shared<ulvi::ObservableRoom>();
    room->setOid(*roomId);
    rooms.push_back(room);
    entry.room = room;
  }
  if (!address.empty()) {
    services::discovery::DiscoveredSensor bt;
    bt.id = address;
    bt.macAddress = address;
    bt.details = Json{{"source", services::discovery::kSourceBluetooth}};
    entry.bluetoothResult = bt;
  }
  store->addOrUpdateSensor(id, entry);
  return entry.room;
}

void SupportRelayWorld::emitOpen(const std::string& sessionId, const std::string& relayId,
                                 const std::string& conversationId, const std::string& roomId) {
  Json data = Json::object();
  if (!sessionId.empty()) data["sessionId"] = sessionId;
  if (!conversationId.empty()) data["conversationId"] = conversationId;
  data["relayInstanceId"] = relayId;
  if (!roomId.empty()) data["roomId"] = roomId;
  bus->emit(ulvi::sse::RelaySessionEvent::from(ulvi::sse::RelaySessionEvent::kSessionOpen, data));
}

void SupportRelayWorld::emitClose(const std::string& sessionId, const std::string& reason) {
  bus->emit(ulvi::sse::RelaySessionEvent::from(ulvi::sse::RelaySessionEvent::kSessionClose,
                                               Json{{"sessionId", sessionId}, {"reason", reason}}));
}

void SupportRelayWorld::sendChat(const std::string& conversationId, const std::string& metadata,
                                 const std::string& content) {
  ASSERT_TRUE(chatStream) << "no chat stream open";
  Json data = Json{{"conversationId", conversationId}, {"content", content}};
  if (!metadata.empty()) data["metadata"] = metadata;
  const Json event = Json{{"type", "chat:message"}, {"data", data}};
  chatStream->send("data: " + base::json::dumpJson(event) + "\n\n");
}

void SupportRelayWorld::sendStdin(const std::string& text, const std::string& conversationId) {
  sendChat(conversationId, R"({"kind":"stdin"})", base::crypto::base64Encode(text));
}

std::vector<IoRecord> SupportRelayWorld::io() const {
  std::vector<IoRecord> out;
  for (const auto& r : broker.requests()) {
    if (r.method != "POST" || r.path.size() < 3 || r.path.compare(r.path.size() - 3, 3, "/io") != 0) continue;
    const Json body = base::json::parseJsonLenient(r.body);
    const auto bytes = base::crypto::base64Decode(body.value("contentBase64", ""));
    const std::string prefix = "/api/support/session/";
    out.push_back({r.path.substr(prefix.size(), r.path.size() - prefix.size() - 3), body.value("kind", ""),
                   std::string(bytes.begin(), bytes.end())});
  }
  return out;
}

std::vector<std::string> SupportRelayWorld::closes() const {
  std::vector<std::string> out;
  const std::string prefix = "/api/support/session/";
  for (const auto& r : broker.requests()) {
    if (r.method != "POST" || r.path.size() < 6 || r.path.compare(r.path.size() - 6, 6, "/close") != 0) continue;
    const Json body = base::json::parseJsonLenient(r.body);
    out.push_back(r.path.substr(prefix.size(), r.path.size() - prefix.size() - 6) + ":" + body.value("reason", ""));
  }
  return out;
}

std::vector<std::string> SupportRelayWorld::shellLines() const {
  std::vector<std::string> out;
  bool inShell = false;
  for (const auto& line : sensor.lines()) {
    if (inShell) out.push_back(line);
    if (line == "bash") inShell = true;
  }
  return out;
}

bool SupportRelayWorld::logged(const std::string& line) const {
  for (const auto& e : logger.logHistory())
    if (e.message == line) return true;
  return false;
}

bool SupportRelayWorld::anyLogContains(const std::string& text) const {
  for (const auto& e : logger.logHistory())
    if (e.message.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace tevra::test::support_relay
