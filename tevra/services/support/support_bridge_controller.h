#pragma once

// SupportBridgeController: while a user is logged in, listens for the relay sessions the core server opens on
// this machine and carries one at a time between the broker and a sensor's bash shell over Bluetooth.
//
// _ActiveBridge is one carried session. It opens its own RFCOMM link (after checking the bond, as the command
// client does), answers the sensor's greeting with the configured secret, starts "bash" and from then on passes
// bytes: the agent's input arrives as "stdin" chat messages on its own chat event stream; the shell's output goes
// to the session's io endpoint in batches (at most 100 ms late, at once from 4096 bytes), one post in flight at a
// time, the "exit" record after the last one. The handshake is bounded (30 s, 64 KiB); input that arrives before
// the shell runs waits for it (at most 64 KiB), so it never reaches the sensor's command interpreter.
//
// Neither the secret nor a byte of the shell session reaches a log line: lines carry session ids and addresses.
//
// start, stop and the bridge's own end may interleave: the controller takes a new generation at each start and
// stop, and work that finds a newer one after an await leaves the state to it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/async/broadcast.h"
#include "base/async/completer.h"
#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "karvo_bluetooth/byte_input.h"
#include "ulvi_common/data/network/apis/chat/chat_sse_client.h"

namespace karvo_bluetooth {
class BluetoothConnection;
}
namespace ulvi::sse {
class RelaySessionEventBus;
struct RelaySessionEvent;
}  // namespace ulvi::sse
namespace tevra::services::discovery {
class DiscoveredSensorsStore;
}

namespace tevra::services::support {

class RelayInstanceIdService;
class SupportRelayApi;

enum class _Phase { connecting, waitingAuth, sentAuth, passthrough };

struct SupportBridgeSettings {
  // The shared Bluetooth secret; without it no bridge opens.
  std::optional<std::string> secret;
  base::async::Millis greetingWait{2000};
  base::async::Millis handshakeLimit{30000};
  std::size_t handshakeMaxBytes = 64 * 1024;
  std::size_t pendingInputMaxBytes = 64 * 1024;
  base::async::Millis flushDelay{100};
  std::size_t flushBytes = 4096;
  // For the bridges' chat event streams (the token request's client).
  ulvi::chat::ChatSSEClient::Options chat;
};

class _ActiveBridge : public std::enable_shared_from_this<_ActiveBridge> {
 public:
  _ActiveBridge(std::shared_ptr<SupportRelayApi> api, std::string baseUrl, std::string conversationId,
                std::function<std::string()> token, std::string address, std::string sessionId,
                SupportBridgeSettings settings);
  ~_ActiveBridge();
  _ActiveBridge(const _ActiveBridge&) = delete;
  _ActiveBridge& operator=(const _ActiveBridge&) = delete;

  // Completes once the link is open and the chat stream's first attempt is done; fails when the secret is
  // missing, the sensor is not bonded or the link cannot be opened.
  base::async::Task<void> open();
  // Ends the bridge once: the buffered output, the "exit" record, then the link and the chat stream go.
  base::async::Task<void> dispose(std::string reason);

  // Called once the bridge ended by itself (link error or end, bounded handshake), after its "exit" record;
  // `closeOnServer` holds the reason to close the session with when the shell never ran.
  std::function<void(std::optional<std::string> closeOnServer)> onEndedBySelf;

  const std::string& sessionId() const { return sessionId_; }
  _Phase phase() const { return phase_; }
  bool isDisposed() const { return disposed_; }

 private:
  void onChunk(const std::string& bytes);
  void handshake(const std::string& bytes);
  void onChatEvent(const ulvi::chat::ChatSSEEvent& event);
  void write(const std::string& bytes);
  void writeAuth();
  void scheduleFlush();
  void requestFlush();
  static base::async::Task<void> flushLoop(std::shared_ptr<_ActiveBridge> self);
  void endBySelf(std::string reason);
  static base::async::Task<void> endBySelfBody(std::shared_ptr<_ActiveBridge> self, std::string reason,
                                               std::optional<std::string> closeOnServer);

  std::shared_ptr<SupportRelayApi> api_;
  std::string baseUrl_;
  std::string conversationId_;
  std::function<std::string()> token_;
  std::string address_;
  std::string sessionId_;
  SupportBridgeSettings settings_;
  base::async::Scheduler& scheduler_;

  std::shared_ptr<karvo_bluetooth::BluetoothConnection> connection_;
  karvo_bluetooth::ByteInput::Subscription inputSubscription_;
  std::shared_ptr<ulvi::chat::ChatSSEClient> chat_;
  base::async::Subscription chatSubscription_;
  std::string output_;
  std::string handshake_;
  std::string pendingInput_;
  bool pendingInputOverflowLogged_ = false;
  base::async::TimerHandle flushTimer_;
  base::async::TimerHandle greetingTimer_;
  base::async::TimerHandle handshakeTimer_;
  bool posting_ = false;
  bool flushWanted_ = false;
  std::shared_ptr<base::async::Completer<void>> postsDone_;
  bool disposed_ = false;
  bool endingBySelf_ = false;
  _Phase phase_ = _Phase::connecting;
};

class SupportBridgeController : public std::enable_shared_from_this<SupportBridgeController> {
 public:
  struct Services {
    std::shared_ptr<ulvi::sse::RelaySessionEventBus> bus;
    std::shared_ptr<SupportRelayApi> api;
    std::shared_ptr<RelayInstanceIdService> ids;
    std::shared_ptr<discovery::DiscoveredSensorsStore> store;
    std::string baseUrl;
    std::function<std::string()> token;
    SupportBridgeSettings settings;
  };

  explicit SupportBridgeController(Services services);
  virtual ~SupportBridgeController();
  SupportBridgeController(const SupportBridgeController&) = delete;
  SupportBridgeController& operator=(const SupportBridgeController&) = delete;

  // Subscribes to the session events, then probes for a session the server already holds for this relay.
  virtual base::async::Task<void> start();
  // Unsubscribes and ends the active bridge ("shutdown"); the session stays open on the server.
  virtual base::async::Task<void> stop();

  bool isRunning() const { return running_; }
  bool isListening() const { return openSubscription_.active() || closeSubscription_.active(); }
  const std::shared_ptr<_ActiveBridge>& activeBridge() const { return active_; }

 private:
  void onSessionOpen(const ulvi::sse::RelaySessionEvent& event);
  void onSessionClose(const ulvi::sse::RelaySessionEvent& event);
  base::async::Task<void> openBridge(std::string conversationId, std::string roomId, std::string sessionId);
  std::optional<std::string> resolveAddress(const std::string& roomId) const;
  void adopt(const std::shared_ptr<_ActiveBridge>& bridge);

  Services s_;
  std::string relayId_;
  base::async::Subscription openSubscription_;
  base::async::Subscription closeSubscription_;
  std::shared_ptr<_ActiveBridge> active_;
  bool running_ = false;
  std::uint64_t generation_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tevra::services::support
