#pragma once

// UlviCoreSSE: the event stream of one core-server instance (logistic or broker) for the logged-in user and
// the current organization. It asks the server for a stream token (POST "/short-polling/spsseurl"), opens
// "/short-polling/spsse/<token>" with Sse, decodes each event as a message envelope and dispatches it by kind:
// entity changes to the stream record changes (StreamUpdates), organization message events to the message
// store, relay-session and onboarding events to their buses, and remote commands to RemoteCommands. It
// schedules every next attempt itself on one connect timer (3, 5 or 10 s by cause; 3 s after a stream ends).
//
// UlviCoreStreamSyncer is what it shares with the kiosk stream (sse_kiosk.h): the envelope, the code table,
// the connect timer, the current client and subscription, and the lifecycle hooks.
//
// No log line shows a stream token or a stream URL's path; raw message data is logged with "password" and
// "psk" values masked. Handlers never throw to the stream. Loop thread only.

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/broadcast.h"
#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "base/json/json.h"
#include "ulvi_common/api/syncer/karvo_data_syncer.h"
#include "ulvi_common/api/syncer/sse/remote_commands.h"
#include "ulvi_common/api/syncer/sse/updates/stream_updates.h"
#include "ulvi_common/services/network_metrics_service.h"

namespace ulvi {
class ObservableOrganization;
}
namespace ulvi::ulvi_api {
class SwaggerUlvicore;
}

namespace ulvi::sse {

class OnboardingProjectEventBus;
class RelaySessionEventBus;
class Sse;

// What an event-stream syncer reads and calls besides its base. Empty members take the defaults named.
struct EventStreamServices {
  RemoteCommandServices commands{};
  // Default: the syncer's fleet store and the locator's lists.
  StreamUpdateTargets updates{};
  // Default: the locator's NetworkMetricsService when registered, else every attempt is allowed.
  std::function<ConnectionAttemptDecision(const std::string&)> shouldAttemptConnection{};
  // Hears a server turn reachable again, which ends a wait the gate imposed. Default: the locator's
  // NetworkMetricsService when registered at the wait, else nothing is heard.
  ListenReachable listenReachable{};
  // The longest wait the gate may impose, none for no bound. Default: on a kiosk (KarvoApp::isLinuxKiosk),
  // the edition's fleet poll period, so the stream is back within a period of its server.
  std::function<std::optional<std::chrono::milliseconds>()> gateWaitCap{};
  // Told the base URL when a stream that had opened before opens again. Default: the locator's
  // StreamReconnectEventBus when registered, else nobody.
  std::function<void(const std::string&)> streamReconnected{};
  // Default: the running edition's sseTool, "tevra" without one.
  std::function<std::string()> sseTool{};
  // Default: the locator's MessageStore.fetchMessages when registered, else nothing.
  std::function<base::async::Task<void>()> fetchMessages{};
  // Default: the locator's buses when registered, else the events are dropped.
  std::function<std::shared_ptr<RelaySessionEventBus>()> relaySessions{};
  std::function<std::shared_ptr<OnboardingProjectEventBus>()> onboardingProjects{};
  // Open API stream: true while a manual reordering of rooms keeps received positions out. Default:
  // RoomPositionUpdateBlocker, which the fleet poller also asks.
  std::function<bool()> blockPositionUpdates{};
};

// Fills every empty member but `commands` and `updates` with its default.
void fillStreamDefaults(EventStreamServices& services);
// Runs `wake` when the server of `url` is reported reachable again (`listenReachable`, else the locator's
// NetworkMetricsService); an inactive subscription when nothing can tell.
base::async::Subscription whenReachable(const EventStreamServices& services, const std::string& url,
                                        std::function<void()> wake);

// The command kind of a numeric `code`: 1 "reboot", 2 "bash", 3 "getwificonfig", 4 "setwificonfig",
// 5 "hardreset", 6 "softreset", 7 "healthcheck", 8 "refresh", 9 "upgrade"; none for any other.
std::optional<std::string> _mapCodeToString(std::int64_t code);
// The kind of an envelope: `type`'s text when present and not empty, else `code` mapped. Throws when `code`
// is needed and is not an integer.
std::optional<std::string> messageKind(const base::json::Json& envelope);
// The command argument: the first present and non-null of "data", "args", "arg"; null when none is.
base::json::Json commandArgument(const base::json::Json& envelope);

class UlviCoreStreamSyncer : public syncer::KarvoDataSyncer {
 public:
  static constexpr std::chrono::milliseconds kFirstConnectDelay{3000};
  static constexpr std::chrono::milliseconds kScopeChangeDelay{3000};

  ~UlviCoreStreamSyncer() override;

  // Decodes and dispatches one event's data. Never throws.
  virtual void ProcessMessage(const std::string& raw) = 0;
  // The events that arrived together (one delivery of the stream), each dispatched in order, in one
  // reactive batch: the rooms views, the cards and the alert monitor recompute once for a burst, after
  // its last message, not once a message. A long delivery (a client that fell behind reads hundreds at once)
  // is applied in slices of at most kMessagesPerTurn events or kTurnBudget, one loop turn and one batch
  // each, so the loop never stops for the whole of it; events delivered meanwhile wait behind the rest, and
  // none is dropped (dispose applies what is left). Never throws.
  void ProcessMessages(const std::vector<const std::string*>& raws);
  static constexpr std::size_t kMessagesPerTurn = 32;
  static constexpr std::chrono::milliseconds kTurnBudget{5};
  // Events received and not yet applied.
  std::size_t pendingMessages() const { return pending_.size(); }

  // Closes the current stream and connects again 3 s later, for the new organization.
  void scopeChange() override;
  // Stops every timer, the subscription and the stream; ends Disconnected.
  virtual void logout() = 0;
  void dispose() override;

  // Cancels the connect timer and arms it to connect after `delay`.
  void _shortPollingScheduler(std::chrono::milliseconds delay);

  const std::shared_ptr<Sse>& client() const { return client_; }
  bool stopping() const { return stopping_; }
  bool running() const { return running_; }
  bool connectTimerArmed() const { return connectTimer_.active(); }
  RemoteCommands& commands() { return *commands_; }
  StreamUpdates& updates() { return updates_; }

 protected:
  UlviCoreStreamSyncer(syncer::ULVIAPI api, std::shared_ptr<TokenStore> tokenStore, syncer::SyncerEnvironment env,
                       EventStreamServices services, StreamSide side, std::string tag);

  // One connection attempt (connect or connectKiosk).
  virtual base::async::Task<void> attempt() = 0;

  std::shared_ptr<ObservableOrganization> currentOrganization();
  bool kioskLoggedIn();
  // The network gate; none when the attempt may go on, else the delay before the next one.
  std::optional<std::chrono::milliseconds> gateDelay(std::string_view logPrefix, std::string_view tag);
  // Arms the connect timer for a wait the gate imposed; the wait ends early once the server is reported
  // reachable again.
  void waitForGate(std::chrono::milliseconds delay);
  // Opens the stream at `url` for this syncer; an opening after an earlier one is announced as a reconnection.
  std::shared_ptr<Sse> openStream(const std::string& url);
  // The core client's base URL + `path` + the token as one path segment.
  std::string streamUrl(std::string_view path, const std::string& token) const;
  // Closes the current client without handling its end; cancels the subscription.
  void dropClient(std::string_view failureLine, bool sseCategory);
  // Logs `raw`'s processing failure as the stream's error guard does.
  void logProcessingError(const std::string& raw, const std::exception_ptr& error);

  // Marks a connection run under way from its first wait to its end, so that a second timer that fires
  // meanwhile (an organization switch while the token is awaited) does not start a second run.
  struct RunGuard {
    explicit RunGuard(UlviCoreStreamSyncer& s) : syncer(s) { syncer.running_ = true; }
    ~RunGuard() { syncer.running_ = false; }
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;
    UlviCoreStreamSyncer& syncer;
  };

  EventStreamServices services_;
  std::shared_ptr<ulvi_api::SwaggerUlvicore> core_;
  std::shared_ptr<RemoteCommands> commands_;
  StreamUpdates updates_;
  std::string tag_;
  bool stopping_ = false;
  bool running_ = false;
  base::async::TimerHandle connectTimer_;
  base::async::Subscription gateWake_;
  bool openedBefore_ = false;
  std::shared_ptr<Sse> client_;
  base::async::Subscription subscription_;

 private:
  // Applies the next slice of pending_ and posts the one after it.
  void applyPendingSlice();
  std::deque<std::string> pending_;
  base::async::TimerHandle pendingTurn_;
};

class UlviCoreSSE final : public UlviCoreStreamSyncer {
 public:
  static constexpr std::chrono::milliseconds kRetryDelay{3000};
  static constexpr std::chrono::milliseconds kRefusedDelay{5000};
  static constexpr std::chrono::milliseconds kUnauthorizedDelay{10000};

  // Fails when the API record's client is not a core-server service. The first connect runs 3 s later.
  static std::shared_ptr<UlviCoreSSE> create(syncer::ULVIAPI api, std::shared_ptr<TokenStore> tokenStore,
                                             syncer::SyncerEnvironment env = {}, EventStreamServices services = {});

  syncer::SyncerKind kind() const override { return syncer::SyncerKind::UlviCoreSSE; }

  // One connection attempt; only the connect timer calls it.
  base::async::Task<void> connect();
  void ProcessMessage(const std::string& raw) override;
  void logout() override;

  void ProcessAll();
  void ProcessMessageEvent(const std::string& kind, const base::json::Json& envelope);

 private:
  UlviCoreSSE(syncer::ULVIAPI api, std::shared_ptr<TokenStore> tokenStore, syncer::SyncerEnvironment env,
              EventStreamServices services);
  base::async::Task<void> attempt() override { return connect(); }
  static base::async::Task<void> connectRun(std::shared_ptr<UlviCoreSSE> self);
  static base::async::Task<void> watchEnd(std::weak_ptr<UlviCoreSSE> weak, std::shared_ptr<Sse> client);
  // `data` is made only when the tracer prints the trace or its history is read.
  void trace(std::string operation, std::function<base::json::Json()> data,
             std::optional<std::string> roomOid = std::nullopt, std::optional<std::string> error = std::nullopt);
};

// The registry's constructor for this kind.
std::shared_ptr<syncer::KarvoDataSyncer> makeUlviCoreSSE(syncer::ULVIAPI api, std::shared_ptr<TokenStore> tokenStore);

}  // namespace ulvi::sse
