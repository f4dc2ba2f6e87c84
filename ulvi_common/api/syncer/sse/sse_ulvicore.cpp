#include "ulvi_common/api/syncer/sse/sse_ulvicore.h"

#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>
#include <variant>

#include "base/async/errors.h"
#include "base/net/url.h"
#include "base/rx/batch.h"
#include "base/sys/clock.h"
#include "ulvi_common/api/syncer/sse/onboarding_project_event_bus.h"
#include "ulvi_common/api/syncer/sse/relay_session_event_bus.h"
#include "ulvi_common/api/syncer/sse/sse.h"
#include "ulvi_common/api/syncer/sse/stream_reconnect_event_bus.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/short_poll_request.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/data/network/rest/request.h"
#include "ulvi_common/data/network/rest/rest_client.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/domain/store/fleet/interfaces/fleet_session_interface.h"
#include "ulvi_common/domain/store/fleet/room_position_update_blocker.h"
#include "ulvi_common/domain/store/message/message_store.h"
#include "ulvi_common/utils/api_tracer.h"
#include "ulvi_common/utils/karvo_app.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::sse {

using base::json::Json;
using syncer::SSEStatus;

namespace {

// The first `n` characters (code points) of `text`.
std::string prefix(std::string_view text, std::size_t n) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (characters == n) return std::string(text.substr(0, i));
    ++characters;
  }
  return std::string(text);
}

std::string seconds(std::chrono::milliseconds delay) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(delay.count()) / 1000.0);
  return text;
}

base::async::Task<void> refreshMessages(base::async::Task<void> fetch, std::string kind) {
  std::exception_ptr failure;
  try {
    co_await std::move(fetch);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    Logger::instance().sseError("SSE - ULVICORE - ProcessMessageEvent - error refreshing messages",
                                base::async::describeError(failure));
  } else {
    Logger::instance().sse("SSE - ULVICORE - ProcessMessageEvent - messages refreshed after " + kind);
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// envelope

std::optional<std::string> _mapCodeToString(std::int64_t code) {
  Logger::instance().sse("Mapping code: " + std::to_string(code));
  switch (code) {
    case 1:
      return "reboot";
    case 2:
      return "bash";
    case 3:
      return "getwificonfig";
    case 4:
      return "setwificonfig";
    case 5:
      return "hardreset";
    case 6:
      return "softreset";
    case 7:
      return "healthcheck";
    case 8:
      return "refresh";
    case 9:
      return "upgrade";
    default:
      return std::nullopt;
  }
}

std::optional<std::string> messageKind(const Json& envelope) {
  if (auto it = envelope.find("type"); it != envelope.end() && !it->is_null()) {
    std::string text = it->is_string() ? it->get<std::string>() : it->dump();
    if (!text.empty()) return text;
  }
  auto code = envelope.find("code");
  if (code == envelope.end() || !code->is_number_integer())
    throw std::invalid_argument("message without type has no integer code");
  return _mapCodeToString(code->get<std::int64_t>());
}

Json commandArgument(const Json& envelope) {
  for (const char* key : {"data", "args", "arg"})
    if (auto it = envelope.find(key); it != envelope.end() && !it->is_null()) return *it;
  return nullptr;
}

void fillStreamDefaults(EventStreamServices& services) {
  if (!services.shouldAttemptConnection) {
    services.shouldAttemptConnection = [](const std::string& url) {
      auto& locator = di::ServiceLocator::current();
      if (!locator.isRegistered<NetworkMetricsService>()) return ConnectionAttemptDecision{};
      return locator.get<NetworkMetricsService>()->shouldAttemptConnection(url);
    };
  }
  if (!services.gateWaitCap) {
    services.gateWaitCap = []() -> std::optional<std::chrono::milliseconds> {
      if (!KarvoApp::isLinuxKiosk()) return std::nullopt;
      const auto* app = KarvoApp::currentApp();
      return std::chrono::milliseconds(app ? app->delay_sync_fleet_sp() : 30000);
    };
  }
  if (!services.streamReconnected) {
    services.streamReconnected = [](const std::string& url) {
      auto& locator = di::ServiceLocator::current();
      if (locator.isRegistered<StreamReconnectEventBus>()) locator.get<StreamReconnectEventBus>()->emit(url);
    };
  }
  if (!services.sseTool) {
    services.sseTool = [] {
      const auto* app = KarvoApp::currentApp();
      return app ? app->sseTool() : std::string("tevra");
    };
  }
  if (!services.fetchMessages) {
    services.fetchMessages = []() -> base::async::Task<void> {
      auto& locator = di::ServiceLocator::current();
      if (!locator.isRegistered<MessageStore>()) co_return;
      auto store = locator.get<MessageStore>();
      co_await store->fetchMessages();
    };
  }
  if (!services.relaySessions) {
    services.relaySessions = []() -> std::shared_ptr<RelaySessionEventBus> {
      auto& locator = di::ServiceLocator::current();
      return locator.isRegistered<RelaySessionEventBus>() ? locator.get<RelaySessionEventBus>() : nullptr;
    };
  }
  if (!services.onboardingProjects) {
    services.onboardingProjects = []() -> std::shared_ptr<OnboardingProjectEventBus> {
      auto& locator = di::ServiceLocator::current();
      return locator.isRegistered<OnboardingProjectEventBus>() ? locator.get<OnboardingProjectEventBus>() : nullptr;
    };
  }
  if (!services.blockPositionUpdates)
    services.blockPositionUpdates = [] { return RoomPositionUpdateBlocker::shouldBlockPositionUpdates(); };
}

base::async::Subscription whenReachable(const EventStreamServices& services, const std::string& url,
                                        std::function<void()> wake) {
  ListenReachable listen = services.listenReachable;
  if (!listen) {
    auto& locator = di::ServiceLocator::current();
    if (!locator.isRegistered<NetworkMetricsService>()) return {};
    listen = [metrics = locator.get<NetworkMetricsService>()](auto listener) {
      return metrics->endpointReachable().listen(std::move(listener));
    };
  }
  return listen([key = NetworkMetricsService::extractBaseUrl(url), wake = std::move(wake)](const std::string& base) {
    if (NetworkMetricsService::extractBaseUrl(base) == key) wake();
  });
}

// ---------------------------------------------------------------------------------------------------------
// shared base

UlviCoreStreamSyncer::UlviCoreStreamSyncer(syncer::ULVIAPI api, std::shared_ptr<TokenStore> tokenStore,
                                           syncer::SyncerEnvironment env, EventStreamServices services, StreamSide side,
                                           std::string tag)
    : KarvoDataSyncer(api, false, true, tokenStore, std::move(env)),
      services_(std::move(services)),
      updates_(side, api.url,
               [&] {
                 auto targets = services_.updates;
                 if (!targets.fleet) targets.fleet = [this] { return targetFleetStore(); };
                 return targets;
               }()),
      tag_(std::move(tag)) {
  if (const auto* core = std::get_if<std::shared_ptr<ulvi_api::SwaggerUlvicore>>(&api.client); core && *core) {
    core_ = *core;
  } else {
    throw std::invalid_argument(tag_ + " needs a core-server client");
  }
  if (!services_.commands.scheduler) services_.commands.scheduler = &scheduler();
  commands_ = std::make_shared<RemoteCommands>(side, api.url, tokenStore, services_.commands);
  fillStreamDefaults(services_);
}

UlviCoreStreamSyncer::~UlviCoreStreamSyncer() {
  subscription_.cancel();
  if (client_) client_->close();
}

void UlviCoreStreamSyncer::_shortPollingScheduler(std::chrono::milliseconds delay) {
  gateWake_.cancel();
  connectTimer_ = scheduler().after(delay, [weak = weak_from_this()] {
    if (auto self = weak.lock()) static_cast<UlviCoreStreamSyncer&>(*self).attempt().detach();
  });
}

void UlviCoreStreamSyncer::ProcessMessages(const std::vector<const std::string*>& raws) {
  std::size_t i = 0;
  if (pending_.empty()) {
    // The usual case: the delivery is applied from where it lies, without a copy.
    const auto start = scheduler().now();
    base::rx::Batch batch;
    for (; i < raws.size(); ++i) {
      if (i == kMessagesPerTurn || (i > 0 && scheduler().now() - start >= kTurnBudget)) break;
      ProcessMessage(*raws[i]);
    }
  }
  for (; i < raws.size(); ++i) pending_.push_back(*raws[i]);
  if (!pending_.empty() && !pendingTurn_.active()) {
    pendingTurn_ = scheduler().post([weak = weak_from_this()] {
      if (auto self = weak.lock()) static_cast<UlviCoreStreamSyncer&>(*self).applyPendingSlice();
    });
  }
}

void UlviCoreStreamSyncer::applyPendingSlice() {
  {
    const auto start = scheduler().now();
    base::rx::Batch batch;
    for (std::size_t n = 0; !pending_.empty(); ++n) {
      if (n == kMessagesPerTurn || (n > 0 && scheduler().now() - start >= kTurnBudget)) break;
      const std::string raw = std::move(pending_.front());
      pending_.pop_front();
      ProcessMessage(raw);
    }
  }
  if (!pending_.empty() && !pendingTurn_.active()) {
    pendingTurn_ = scheduler().post([weak = weak_from_this()] {
      if (auto self = weak.lock()) static_cast<UlviCoreStreamSyncer&>(*self).applyPendingSlice();
    });
  }
}

void UlviCoreStreamSyncer::scopeChange() {
  Logger::instance().syncer("Organization switch [tag: UlviCoreSSE]");
  if (client_) client_->close();
  _shortPollingScheduler(kScopeChangeDelay);
}

void UlviCoreStreamSyncer::dispose() {
  Logger::instance().syncer("dispose() called [tag: " + tag_ + "]");
  // What was received is applied before the syncer goes, as it was when each delivery was applied at once.
  pendingTurn_.cancel();
  {
    base::rx::Batch batch;
    while (!pending_.empty()) {
      const std::string raw = std::move(pending_.front());
      pending_.pop_front();
      ProcessMessage(raw);
    }
  }
  logout();
  KarvoDataSyncer::dispose();
}

std::shared_ptr<ObservableOrganization> UlviCoreStreamSyncer::currentOrganization() {
  try {
    auto fleet = targetFleetStore();
    return fleet ? fleet->currentOrganization() : nullptr;
  } catch (const std::exception&) {
    return nullptr;
  }
}

bool UlviCoreStreamSyncer::kioskLoggedIn() {
  if (environment().session) return environment().session->isKioskLoggedIn();
  try {
    auto store = userStore();
    return store && store->isKioskLoggedIn();
  } catch (const std::exception&) {
    return false;
  }
}

std::optional<std::chrono::milliseconds> UlviCoreStreamSyncer::gateDelay(std::string_view logPrefix,
                                                                         std::string_view tag) {
  const std::string& baseUrl = core_->client()->baseUrl();
  if (baseUrl.empty()) return std::nullopt;
  auto decision = services_.shouldAttemptConnection(baseUrl);
  if (decision.shouldAttempt) return std::nullopt;
  const auto delay = gateWait(decision, std::chrono::milliseconds(5000), services_.gateWaitCap());
  Logger::instance().syncer(std::string(logPrefix) + decision.reason + " - waiting " + seconds(delay) +
                            "s [tag: " + std::string(tag) + "]");
  return delay;
}

void UlviCoreStreamSyncer::waitForGate(std::chrono::milliseconds delay) {
  _shortPollingScheduler(delay);
  gateWake_ = whenReachable(services_, core_->client()->baseUrl(), [weak = weak_from_this()] {
    auto self = std::static_pointer_cast<UlviCoreStreamSyncer>(weak.lock());
    if (!self || self->disposed() || self->stopping_) return;
    Logger::instance().syncer("Server reachable again, connecting now [tag: " + self->tag_ + "]");
    self->_shortPollingScheduler(std::chrono::milliseconds(0));
  });
}

std::shared_ptr<Sse> UlviCoreStreamSyncer::openStream(const std::string& url) {
  std::weak_ptr<UlviCoreStreamSyncer> weak = std::static_pointer_cast<UlviCoreStreamSyncer>(shared_from_this());
  return Sse::connect(shared_from_this(), url, [weak] {
    auto self = weak.lock();
    if (!self || !std::exchange(self->openedBefore_, true)) return;
    // What happened while the stream was away is not replayed: the pollers fetch it.
    Logger::instance().syncer("Stream open again, asking for a full poll [tag: " + self->tag_ + "]");
    self->services_.streamReconnected(self->api().url);
  });
}

std::string UlviCoreStreamSyncer::streamUrl(std::string_view path, const std::string& token) const {
  // The token is one path segment: a "/" or ".." in it cannot address another path of the server.
  return rest::joinBaseUrl(core_->client()->baseUrl(), std::string(path) + base::net::encodePathSegment(token));
}

void UlviCoreStreamSyncer::dropClient(std::string_view failureLine, bool sseCategory) {
  auto previous = std::exchange(client_, nullptr);
  subscription_.cancel();
  if (!previous) return;
  try {
    previous->close();
  } catch (const std::exception& e) {
    if (sseCategory) {
      Logger::instance().sseError(failureLine, e.what());
    } else {
      Logger::instance().syncerError(failureLine, e.what());
    }
  }
}

void UlviCoreStreamSyncer::logProcessingError(const std::string& masked, const std::exception_ptr& error) {
  auto& log = Logger::instance();
  log.syncerError("Error processing message [tag: UlviCoreSSE]", base::async::describeError(error));
  log.syncer("Problematic message: " + masked + " [tag: UlviCoreSSE]");
}

// ---------------------------------------------------------------------------------------------------------
// UlviCoreSSE

UlviCoreSSE::UlviCoreSSE(syncer::ULVIAPI api, std::shared_ptr<TokenStore> tokenStore, syncer::SyncerEnvironment env,
                         EventStreamServices services)
    : UlviCoreStreamSyncer(std::move(api), std::move(tokenStore), std::move(env), std::move(services), StreamSide::Core,
                           "UlviCoreSSE") {
  Logger::instance().syncer("SSE started [tag: UlviCoreSSE]");
}

std::shared_ptr<UlviCoreSSE> UlviCoreSSE::create(syncer::ULVIAPI api, std::shared_ptr<TokenStore> tokenStore,
                                                 syncer::SyncerEnvironment env, EventStreamServices services) {
  std::shared_ptr<UlviCoreSSE> self(
      new UlviCoreSSE(std::move(api), std::move(tokenStore), std::move(env), std::move(services)));
  self->_shortPollingScheduler(kFirstConnectDelay);
  return self;
}

std::shared_ptr<syncer::KarvoDataSyncer> makeUlviCoreSSE(syncer::ULVIAPI api, std::shared_ptr<TokenStore> tokenStore) {
  return UlviCoreSSE::create(std::move(api), std::move(tokenStore));
}

base::async::Task<void> UlviCoreSSE::connect() {
  return connectRun(std::static_pointer_cast<UlviCoreSSE>(shared_from_this()));
}

base::async::Task<void> UlviCoreSSE::connectRun(std::shared_ptr<UlviCoreSSE> self) {
  if (self->disposed() || self->stopping_ || self->running_) co_return;
  if (self->client_ && self->client_->readyState() != 2) co_return;
  if (!self->sse_enabled()) co_return;
  auto organization = self->currentOrganization();
  if (!self->isAuthenticated() || !organization) {
    self->_shortPollingScheduler(kRetryDelay);
    co_return;
  }
  const std::string tool = self->services_.sseTool();
  const std::string label = organization->organizationLabel();
  if (tool == "tevra" && label == "karvo") {
    Logger::instance().syncer(
        "🏢 Organisation admin détectée (karvo) - pas de connexion SSE utilisateurs [tag: UlviCoreSSE]");
    self->_shortPollingScheduler(kRetryDelay);
    co_return;
  }
  if (auto delay = self->gateDelay("⏸️ SSE connection delayed: ", "UlviCoreSSE")) {
    self->waitForGate(*delay);
    co_return;
  }

  RunGuard guard(*self);
  std::optional<std::chrono::milliseconds> retry;
  std::exception_ptr failure;
  try {
    Logger::instance().syncer("Getting SSE token [tag: UlviCoreSSE]");
    ulvicore::GetSSEUrlRequest request;
    request.organizationLabel = label;
    request.tool = tool;
    auto response = co_await self->core_->shortPollingSpsseurlPost(request);
    const int status = response.statusCode();
    if (!response.isSuccessful()) {
      Logger::instance().syncer("Failed to get SSE token - Status: " + std::to_string(status) + " [tag: UlviCoreSSE]");
      if (status == 401) {
        Logger::instance().syncer("Authentication failed (401) - user may need to re-login [tag: UlviCoreSSE]");
        self->setSse_status(SSEStatus::Error);
        retry = kUnauthorizedDelay;
      } else {
        retry = kRefusedDelay;
      }
    } else if (!response.body || !response.body->url || response.body->url->empty()) {
      Logger::instance().syncer("SSE token is null or empty [tag: UlviCoreSSE]");
      self->setSse_status(SSEStatus::Error);
      retry = kRefusedDelay;
    } else {
      Logger::instance().syncer("SSE token received, opening the stream [tag: UlviCoreSSE]");
      self->dropClient("Fermeture de la connexion SSE précédente", false);
      if (self->disposed() || self->stopping_) co_return;
      auto client = self->openStream(self->streamUrl("/short-polling/spsse/", *response.body->url));
      self->client_ = client;
      std::weak_ptr<UlviCoreSSE> weak = self;
      self->subscription_ = client->stream().listenBatches(
          [weak](const std::vector<const std::string*>& data) {
            if (auto s = weak.lock()) s->ProcessMessages(data);
          },
          [](std::exception_ptr error) {
            Logger::instance().syncerError("SSE ulvicore stream error [tag: UlviCoreSSE]",
                                           base::async::describeError(error));
          });
      watchEnd(weak, client).detach();
      self->setSse_status(SSEStatus::Syncing);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    Logger::instance().syncerError("SSE error [tag: UlviCoreSSE]", base::async::describeError(failure));
    retry = kRetryDelay;
  }
  if (retry) self->_shortPollingScheduler(*retry);
}

base::async::Task<void> UlviCoreSSE::watchEnd(std::weak_ptr<UlviCoreSSE> weak, std::shared_ptr<Sse> client) {
  std::exception_ptr error;
  try {
    co_await client->done();
  } catch (...) {
    error = std::current_exception();
  }
  auto self = weak.lock();
  // The end of a client already replaced or let go (a reconnection, logout) is none of the syncer's business.
  if (!self || self->client_ != client) co_return;
  if (error) {
    Logger::instance().syncer("SSE ulvicore disconnected with error [tag: UlviCoreSSE]");
    Logger::instance().syncer(base::async::describeError(error));
  } else {
    Logger::instance().syncer("SSE ulvicore disconnected [tag: UlviCoreSSE]");
  }
  self->setSse_status(SSEStatus::Disconnected);
  if (!self->disposed()) self->_shortPollingScheduler(kRetryDelay);
}

void UlviCoreSSE::logout() {
  auto& log = Logger::instance();
  log.syncer("logout() called [tag: UlviCoreSSE]");
  stopping_ = true;
  try {
    if (client_) client_->close();
    log.syncer("🔌 Connexion SSE UlviCore fermée explicitement");
  } catch (const std::exception& e) {
    log.syncerError("Erreur lors de la fermeture SSE UlviCore", e.what());
  }
  connectTimer_.cancel();
  gateWake_.cancel();
  subscription_.cancel();
  client_.reset();
  setSse_status(SSEStatus::Disconnected);
  stopping_ = false;
  log.syncer("✅ SSE UlviCore logout terminé [tag: UlviCoreSSE]");
}

void UlviCoreSSE::trace(std::string operation, std::function<Json()> data, std::optional<std::string> roomOid,
                        std::optional<std::string> error) {
  SyncEventTrace event;
  event.syncType = "sse";
  event.operation = std::move(operation);
  event.makeData = std::move(data);
  event.timestamp = base::sys::Clock::current().now();
  event.roomOid = std::move(roomOid);
  if (auto organization = currentOrganization()) event.organizationLabel = organization->organizationLabel();
  event.errorMessage = std::move(error);
  ApiTracer::instance().traceSyncEvent(std::move(event));
}

void UlviCoreSSE::ProcessAll() { Logger::instance().sse("SSE - ULVICORE - UlviCore - receives ALL"); }

void UlviCoreSSE::ProcessMessage(const std::string& raw) {
  auto& log = Logger::instance();
  // Masking the raw message and formatting it cost more than handling a room change: the log lines are made
  // only when their category is on, and the traces' copies of the message when the tracer prints them or its
  // history is read.
  std::optional<std::string> maskedText;
  const auto masked = [&]() -> const std::string& {
    if (!maskedText) maskedText = maskSecretsForLog(raw);
    return *maskedText;
  };
  std::shared_ptr<const std::string> kept;  // one copy for all the traces of this message
  const auto keptRaw = [&] {
    if (!kept) kept = std::make_shared<const std::string>(raw);
    return kept;
  };
  // Until it is read, the tracer's history holds the message itself: a long one (beyond the 16,000 characters,
  // of up to 4 bytes, that a trace keeps of it) is traced at once instead, so the history holds no more than that.
  const bool late = raw.size() <= 64000;
  const auto made = [late](std::function<Json()> make) -> std::function<Json()> {
    if (late) return make;
    return [data = make()] { return data; };
  };
  std::optional<std::string> kind;
  Json code = nullptr;
  try {
    const Json envelope = base::json::parseJsonLenient(raw);
    if (!envelope.is_object()) throw std::invalid_argument("message is not a JSON object");
    if (auto it = envelope.find("code"); it != envelope.end()) code = *it;
    kind = messageKind(envelope);
    const std::string kindText = kind.value_or("null");
    if (log.isCategoryEnabled("SSE")) {
      log.sse("[SSE-DEBUG] Received message type: " + kindText + ", raw: " + prefix(masked(), 200));
    }
    const auto data = envelope.find("data");
    const bool hasData = data != envelope.end() && !data->is_null();
    if (kindText != "idle") {
      const bool keyed = hasData && data->is_object();
      trace("process_message", made([raw = keptRaw(), kindText, code, hasData, keyed] {
              Json keys = nullptr;
              if (keyed) {
                // The message parsed before; the keys are read again from it only when the trace is made.
                const Json again = base::json::parseJsonLenient(*raw);
                const Json& fields = *again.find("data");
                keys = Json::array();
                for (auto it = fields.begin(); it != fields.end(); ++it) keys.push_back(it.key());
              }
              return Json{{"messageType", kindText},
                          {"messageCode", code},
                          {"hasData", hasData},
                          {"dataKeys", keys},
                          {"rawMessage", prefix(maskSecretsForLog(*raw), 16000)}};
            }));
    }
    const Json oid = envelope.contains("oid") ? envelope["oid"] : Json(nullptr);
    const Json operation = envelope.contains("operation") ? envelope["operation"] : Json(nullptr);
    const auto text = [](const Json& v) -> std::optional<std::string> {
      if (v.is_string()) return v.get<std::string>();
      return std::nullopt;
    };
    if (!kind) {
      trace("unknown_message", made([raw = keptRaw(), code] {
              return Json{{"messageType", nullptr},
                          {"messageCode", code},
                          {"rawMessage", prefix(maskSecretsForLog(*raw), 200)}};
            }),
            std::nullopt, "Unknown message type: null");
      if (log.isCategoryEnabled("SYNCER")) {
        log.syncer("Received message with null type: " + masked() + " [tag: UlviCoreSSE]");
      }
    } else if (*kind == "all") {
      ProcessAll();
    } else if (*kind == "organization") {
      updates_.ProcessOrganizations(envelope);
    } else if (*kind == "roomset") {
      updates_.ProcessRoomsets(envelope);
    } else if (*kind == "room") {
      trace("room_update", made([raw = keptRaw(), messageType = *kind, oid, operation, hasData] {
              return Json{{"messageType", messageType},
                          {"roomOid", oid},
                          {"operation", operation},
                          {"hasData", hasData},
                          {"rawMessage", prefix(maskSecretsForLog(*raw), 300)}};
            }),
            text(oid));
      updates_.ProcessRooms(envelope);
    } else if (*kind == "alert") {
      const Json roomOid = envelope.contains("roomOid") ? envelope["roomOid"] : Json(nullptr);
      trace("alert_update", made([raw = keptRaw(), messageType = *kind, oid, operation, hasData] {
              return Json{{"messageType", messageType},
                          {"alertOid", oid},
                          {"operation", operation},
                          {"hasData", hasData},
                          {"rawMessage", prefix(maskSecretsForLog(*raw), 300)}};
            }),
            text(roomOid));
      updates_.ProcessAlert(envelope);
    } else if (*kind == "users" || *kind == "user") {
      updates_.ProcessUsers(envelope);
    } else if (*kind == "notificationChannel" || *kind == "notificationChannels") {
      updates_.ProcessNotificationChannels(envelope);
    } else if (*kind == "message_created" || *kind == "message_updated" || *kind == "message_deleted" ||
               *kind == "message_resolved") {
      ProcessMessageEvent(*kind, envelope);
    } else if (*kind == "message_impression_tracked" || *kind == "message_clicked" || *kind == "message_dismissed" ||
               *kind == "video_viewed") {
      log.sse("SSE - ULVICORE - Message user event: " + *kind + " [tag: UlviCoreSSE]");
    } else if (*kind == "idle") {
      log.syncer("SSE - ULVICORE - Idle [tag: UlviCoreSSE]");
    } else if (*kind == RelaySessionEvent::kSessionOpen || *kind == RelaySessionEvent::kSessionClose) {
      try {
        if (auto bus = services_.relaySessions()) bus->emit(RelaySessionEvent::from(*kind, hasData ? *data : Json()));
      } catch (const std::exception& e) {
        log.sseError("SSE - ULVICORE - RelaySessionEventBus dispatch failed", e.what());
      }
    } else if (*kind == OnboardingProjectEvent::kType) {
      try {
        if (auto bus = services_.onboardingProjects())
          bus->emit(OnboardingProjectEvent::fromJson(hasData && data->is_object() ? *data : Json::object()));
      } catch (const std::exception& e) {
        log.sseError("SSE - ULVICORE - OnboardingProjectEventBus dispatch failed", e.what());
      }
    } else if (RemoteCommands::isCommand(*kind, StreamSide::Core)) {
      log.syncer("Received Kiosk Command: Type=" + *kind + " [tag: UlviCoreSSE]");
      commands_->start(*kind, commandArgument(envelope));
    } else {
      trace("unknown_message", made([raw = keptRaw(), messageType = *kind, code] {
              return Json{{"messageType", messageType},
                          {"messageCode", code},
                          {"rawMessage", prefix(maskSecretsForLog(*raw), 200)}};
            }),
            std::nullopt, "Unknown message type: " + *kind);
      log.syncer("Missed/Unknown message type: " + *kind + " [tag: UlviCoreSSE]");
    }
  } catch (...) {
    const auto error = std::current_exception();
    logProcessingError(masked(), error);
    const std::string description = base::async::describeError(error);
    trace("message_error", made([raw = keptRaw(), description] {
            return Json{{"error", description}, {"rawMessage", prefix(maskSecretsForLog(*raw), 200)}};
          }),
          std::nullopt, description);
  }
}

void UlviCoreSSE::ProcessMessageEvent(const std::string& kind, const Json& envelope) {
  auto& log = Logger::instance();
  try {
    log.sse("SSE - ULVICORE - ProcessMessageEvent: " + kind);
    if (!envelope.is_object()) {
      log.sse("SSE - ULVICORE - ProcessMessageEvent - invalid data format");
      return;
    }
    const auto data = envelope.find("data");
    const Json& payload = data != envelope.end() && data->is_object() ? *data : envelope;
    const auto messageId = payload.find("messageId");
    const auto label = payload.find("organizationLabel");
    if (messageId == payload.end() || !messageId->is_string() || label == payload.end() || !label->is_string()) {
      log.sse("SSE - ULVICORE - ProcessMessageEvent - missing messageId or organizationLabel");
      return;
    }
    auto organization = currentOrganization();
    if (!organization || organization->organizationLabel() != label->get<std::string>()) {
      log.sse("SSE - ULVICORE - ProcessMessageEvent - event for different organization, ignoring");
      return;
    }
    refreshMessages(services_.fetchMessages(), kind).detach();
  } catch (const std::exception& e) {
    log.sseError("SSE - ULVICORE - ProcessMessageEvent error", e.what());
  }
}

}  // namespace ulvi::sse
