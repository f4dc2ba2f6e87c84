/*
 * Keeps one stream open for a kiosk: asks for a stream token, opens the stream with it and passes
 * the messages on to the room, roomset, user, channel or command handling. create() arms the first
 * attempt; connectRun does the token request and the subscription, and its end, error and failure
 * paths come back through _scheduleKioskReconnect, which arms one timer for the next attempt.
 * These paths share three things: the status decides whether a fired timer still connects, client_
 * whether a second attempt is turned away, and stopping_ bars reconnection during logout.
 */
#include "ulvi_common/api/syncer/sse/sse_kiosk.h"

#include <cstdio>
#include <exception>
#include <stdexcept>
#include <utility>

#include "base/async/errors.h"
#include "ulvi_common/api/syncer/sse/sse.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/short_poll_request.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/data/network/rest/request.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::sse {

using base::json::Json;
using syncer::SSEStatus;

UlviCoreKioskSSE::UlviCoreKioskSSE(syncer::ULVIAPI api, std::shared_ptr<TokenStore> tokenStore,
                                   syncer::SyncerEnvironment env, EventStreamServices services)
    : UlviCoreStreamSyncer(std::move(api), std::move(tokenStore), std::move(env), std::move(services),
                           StreamSide::Kiosk, "UlviCoreKioskSSE") {
  Logger::instance().syncer("SSE started [tag: UlviCoreKioskSSE]");
}

std::shared_ptr<UlviCoreKioskSSE> UlviCoreKioskSSE::create(syncer::ULVIAPI api, std::shared_ptr<TokenStore> tokenStore,
                                                           syncer::SyncerEnvironment env,
                                                           EventStreamServices services) {
  // The object is owned by a shared_ptr before the first timer is armed, because connectKiosk
  // calls shared_from_this, which throws when no shared_ptr holds the object.
  std::shared_ptr<UlviCoreKioskSSE> self(
      new UlviCoreKioskSSE(std::move(api), std::move(tokenStore), std::move(env), std::move(services)));
  self->_shortPollingScheduler(kFirstConnectDelay);
  return self;
}

std::shared_ptr<syncer::KarvoDataSyncer> makeUlviCoreKioskSSE(syncer::ULVIAPI api,
                                                              std::shared_ptr<TokenStore> tokenStore) {
  return UlviCoreKioskSSE::create(std::move(api), std::move(tokenStore));
}

// The coroutine takes a shared_ptr as its parameter, so the instance stays alive across the token
// request even when everyone else lets it go meanwhile.
base::async::Task<void> UlviCoreKioskSSE::connectKiosk() {
  return connectRun(std::static_pointer_cast<UlviCoreKioskSSE>(shared_from_this()));
}

void UlviCoreKioskSSE::_scheduleKioskReconnect(std::chrono::milliseconds delay, bool whileLoggedOut) {
  auto& log = Logger::instance();
  // Cancelled before the checks, so at most one reconnect is pending and the latest caller's delay
  // wins. A call that is then skipped also leaves no earlier timer behind.
  reconnectTimer_.cancel();
  if (!sse_enabled() || stopping_ || disposed() || (!whileLoggedOut && !kioskLoggedIn())) {
    log.sse("UlviCoreSSE: Skipping kiosk reconnect schedule (disabled, stopping, or not logged in).");
    return;
  }
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.1f", static_cast<double>(delay.count()) / 1000.0);
  log.sse(std::string("UlviCoreSSE: Scheduling KIOSK SSE reconnect in ") + seconds + " seconds...");
  // The timer holds the instance weakly, so a pending reconnect does not prolong its life. The
  // status is read when the timer fires, not when it is armed: if another attempt got a stream
  // going in the meantime, nothing is started.
  reconnectTimer_ = scheduler().after(delay, [weak = weak_from_this()] {
    auto self = std::static_pointer_cast<UlviCoreKioskSSE>(weak.lock());
    if (!self) return;
    const auto status = self->sse_status();
    if (status != SSEStatus::Syncing && status != SSEStatus::Connecting) self->connectKiosk().detach();
  });
}

base::async::Task<void> UlviCoreKioskSSE::connectRun(std::shared_ptr<UlviCoreKioskSSE> self) {
  if (self->disposed() || self->stopping_) co_return;
  if (self->running_) co_return;
  // readyState is derived from this object's own status: 0 for Connecting, 1 for Syncing, 2 for
  // the rest. A client left over from an ended stream gives 2 and does not stand in the way of a
  // new attempt.
  if (self->client_ && self->client_->readyState() != 2) {
    Logger::instance().sse(
        "UlviCoreSSE.connectKiosk: Connection attempt skipped (already connected or connecting). State: " +
        std::to_string(self->client_->readyState()));
    co_return;
  }
  if (!self->sse_enabled()) {
    Logger::instance().sse("UlviCoreSSE.connectKiosk: SSE connection skipped (sse_enabled is false).");
    co_return;
  }
  self->client_.reset();
  Logger::instance().sse("UlviCoreSSE.connectKiosk: Previous SSE client closed (if existed).");
  const auto jwt = self->tokenStore() ? self->tokenStore()->getKioskJWT(self->api().url) : std::nullopt;
  if (!self->kioskLoggedIn() || !jwt || jwt->empty()) {
    Logger::instance().sse("UlviCoreSSE.connectKiosk: Skipping KIOSK SSE connection - Kiosk not logged in or no JWT.");
    // Keeps checking: the registry does not make the stream again when the kiosk account logs in later.
    self->_scheduleKioskReconnect(kNotLoggedInDelay, true);
    co_return;
  }
  Logger::instance().sse("UlviCoreSSE.connectKiosk: Prerequisites met, attempting to get token...");
  if (auto delay = self->gateDelay("⏸️ Kiosk SSE connection delayed: ", "UlviCoreKioskSSE")) {
    self->waitForGate(*delay);
    co_return;
  }

  RunGuard guard(*self);
  std::exception_ptr failure;
  try {
    Logger::instance().sse("UlviCoreSSE.connectKiosk: Requesting KIOSK SSE URL...");
    // The machine's own stream: the kiosk JWT, even while a person is logged in on the same server.
    auto request = [&] {
      // The scope ends when the lambda returns, before the co_await below can suspend. Held across
      // the suspension, the kiosk choice could still be in place while unrelated requests run.
      rest::JwtScope kioskOnly(rest::JwtChoice::kiosk);
      return self->core_->kioskSseurlGet();
    };
    auto response = co_await request();
    // A successful status is not enough: without a body or without its url there is nothing to
    // open. The throw leads to the catch below and so to failAttempt, like a transport error of
    // the request.
    if (!response.isSuccessful() || !response.body || !response.body->url) {
      Logger::instance().sseError("UlviCoreSSE.connectKiosk ERROR: Failed to get KIOSK SSE URL token. Status: " +
                                  std::to_string(response.statusCode()) +
                                  ", Body: " + maskSecretsForLog(response.bodyString));
      throw std::runtime_error("Failed to get KIOSK SSE URL token");
    }
    Logger::instance().sse("UlviCoreSSE.connectKiosk: KIOSK SSE token obtained (keep-alive " +
                           std::to_string(response.body->ska.value_or(kDefaultKeepAliveMs)) + " ms).");
    Logger::instance().sse("UlviCoreSSE.connectKiosk: Opening the KIOSK SSE stream.");
    self->dropClient("UlviCoreSSE.connectKiosk: fermeture de la connexion précédente", true);
    if (self->disposed() || self->stopping_) co_return;
    auto client = self->openStream(self->streamUrl("/kiosk/sse/", *response.body->url));
    self->client_ = client;
    std::weak_ptr<UlviCoreKioskSSE> weak = self;
    // This object holds the client and the subscription, so the callbacks hold it weakly; a strong
    // capture would form a cycle that keeps both alive.
    self->subscription_ = client->stream().listenBatches(
        [weak](const std::vector<const std::string*>& data) {
          if (auto s = weak.lock()) s->ProcessMessages(data);
        },
        // The client only by a weak reference: its own broadcast holds this listener.
        [weak, weakClient = std::weak_ptr<Sse>(client)](std::exception_ptr error) {
          auto s = weak.lock();
          if (!s) return;
          Logger::instance().sseError("UlviCoreSSE.connectKiosk: SSE Stream Error", base::async::describeError(error));
          s->setSse_status(SSEStatus::Error);
          // A late error from an earlier connection must not close its successor, so client_ is
          // dropped only while it is still the client that this callback was made for.
          if (auto c = weakClient.lock(); c && s->client_ == c) {
            c->close();
            s->client_.reset();
          }
          s->_scheduleKioskReconnect(kStreamErrorDelay);
        },
        [weak] {
          auto s = weak.lock();
          if (!s) return;
          Logger::instance().sse("UlviCoreSSE.connectKiosk: SSE Stream Closed (onDone).");
          // With Disconnected, readyState gives 2 and the timer callback sees neither Syncing nor
          // Connecting, so both let the coming reconnect through.
          s->setSse_status(SSEStatus::Disconnected);
          if (!s->stopping_) s->_scheduleKioskReconnect(kEndDelay);
        });
    Logger::instance().sse("UlviCoreSSE.connectKiosk: KIOSK SSE Connection established and listening.");
    self->setSse_status(SSEStatus::Syncing);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) self->failAttempt(failure);
}

void UlviCoreKioskSSE::failAttempt(const std::exception_ptr& error) {
  Logger::instance().sseError("UlviCoreSSE.connectKiosk ERROR during KIOSK connection/token fetch",
                              base::async::describeError(error));
  setSse_status(SSEStatus::Error);
  dropClient("UlviCoreSSE.connectKiosk: fermeture après erreur", true);
  _scheduleKioskReconnect(kFailedDelay);
}

void UlviCoreKioskSSE::logout() {
  auto& log = Logger::instance();
  log.syncer("logout() called [tag: UlviCoreSSE]");
  // While this is set, _scheduleKioskReconnect arms nothing, so an end or error callback that runs
  // inside close() cannot bring the stream back.
  stopping_ = true;
  reconnectTimer_.cancel();
  try {
    if (client_) client_->close();
    log.syncer("🔌 Connexion SSE Kiosk fermée explicitement");
  } catch (const std::exception& e) {
    log.syncerError("Erreur lors de la fermeture SSE Kiosk", e.what());
  }
  connectTimer_.cancel();
  gateWake_.cancel();
  subscription_.cancel();
  client_.reset();
  setSse_status(SSEStatus::Disconnected);
  // Lowered again at the end, since connectRun refuses to work while it is set and the same object
  // can be used for the next login.
  stopping_ = false;
  log.syncer("✅ SSE Kiosk logout terminé [tag: UlviCoreSSE]");
}

void UlviCoreKioskSSE::ProcessMessage(const std::string& raw) {
  auto& log = Logger::instance();
  // Masking the raw message costs more than handling a room change: only for a line that is written.
  try {
    const Json envelope = base::json::parseJsonLenient(raw);
    if (!envelope.is_object()) throw std::invalid_argument("message is not a JSON object");
    const auto kind = messageKind(envelope);
    if (!kind) {
      if (log.isCategoryEnabled("SYNCER")) {
        log.syncer("Received message with null type: " + maskSecretsForLog(raw) + " [tag: UlviCoreSSE]");
      }
    } else if (*kind == "organization" || *kind == "alert") {
      // The machine's stream carries them, but they come to the stores another way.
    } else if (*kind == "roomset") {
      updates_.ProcessRoomsets(envelope);
    } else if (*kind == "room") {
      updates_.ProcessRooms(envelope);
    } else if (*kind == "users" || *kind == "user") {
      updates_.ProcessUsers(envelope);
    } else if (*kind == "notificationChannel" || *kind == "notificationChannels") {
      updates_.ProcessNotificationChannels(envelope);
    } else if (*kind == "all") {
      // An "all" message is only noted; its content is not applied here, unlike in OldApiSSE.
      log.sse("SSE - ULVICORE - UlviCore - receives ALL");
    } else if (*kind == "idle") {
      log.syncer("SSE - ULVICORE - Idle [tag: UlviCoreSSE]");
    } else if (RemoteCommands::isCommand(*kind, StreamSide::Kiosk)) {
      // Commands are looked up after the data kinds, so a kind named above can never start one.
      // Asking with StreamSide::Kiosk lets in those meant for the machine.
      log.syncer("Received Kiosk Command: Type=" + *kind + " [tag: UlviCoreSSE]");
      commands_->start(*kind, commandArgument(envelope));
    } else {
      log.syncer("Missed/Unknown message type: " + *kind + " [tag: UlviCoreSSE]");
    }
  } catch (...) {
    logProcessingError(maskSecretsForLog(raw), std::current_exception());
  }
}

}  // namespace ulvi::sse
