#include "tevra/services/support/support_bridge_controller.h"

#include <exception>
#include <utility>
#include <vector>

#include "base/async/combinators.h"
#include "base/async/state_error.h"
#include "base/crypto/encoding.h"
#include "base/json/json.h"
#include "base/rx/batch.h"
#include "engine/value.h"
#include "karvo_bluetooth/connection.h"
#include "karvo_bluetooth/karvo_bluetooth.h"
#include "tevra/services/bluetooth/ulvi_bt_command_client.h"
#include "tevra/services/discovery/discovered_sensors_store.h"
#include "tevra/services/support/relay_instance_id_service.h"
#include "tevra/services/support/support_relay_api.h"
#include "ulvi_common/api/syncer/sse/relay_session_event_bus.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::services::support {

using base::json::Json;

namespace {

void bridgeLog(const std::string& line) { ulvi::Logger::instance().debug(line); }

std::string bridgeErrorText(std::exception_ptr e) { return ulvi::LogError(e).text.value_or(""); }

// A member in text form (a number as JSON text); missing or null gives "".
std::string bridgeText(const Json& object, const char* key) {
  if (!object.is_object()) return {};
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return {};
  if (it->is_string()) return it->get<std::string>();
  return base::json::dumpJson(*it);
}

bool bridgeContains(const std::string& text, const char* needle) { return text.find(needle) != std::string::npos; }

}  // namespace

// ---- _ActiveBridge ----

_ActiveBridge::_ActiveBridge(std::shared_ptr<SupportRelayApi> api, std::string baseUrl, std::string conversationId,
                             std::function<std::string()> token, std::string address, std::string sessionId,
                             SupportBridgeSettings settings)
    : api_(std::move(api)),
      baseUrl_(std::move(baseUrl)),
      conversationId_(std::move(conversationId)),
      token_(std::move(token)),
      address_(std::move(address)),
      sessionId_(std::move(sessionId)),
      settings_(std::move(settings)),
      scheduler_(base::async::Scheduler::current()) {}

_ActiveBridge::~_ActiveBridge() {
  if (chat_) chat_->dispose();
}

base::async::Task<void> _ActiveBridge::open() {
  auto self = shared_from_this();
  bridgeLog("[SupportBridge] opening BT to " + address_ + " for session " + sessionId_);
  if (!settings_.secret) throw base::async::StateError("Bluetooth secret not configured");

  // As the command client does: an unbonded sensor is paired first, and a pairing that does not hold fails.
  karvo_bluetooth::KarvoBluetooth bluetooth;
  auto bond = co_await bluetooth.getBondStateForAddress(address_);
  if (!bond.isBonded()) {
    std::exception_ptr bondFailure;
    try {
      (void)co_await bluetooth.bondDeviceAtAddress(address_);
    } catch (...) {
      bondFailure = std::current_exception();
    }
    if (bondFailure) throw base::async::StateError("Pairing failed: " + bridgeErrorText(bondFailure));
    bond = co_await bluetooth.getBondStateForAddress(address_);
    if (!bond.isBonded()) throw base::async::StateError("Pairing did not complete");
  }
  if (disposed_) co_return;

  auto connection = co_await karvo_bluetooth::BluetoothConnection::toAddress(address_);
  if (disposed_) {
    connection->close().detach();
    co_return;
  }
  connection_ = connection;
  phase_ = _Phase::waitingAuth;

  std::weak_ptr<_ActiveBridge> weak = self;
  inputSubscription_ = karvo_bluetooth::ByteInput::listen(
      connection->input(),
      [weak](const engine::Bytes& chunk) {
        if (auto b = weak.lock()) b->onChunk(std::string(chunk.begin(), chunk.end()));
      },
      [weak](std::exception_ptr error) {
        auto b = weak.lock();
        if (!b || b->disposed_) return;
        bridgeLog("[SupportBridge] BT input error: " + bridgeErrorText(error));
        b->endBySelf("error");
      },
      [weak] {
        auto b = weak.lock();
        if (!b || b->disposed_) return;
        bridgeLog("[SupportBridge] BT input closed (peer FIN)");
        b->endBySelf("relay_lost");
      });

  greetingTimer_ = scheduler_.after(settings_.greetingWait, [weak] {
    auto b = weak.lock();
    if (!b || b->disposed_ || b->phase_ != _Phase::waitingAuth) return;
    bridgeLog("[SupportBridge] greeting timeout; sending auth eagerly");
    b->phase_ = _Phase::sentAuth;
    // Only a ready line that follows the answer confirms it.
    b->handshake_.clear();
    b->writeAuth();
  });
  // A sensor that never lets the shell start must not hold the session (nor this machine's one bridge).
  handshakeTimer_ = scheduler_.after(settings_.handshakeLimit, [weak] {
    auto b = weak.lock();
    if (!b || b->disposed_ || b->phase_ == _Phase::passthrough) return;
    bridgeLog("[SupportBridge] session " + b->sessionId_ + " handshake timed out");
    b->endBySelf("error");
  });

  chat_ = ulvi::chat::ChatSSEClient::create(baseUrl_, token_, settings_.chat);
  chatSubscription_ = chat_->events().listen(
      [weak](const ulvi::chat::ChatSSEEvent& event) {
        if (auto b = weak.lock()) b->onChatEvent(event);
      },
      [](std::exception_ptr error) { bridgeLog("[SupportBridge] chat SSE error: " + bridgeErrorText(error)); });
  auto chat = chat_;
  co_await chat->connect();
}

void _ActiveBridge::onChunk(const std::string& bytes) {
  if (disposed_ || bytes.empty()) return;
  if (phase_ != _Phase::passthrough) {
    handshake(bytes);
    return;
  }
  output_ += bytes;
  scheduleFlush();
}

void _ActiveBridge::handshake(const std::string& bytes) {
  handshake_ += bytes;
  if (handshake_.size() > settings_.handshakeMaxBytes) {
    bridgeLog("[SupportBridge] session " + sessionId_ + " handshake over " +
              std::to_string(settings_.handshakeMaxBytes) + " bytes");
    handshake_.clear();
    endBySelf("error");
    return;
  }
  const std::string text = bluetooth::decodeUtf8Lenient(handshake_);
  if (phase_ == _Phase::waitingAuth && bridgeContains(text, "auth\r\n")) {
    greetingTimer_.cancel();
    phase_ = _Phase::sentAuth;
    handshake_.clear();
    writeAuth();
  } else if (phase_ == _Phase::sentAuth && bridgeContains(text, "ready\r\n")) {
    phase_ = _Phase::passthrough;
    handshake_.clear();
    handshakeTimer_.cancel();
    write("bash\r\n");
    bridgeLog("[SupportBridge] session " + sessionId_ + " entered bash passthrough mode");
    // What the agent typed meanwhile goes to the shell, never to the command interpreter before it.
    if (!pendingInput_.empty()) {
      write(pendingInput_);
      pendingInput_.clear();
    }
  } else if (phase_ == _Phase::sentAuth && bridgeContains(text, "auth\r\n")) {
    // A greeting after the eager answer: answered once, then forgotten.
    handshake_.clear();
    writeAuth();
  }
}

void _ActiveBridge::onChatEvent(const ulvi::chat::ChatSSEEvent& event) {
  if (disposed_ || event.type != "chat:message") return;
  const Json& data = event.data;
  if (bridgeText(data, "conversationId") != conversationId_) return;
  auto meta = data.find("metadata");
  if (meta == data.end() || !meta->is_string() || meta->get_ref<const std::string&>().empty()) return;
  auto metadata = base::json::tryParseJsonLenient(meta->get_ref<const std::string&>());
  if (!metadata || !metadata->is_object() || bridgeText(*metadata, "kind") != "stdin") return;
  const std::string content = bridgeText(data, "content");
  if (content.empty()) return;
  std::string bytes;
  try {
    const auto decoded = base::crypto::base64Decode(content);
    bytes.assign(decoded.begin(), decoded.end());
  } catch (const std::exception&) {
    return;
  }
  if (bytes.empty()) return;
  if (phase_ != _Phase::passthrough) {
    if (pendingInput_.size() + bytes.size() > settings_.pendingInputMaxBytes) {
      if (!pendingInputOverflowLogged_)
        bridgeLog("[SupportBridge] session " + sessionId_ + " input before the shell over " +
                  std::to_string(settings_.pendingInputMaxBytes) + " bytes; dropped");
      pendingInputOverflowLogged_ = true;
      return;
    }
    pendingInput_ += bytes;
    return;
  }
  write(bytes);
}

void _ActiveBridge::write(const std::string& bytes) {
  if (!connection_ || !connection_->isConnected()) return;
  try {
    connection_->output()->add(engine::Bytes(bytes.begin(), bytes.end()));
  } catch (const std::exception&) {
    // The sink closed between the check and the write: dropped like any write to a closed link.
  }
}

void _ActiveBridge::writeAuth() {
  if (settings_.secret) write("auth=" + *settings_.secret + "\r\n");
}

void _ActiveBridge::scheduleFlush() {
  if (output_.size() >= settings_.flushBytes) {
    requestFlush();
    return;
  }
  if (flushTimer_.active()) return;
  std::weak_ptr<_ActiveBridge> weak = shared_from_this();
  flushTimer_ = scheduler_.after(settings_.flushDelay, [weak] {
    if (auto b = weak.lock()) b->requestFlush();
  });
}

void _ActiveBridge::requestFlush() {
  flushTimer_.cancel();
  flushWanted_ = true;
  if (!posting_) flushLoop(shared_from_this()).detach();
}

base::async::Task<void> _ActiveBridge::flushLoop(std::shared_ptr<_ActiveBridge> self) {
  // One post in flight: what arrives meanwhile goes in the next one, so the records reach the server in order.
  self->posting_ = true;
  auto done = std::make_shared<base::async::Completer<void>>();
  self->postsDone_ = done;
  while ((self->flushWanted_ || self->disposed_) && !self->output_.empty()) {
    self->flushWanted_ = false;
    self->flushTimer_.cancel();
    std::string bytes = std::move(self->output_);
    self->output_.clear();
    (void)co_await self->api_->appendIo(self->sessionId_, base::crypto::base64Encode(bytes), "stdout");
  }
  self->flushWanted_ = false;
  self->posting_ = false;
  done->complete();
}

void _ActiveBridge::endBySelf(std::string reason) {
  if (disposed_ || endingBySelf_) return;
  endingBySelf_ = true;
  // A session whose shell never ran is closed on the server, so the agent is not left waiting.
  std::optional<std::string> closeOnServer;
  if (phase_ != _Phase::passthrough) closeOnServer = reason == "relay_lost" ? "relay_lost" : "error";
  endBySelfBody(shared_from_this(), std::move(reason), std::move(closeOnServer)).detach();
}

base::async::Task<void> _ActiveBridge::endBySelfBody(std::shared_ptr<_ActiveBridge> self, std::string reason,
                                                     std::optional<std::string> closeOnServer) {
  co_await self->dispose(std::move(reason));
  if (self->onEndedBySelf) self->onEndedBySelf(std::move(closeOnServer));
}

base::async::Task<void> _ActiveBridge::dispose(std::string reason) {
  if (disposed_) co_return;
  disposed_ = true;
  auto self = shared_from_this();
  greetingTimer_.cancel();
  flushTimer_.cancel();
  handshakeTimer_.cancel();
  if (posting_) {
    auto done = postsDone_;
    co_await done->future();
  }
  if (!output_.empty()) co_await flushLoop(self);
  (void)co_await api_->appendIo(sessionId_, std::string(), "exit");
  inputSubscription_.cancel();
  if (auto connection = std::move(connection_)) {
    connection_.reset();
    connection->close().detach();
  }
  chatSubscription_.cancel();
  if (auto chat = std::move(chat_)) {
    chat_.reset();
    chat->dispose();
  }
  pendingInput_.clear();
  bridgeLog("[SupportBridge] session " + sessionId_ + " disposed (reason=" + reason + ")");
}

// ---- SupportBridgeController ----

SupportBridgeController::SupportBridgeController(Services services) : s_(std::move(services)) {}

SupportBridgeController::~SupportBridgeController() { *alive_ = false; }

base::async::Task<void> SupportBridgeController::start() {
  if (running_) co_return;
  running_ = true;
  const std::uint64_t generation = ++generation_;
  auto alive = alive_;
  auto ids = s_.ids;
  std::string id;
  std::exception_ptr failure;
  try {
    id = co_await ids->getOrCreate();
  } catch (...) {
    failure = std::current_exception();
  }
  if (!*alive || generation != generation_) co_return;
  if (failure) {
    running_ = false;
    std::rethrow_exception(failure);
  }
  relayId_ = id;
  openSubscription_ = s_.bus->sessionOpen().listen([this, alive](const ulvi::sse::RelaySessionEvent& e) {
    if (*alive) onSessionOpen(e);
  });
  closeSubscription_ = s_.bus->sessionClose().listen([this, alive](const ulvi::sse::RelaySessionEvent& e) {
    if (*alive) onSessionClose(e);
  });
  bridgeLog("[SupportBridge] started \xE2\x80\x94 listening for relay:session_*");

  auto api = s_.api;
  auto probe = co_await base::async::settle(api->getActiveForRelay(id));
  if (!*alive || generation != generation_) co_return;
  if (!probe.hasValue()) {
    bridgeLog("[SupportBridge] active-for-relay probe failed: " + bridgeErrorText(probe.error()));
    co_return;
  }
  const auto& session = probe.value();
  if (!session || active_) co_return;
  if (session->id.empty() || session->conversationId.empty() || session->roomId.empty()) {
    bridgeLog("[SupportBridge] active-for-relay session missing fields");
    co_return;
  }
  bridgeLog("[SupportBridge] recovering session " + session->id + " from active-for-relay");
  co_await openBridge(session->conversationId, session->roomId, session->id);
}

base::async::Task<void> SupportBridgeController::stop() {
  if (!running_) co_return;
  running_ = false;
  ++generation_;
  openSubscription_.cancel();
  closeSubscription_.cancel();
  if (auto bridge = std::move(active_)) {
    active_.reset();
    co_await bridge->dispose("shutdown");
  }
  bridgeLog("[SupportBridge] stopped");
}

void SupportBridgeController::onSessionOpen(const ulvi::sse::RelaySessionEvent& event) {
  if (!running_ || event.relayInstanceId() != relayId_) return;
  if (active_) {
    bridgeLog("[SupportBridge] session_open arrived but already bridging " + active_->sessionId() + "; ignoring");
    return;
  }
  const std::string sessionId = event.sessionId();
  const std::string conversationId = event.conversationId();
  const std::string roomId = bridgeText(event.data, "roomId");
  if (sessionId.empty() || conversationId.empty() || roomId.empty()) {
    // Ids only: the event's other members are not ours to print.
    bridgeLog("[SupportBridge] session_open missing fields: sessionId=\"" + sessionId + "\" conversationId=\"" +
              conversationId + "\" roomId=\"" + roomId + "\"");
    return;
  }
  openBridge(conversationId, roomId, sessionId).detach();
}

void SupportBridgeController::onSessionClose(const ulvi::sse::RelaySessionEvent& event) {
  if (!active_ || event.sessionId() != active_->sessionId()) return;
  std::string reason = bridgeText(event.data, "reason");
  if (reason.empty()) reason = "unknown";
  bridgeLog("[SupportBridge] session_close received for " + active_->sessionId() + " (reason=" + reason + ")");
  auto bridge = std::move(active_);
  active_.reset();
  bridge->dispose(reason).detach();
}

std::optional<std::string> SupportBridgeController::resolveAddress(const std::string& roomId) const {
  return base::rx::untracked([&]() -> std::optional<std::string> {
    for (const auto& entry : s_.store->allSensors()) {
      if (!entry || !entry->room || entry->room->oid() != roomId || !entry->bluetoothResult) continue;
      const auto& bt = *entry->bluetoothResult;
      const std::string address = bt.macAddress ? *bt.macAddress : bt.id;
      if (!address.empty()) return address;
    }
    return std::nullopt;
  });
}

void SupportBridgeController::adopt(const std::shared_ptr<_ActiveBridge>& bridge) {
  std::weak_ptr<_ActiveBridge> weak = bridge;
  auto alive = alive_;
  auto api = s_.api;
  bridge->onEndedBySelf = [this, alive, weak, api](std::optional<std::string> closeOnServer) {
    auto b = weak.lock();
    if (!b) return;
    // Forgotten once its end record went, so the next session can open.
    if (*alive && active_ == b) active_.reset();
    if (closeOnServer) api->closeSession(b->sessionId(), *closeOnServer).detach();
  };
}

base::async::Task<void> SupportBridgeController::openBridge(std::string conversationId, std::string roomId,
                                                            std::string sessionId) {
  const std::uint64_t generation = generation_;
  auto alive = alive_;
  auto api = s_.api;
  auto address = resolveAddress(roomId);
  if (!address) {
    bridgeLog("[SupportBridge] no BT MAC known for room " + roomId + "; closing session");
    (void)co_await api->closeSession(sessionId, "relay_lost");
    co_return;
  }
  auto bridge =
      std::make_shared<_ActiveBridge>(api, s_.baseUrl, conversationId, s_.token, *address, sessionId, s_.settings);
  adopt(bridge);
  active_ = bridge;
  std::exception_ptr failure;
  try {
    co_await bridge->open();
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return;
  bridgeLog("[SupportBridge] open() failed for " + sessionId + ": " + bridgeErrorText(failure));
  if (*alive && active_ == bridge) active_.reset();
  co_await bridge->dispose("error");
  // A stop meanwhile ended the bridge as a shutdown, which leaves the session to the server.
  if (!*alive || generation != generation_) co_return;
  (void)co_await api->closeSession(sessionId, "error");
}

}  // namespace tevra::services::support
