#pragma once

// The support relay's test world: a loopback broker (relay, session and chat routes, the chat stream held by the
// test), the fake Bluetooth plug-in with one FakeSensor whose bash session is answered by the demo sensor's
// table, a nearby sensors store holding the sensor's room, and the relay's services over them. Sockets run on the
// real loop; timers (flush, greeting, handshake bound, heartbeat) on the manual scheduler's virtual time.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/bluetooth/bluetooth_fixture.h"
#include "tests/support/bluetooth/fake_sensor.h"
#include "tests/support/demo/demo_sensor.h"
#include "tests/support/function_ref.h"
#include "tests/support/net/fake_server.h"
#include "ulvi_common/api/syncer/sse/sse.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi {
class SharedPreferenceHelper;
class ObservableRoom;
namespace sse {
class RelaySessionEventBus;
}
}  // namespace ulvi
namespace tevra::services::discovery {
class DiscoveredSensorsStore;
}
namespace tevra::services::support {
class RelayInstanceIdService;
class SupportRelayApi;
class RelayHeartbeatService;
class SupportBridgeController;
}  // namespace tevra::services::support

namespace tevra::test::support_relay {

inline const std::string kSecret(64, 'a');
inline const std::string kAddress = "AA:BB:CC:00:11:22";
inline const std::string kRoom = "room-1";
inline const std::string kRelayId = "relay-7";

// One io record as the broker got it.
struct IoRecord {
  std::string sessionId;
  std::string kind;
  std::string content;  // decoded
};

class SupportRelayWorld : public ::testing::Test, public BluetoothFixture {
 public:
  SupportRelayWorld();
  ~SupportRelayWorld();

  // Runs the loop and the due virtual work until `until` (no virtual time passes).
  void settle(tevra::test::FunctionRef<bool()> until);
  // Moves virtual time on by `ms`, letting the sockets answer in between.
  void advance(base::async::Millis ms, base::async::Millis step = base::async::Millis(10));
  // Moves virtual time on in 10 ms steps until `until`, at most `bound`.
  void advanceUntil(tevra::test::FunctionRef<bool()> until, base::async::Millis bound = base::async::Millis(5000));

  // Adds a nearby entry: `roomId` (none: no room) with a Bluetooth sighting at `address` (empty: none).
  std::shared_ptr<ulvi::ObservableRoom> addEntry(const std::string& id, std::optional<std::string> roomId,
                                                 const std::string& address);

  void emitOpen(const std::string& sessionId, const std::string& relayId = kRelayId,
                const std::string& conversationId = "conv-1", const std::string& roomId = kRoom);
  void emitClose(const std::string& sessionId, const std::string& reason = "agent_closed");
  // A support chat message on the open chat stream.
  void sendChat(const std::string& conversationId, const std::string& metadata, const std::string& content);
  void sendStdin(const std::string& text, const std::string& conversationId = "conv-1");

  std::vector<IoRecord> io() const;
  std::vector<std::string> closes() const;  // "<session>:<reason>"
  // The shell lines the sensor's bash session received.
  std::vector<std::string> shellLines() const;
  bool logged(const std::string& line) const;
  bool anyLogContains(const std::string& text) const;

  ulvi::Logger logger{scheduler};
  ulvi::ScopedLogger scopedLogger{logger};
  ulvi::sse::ScopedSseHttpClient sseHttp;
  FakeServer broker;
  std::filesystem::path folder;
  std::shared_ptr<ulvi::SharedPreferenceHelper> preferences;
  std::shared_ptr<ulvi::sse::RelaySessionEventBus> bus;
  std::shared_ptr<services::discovery::DiscoveredSensorsStore> store;
  std::shared_ptr<services::support::RelayInstanceIdService> ids;
  std::shared_ptr<services::support::SupportRelayApi> api;
  std::shared_ptr<services::support::SupportBridgeController> controller;
  demo::DemoSensorShell shell;
  FakeSensor sensor;
  std::shared_ptr<ServerStream> chatStream;
  int chatStreams = 0;
  // Set: each io post waits until the test calls the release it was given.
  bool holdIo = false;
  std::vector<std::function<void()>> heldIo;
  // What "active-for-relay" answers.
  Reply activeReply = Reply::text("", 204);
  std::vector<std::shared_ptr<ulvi::ObservableRoom>> rooms;

  std::shared_ptr<services::support::SupportBridgeController> makeController(
      std::shared_ptr<services::support::RelayInstanceIdService> withIds = nullptr);
};

}  // namespace tevra::test::support_relay
