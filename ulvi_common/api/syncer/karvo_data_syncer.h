#pragma once

// KarvoDataSyncer: the base of every syncer (fleet, alert and user short polling; the event streams). It is
// bound to one server (ULVIAPI) and holds the traffic and state cells that screens and the debug overlay show,
// a one-second clock, and the test whether the session may talk to that server.
//
// Every cell is observable, named "_KarvoDataSyncer.<cell>", and notifies its observers on every write; the
// setters run as actions. Computed values are named "_KarvoDataSyncer.<value>". Loop thread only.
//
// `now` is the wall clock. Unobserved, each read gives the current time and nothing ticks. While something
// observes it (directly or through `sp_lastSince`/`sse_lastSince`) it holds the time of its first read and
// moves on by a chain of one-shot timers on the scheduler, one a second, notifying on each; the chain stops
// when the last observer goes. Dispose cancels the pending tick and a tick that fires afterwards does nothing.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "base/rx/computed.h"
#include "base/rx/observable.h"
#include "ulvi_common/api/syncer/syncer_kind.h"
#include "ulvi_common/api/syncer/ulvi_api.h"

namespace ulvi {
class FleetSessionInterface;
class FleetStore;
class ObservableOrganization;
class TokenStore;
class UserStore;
}  // namespace ulvi

namespace ulvi::syncer {

// The state of an event stream.
enum class SSEStatus { Disconnected, Connecting, Syncing, Error };
// "SSEStatus.Disconnected", "SSEStatus.Connecting", "SSEStatus.Syncing", "SSEStatus.Error".
std::string_view toString(SSEStatus status);

// A wall-clock instant (base::sys::Clock), shown as local time.
using SyncTime = std::chrono::system_clock::time_point;
using SyncDuration = std::chrono::microseconds;

// `received_total` as a size with a unit: "512.00 o", "1.00 Ko", "1.00 Mo", "1.00 Go", "1.00 To".
std::string formatReceived(std::int64_t total);

// What a syncer reads of the process. Every member may stay empty.
struct SyncerEnvironment {
  // The clock's timers and the syncers' own. Default: Scheduler::current() at construction.
  base::async::Scheduler* scheduler = nullptr;
  // Who is logged in (person or kiosk). Default: the locator's UserStore.
  std::shared_ptr<FleetSessionInterface> session;
  // The shared stores. Default: looked up in the current service locator on first use, then kept.
  std::function<std::shared_ptr<FleetStore>()> fleetStore;
  std::function<std::shared_ptr<UserStore>()> userStore;
};

class KarvoDataSyncer : public std::enable_shared_from_this<KarvoDataSyncer> {
 public:
  static constexpr std::chrono::seconds kClockTick{1};
  // How long an open API engine waits before its first request to learn whether the open API serves the
  // organization (see _untilServingKnown), and how often it looks.
  static constexpr std::chrono::milliseconds kServingWaitBound{15000};
  static constexpr std::chrono::milliseconds kServingWaitStep{100};

  KarvoDataSyncer(ULVIAPI api, bool sp_enabled, bool sse_enabled, std::shared_ptr<TokenStore> tokenStore,
                  SyncerEnvironment environment = {});
  virtual ~KarvoDataSyncer();
  KarvoDataSyncer(const KarvoDataSyncer&) = delete;
  KarvoDataSyncer& operator=(const KarvoDataSyncer&) = delete;

  // The syncer's class, for the registry's family rule and diagnostics.
  virtual SyncerKind kind() const = 0;
  std::string_view typeName() const { return typeNameOf(kind()); }

  const ULVIAPI& api() const { return api_; }
  const std::shared_ptr<TokenStore>& tokenStore() const { return tokenStore_; }
  // The shared stores, looked up on first call and kept. Throw when none is registered.
  std::shared_ptr<FleetStore> targetFleetStore();
  std::shared_ptr<UserStore> userStore();

  // A person or a kiosk is logged in and the token store holds a user or kiosk JWT for this server.
  // Computed on every call; not itself observable.
  bool isAuthenticated() const;

  // ---- cells (tracked reads; setters are actions) ----
  SyncTime now() const { return now_.get(); }
  bool sp_enabled() const { return sp_enabled_.get(); }
  int sp_delay() const { return sp_delay_.get(); }
  void setSp_delay(int ms);
  int sp_maximum() const { return sp_maximum_.get(); }
  void setSp_maximum(int value);
  int sp_position() const { return sp_position_.get(); }
  void setSp_position(int value);
  bool sp_loading() const { return sp_loading_.get(); }
  void setSp_loading(bool value);
  SyncDuration sp_lastDuration() const { return sp_lastDuration_.get(); }
  void setSp_lastDuration(SyncDuration value);
  SyncTime sp_last() const { return sp_last_.get(); }
  void setSp_last(SyncTime value);
  // The last short-poll answer held records this syncer could not read (the server's data, not the network).
  bool sp_dataFault() const { return sp_dataFault_.get(); }
  void setSp_dataFault(bool value);
  // The care units (roomset labels) the last short-poll answer held but this syncer could not read, in answer
  // order; empty when none (or when the answer as a whole did not read).
  std::vector<std::string> sp_unreadCareUnits() const { return sp_unreadCareUnits_.get(); }
  void setSp_unreadCareUnits(std::vector<std::string> value);
  bool sse_enabled() const { return sse_enabled_.get(); }
  SSEStatus sse_status() const { return sse_status_.get(); }
  void setSse_status(SSEStatus value);
  SyncTime sse_last() const { return sse_last_.get(); }
  void setSse_last(SyncTime value);
  std::int64_t received_total() const { return received_total_.get(); }
  void setReceived_total(std::int64_t value);
  std::int64_t received_count() const { return received_count_.get(); }
  void setReceived_count(std::int64_t value);
  bool isInitialized() const { return isInitialized_.get(); }
  bool hasError() const { return hasError_.get(); }
  const std::optional<std::string>& errorMessage() const { return errorMessage_.get(); }
  std::optional<SyncTime> lastSuccessfulSync() const { return lastSuccessfulSync_.get(); }

  // One delivered event of `characters` characters, in one action: `sse_last` now, the volume and the count
  // grow together.
  void recordReceived(std::int64_t characters);

  // ---- computed values ----
  bool isReady() const { return isReady_.get(); }
  bool isActive() const { return isActive_.get(); }
  SyncDuration sp_lastSince() const { return sp_lastSince_.get(); }
  SyncDuration sse_lastSince() const { return sse_lastSince_.get(); }
  std::string receivedStr() const { return receivedStr_.get(); }

  // Initialized, no error, last successful load now. Only the fleet syncers call it.
  void markAsInitialized();
  // The current organization changed. The base only logs.
  virtual void scopeChange();
  // Stops the syncer's own timers. The base has none.
  virtual void stopSyncStrategy();
  // Ends the syncer for good: stops its timers and the clock, and cancels the requests it started through
  // startRequest (their answers would be read and merged for a syncer nobody holds any more, and its successor
  // asks again). Overrides end by calling the base's.
  virtual void dispose();
  bool disposed() const { return disposed_; }

  // A fleet poller from its start until its first poll has ended (answered or failed): what a restart of the
  // syncers would ask again is still on its way.
  bool firstAnswerPending() const { return firstAnswerPending_ || holdsFirstFleetAnswer_; }

  // Every cell and computed value, "name: value", one per line.
  std::string toString() const;

  // The core servers' fleet syncers still before their first answer (their organizations' details read, or the
  // attempt failed): until then whether an organization is core-served may still change. Loop thread only.
  static int firstFleetAnswersPending();

 protected:
  base::async::Scheduler& scheduler() const { return scheduler_; }
  const SyncerEnvironment& environment() const { return env_; }
  // Counts this syncer among the pending first fleet answers until it releases them, is disposed or ends.
  void holdFirstFleetAnswer();
  void releaseFirstFleetAnswer();
  // firstAnswerPending for a poller that is not counted among the core servers' first answers.
  void expectFirstAnswer() { firstAnswerPending_ = !disposed_; }
  void firstAnswerCame() { firstAnswerPending_ = false; }

  // `start()` (a call that sends a request and returns its task) begins inside this syncer's cancellation
  // scope, so that dispose cancels the request: the HTTP and REST clients take the scope's token as the
  // request starts. The scope covers the synchronous start only, never a suspension.
  template <typename Start>
  auto startRequest(Start&& start) {
    base::async::CancellationScope scope(requests_.token());
    return std::forward<Start>(start)();
  }

  // The lines an open API engine logs while it waits for the serving generation, in its own category.
  struct ServingWaitLog {
    std::function<void(const std::string&)> log;
    std::string waiting;   // once, when the wait begins
    std::string timedOut;  // when kServingWaitBound ran out
  };
  // Returns once it is known whether the open API serves `organization`: known core-served (its migration flag,
  // or the maker's own organization), every core server's fleet syncer past its first answer, or
  // kServingWaitBound gone. Until the core servers' fleet has answered, an organization they serve still looks
  // open-API-served (the login's stand-in organization has no details yet), so an open API engine asking now
  // would fetch and merge for nothing, and delay the answer that tells. False when disposed meanwhile.
  base::async::Task<bool> _untilServingKnown(std::shared_ptr<ObservableOrganization> organization, ServingWaitLog log);

 private:
  void armClock();

  ULVIAPI api_;
  std::shared_ptr<TokenStore> tokenStore_;
  SyncerEnvironment env_;
  base::async::Scheduler& scheduler_;
  std::shared_ptr<FleetStore> fleetStore_;
  std::shared_ptr<UserStore> userStore_;
  bool disposed_ = false;
  bool holdsFirstFleetAnswer_ = false;
  bool firstAnswerPending_ = false;
  base::async::CancellationSource requests_;
  base::async::TimerHandle clockTimer_;

  // The ticks' signal. Only `now_` reads it, so it is observed exactly while `now_` is; when the last observer
  // goes, the pending tick is dropped.
  struct ClockAtom final : base::rx::detail::Atom {
    explicit ClockAtom(KarvoDataSyncer& owner) : Atom("_KarvoDataSyncer.clock"), syncer(owner) {}
    void onBecomeUnobserved() override { syncer.clockTimer_.cancel(); }
    KarvoDataSyncer& syncer;
  };
  ClockAtom clock_{*this};
  base::rx::Computed<SyncTime> now_;
  base::rx::Observable<bool> sp_enabled_;
  base::rx::Observable<int> sp_delay_;
  base::rx::Observable<int> sp_maximum_;
  base::rx::Observable<int> sp_position_;
  base::rx::Observable<bool> sp_loading_;
  base::rx::Observable<SyncDuration> sp_lastDuration_;
  base::rx::Observable<SyncTime> sp_last_;
  base::rx::Observable<bool> sp_dataFault_;
  base::rx::Observable<std::vector<std::string>> sp_unreadCareUnits_;
  base::rx::Observable<bool> sse_enabled_;
  base::rx::Observable<SSEStatus> sse_status_;
  base::rx::Observable<SyncTime> sse_last_;
  base::rx::Observable<std::int64_t> received_total_;
  base::rx::Observable<std::int64_t> received_count_;
  base::rx::Observable<bool> isInitialized_;
  base::rx::Observable<bool> hasError_;
  base::rx::Observable<std::optional<std::string>> errorMessage_;
  base::rx::Observable<std::optional<SyncTime>> lastSuccessfulSync_;

  base::rx::Computed<bool> isReady_;
  base::rx::Computed<bool> isActive_;
  base::rx::Computed<SyncDuration> sp_lastSince_;
  base::rx::Computed<SyncDuration> sse_lastSince_;
  base::rx::Computed<std::string> receivedStr_;
};

// An instant as ISO 8601 text in UTC ("2026-01-01T00:00:00.000Z").
std::string formatSyncTime(SyncTime t);

}  // namespace ulvi::syncer
