/*
 * Keeps the state common to the syncers in observable cells, and derives readiness, activity, ages
 * and the received size from them. Setters write through named actions, so screens and reactions
 * follow the cells without polling. A one-second-style clock runs only while `now` is observed,
 * and a process-wide count tells how many syncers still owe their first fleet answer, which
 * _untilServingKnown() waits on. dispose() ends all of this: it sets the flag that the waits and
 * the clock check, then releases, stops and cancels.
 */
#include "ulvi_common/api/syncer/karvo_data_syncer.h"

#include <cstdio>
#include <sstream>

#include "base/async/combinators.h"
#include "base/rx/batch.h"
#include "base/sys/clock.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/data/network/wire/date_time.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/domain/store/fleet/interfaces/fleet_session_interface.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::syncer {
namespace {

// Cells with this mode notify on each set, even with an equal value. A setter that should stay
// quiet on an unchanged value has to compare first, as setSp_dataFault() and
// setSp_unreadCareUnits() do.
constexpr base::rx::Notify kAlways = base::rx::Notify::Always;

std::string cell(std::string_view name) { return "_KarvoDataSyncer." + std::string(name); }

SyncTime wallNow() { return base::sys::Clock::current().now(); }

std::string twoDecimals(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f", value);
  return buffer;
}

// Prints the raw count, so the suffix holds only while SyncDuration counts microseconds.
std::string formatDuration(SyncDuration d) { return std::to_string(d.count()) + "µs"; }

}  // namespace

std::string_view toString(SSEStatus status) {
  switch (status) {
    case SSEStatus::Disconnected:
      return "SSEStatus.Disconnected";
    case SSEStatus::Connecting:
      return "SSEStatus.Connecting";
    case SSEStatus::Syncing:
      return "SSEStatus.Syncing";
    case SSEStatus::Error:
      return "SSEStatus.Error";
  }
  // Reached only by a value that no case names.
  return "SSEStatus.Disconnected";
}

// The comparisons are strict, so an exact power stays in the smaller unit: 1024 gives "1024.00 o",
// 1536 gives "1.50 Ko", and 1048576 gives "1024.00 Ko".
std::string formatReceived(std::int64_t total) {
  constexpr double kKilo = 1024.0;
  constexpr std::int64_t k20 = std::int64_t{1} << 20;
  constexpr std::int64_t k30 = std::int64_t{1} << 30;
  constexpr std::int64_t k40 = std::int64_t{1} << 40;
  const auto t = static_cast<double>(total);
  if (total > k40) return twoDecimals(t / static_cast<double>(k40)) + " To";
  if (total > k30) return twoDecimals(t / static_cast<double>(k30)) + " Go";
  if (total > k20) return twoDecimals(t / static_cast<double>(k20)) + " Mo";
  if (total > 1024) return twoDecimals(t / kKilo) + " Ko";
  return twoDecimals(t) + " o";
}

std::string formatSyncTime(SyncTime t) {
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count();
  return wire::formatDateTime(wire::DateTime{micros, true});
}

// Without a scheduler in the environment, the one current at construction is kept for good, so
// build the syncer where the right one is current. sp_last and sse_last start at the epoch, which
// makes both "last since" values decades long until a first time is written. isReady turns true on
// an error as well as on success, so code waiting for it is not held up by a failed syncer;
// isActive needs an enabled channel and no error.
KarvoDataSyncer::KarvoDataSyncer(ULVIAPI api, bool sp_enabled, bool sse_enabled, std::shared_ptr<TokenStore> tokenStore,
                                 SyncerEnvironment environment)
    : api_(std::move(api)),
      tokenStore_(std::move(tokenStore)),
      env_(std::move(environment)),
      scheduler_(env_.scheduler ? *env_.scheduler : base::async::Scheduler::current()),
      // Tracked, the value is kept for an observer (or a batch): the clock must run until it is let go.
      // Every tick notifies, as a cell written each second would, even when the wall clock stood still.
      now_(
          [this] {
            // Wall time is not observable, so `now` depends on clock_ instead, and armClock()
            // reports that changed at each tick. An untracked read gets the time without starting
            // a timer.
            clock_.reportObserved();
            if (base::rx::detail::isTracking() && !clockTimer_.active()) armClock();
            return wallNow();
          },
          cell("now"), [](const SyncTime&, const SyncTime&) { return false; }),
      sp_enabled_(sp_enabled, cell("sp_enabled"), kAlways),
      sp_delay_(4000, cell("sp_delay"), kAlways),
      sp_maximum_(12, cell("sp_maximum"), kAlways),
      sp_position_(0, cell("sp_position"), kAlways),
      sp_loading_(false, cell("sp_loading"), kAlways),
      sp_lastDuration_(SyncDuration::zero(), cell("sp_lastDuration"), kAlways),
      sp_last_(SyncTime{}, cell("sp_last"), kAlways),
      sp_dataFault_(false, cell("sp_dataFault"), kAlways),
      sp_unreadCareUnits_({}, cell("sp_unreadCareUnits"), kAlways),
      sse_enabled_(sse_enabled, cell("sse_enabled"), kAlways),
      sse_status_(SSEStatus::Disconnected, cell("sse_status"), kAlways),
      sse_last_(SyncTime{}, cell("sse_last"), kAlways),
      received_total_(0, cell("received_total"), kAlways),
      received_count_(0, cell("received_count"), kAlways),
      isInitialized_(false, cell("isInitialized"), kAlways),
      hasError_(false, cell("hasError"), kAlways),
      errorMessage_(std::nullopt, cell("errorMessage"), kAlways),
      lastSuccessfulSync_(std::nullopt, cell("lastSuccessfulSync"), kAlways),
      isReady_([this] { return isInitialized_.get() || hasError_.get(); }, cell("isReady")),
      isActive_([this] { return (sp_enabled_.get() || sse_enabled_.get()) && !hasError_.get(); }, cell("isActive")),
      sp_lastSince_([this] { return std::chrono::duration_cast<SyncDuration>(now_.get() - sp_last_.get()); },
                    cell("sp_lastSince")),
      sse_lastSince_([this] { return std::chrono::duration_cast<SyncDuration>(now_.get() - sse_last_.get()); },
                     cell("sse_lastSince")),
      receivedStr_([this] { return formatReceived(received_total_.get()); }, cell("receivedStr")) {}

namespace {
// Shared by all syncers of the process. Each adds at most one, guarded by its own
// holdsFirstFleetAnswer_ flag, so zero means nobody is still awaited.
int firstFleetAnswersPending_ = 0;
}  // namespace

// A syncer destroyed without dispose() would otherwise leave the count above zero, and later waits
// would run to their time bound.
KarvoDataSyncer::~KarvoDataSyncer() { releaseFirstFleetAnswer(); }

int KarvoDataSyncer::firstFleetAnswersPending() { return firstFleetAnswersPending_; }

void KarvoDataSyncer::holdFirstFleetAnswer() {
  // A repeated hold must not count twice, since a single release takes back only one: hold, hold,
  // release goes 1, 1, 0.
  if (holdsFirstFleetAnswer_) return;
  holdsFirstFleetAnswer_ = true;
  ++firstFleetAnswersPending_;
}

void KarvoDataSyncer::releaseFirstFleetAnswer() {
  // dispose() and the destructor both come here. Without the flag the second call would take away
  // another syncer's hold, and waiters would go on too early.
  if (!holdsFirstFleetAnswer_) return;
  holdsFirstFleetAnswer_ = false;
  --firstFleetAnswersPending_;
}

// Polls until the organization's serving generation is known, the bound has passed or the syncer
// is disposed. Only disposal gives false; true also covers the time-out, so a caller may go on but
// must not take true as proof that the answer came.
base::async::Task<bool> KarvoDataSyncer::_untilServingKnown(std::shared_ptr<ObservableOrganization> organization,
                                                            ServingWaitLog log) {
  // The coroutine outlives its caller's stack frame while it pauses, so it holds the syncer
  // itself. This requires the syncer to be owned by a shared_ptr.
  auto keep = shared_from_this();
  // Measured on the scheduler that also runs the pauses, not on the wall clock, so changing the
  // system time does not alter the bound.
  const auto started = scheduler().now();
  bool waited = false;
  while (!disposed()) {
    // Read afresh at each step and untracked, so a reaction that starts this wait does not come to
    // depend on the organization's fields.
    const bool known = base::rx::untracked([&] {
      return organization->organizationLabel() == "karvo" || organization->orgIsMigrated() ||
             firstFleetAnswersPending() == 0;
    });
    if (known) break;
    // Checked after the condition, so an answer that arrives during the last pause still counts.
    // As the check comes only between pauses, the wait can pass the bound by about one step.
    if (scheduler().now() - started >= kServingWaitBound) {
      log.log(log.timedOut);
      break;
    }
    if (!waited) log.log(log.waiting);
    waited = true;
    auto pause = base::async::delay(kServingWaitStep, {}, scheduler());
    co_await std::move(pause);
  }
  // dispose() may have run during a pause; the caller must then not start work on this syncer.
  if (disposed()) co_return false;
  if (waited)
    log.log("✅ Serving generation known after " +
            std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(scheduler().now() - started).count()) +
            " ms");
  co_return true;
}

// Arms one tick, not a repeating timer. The tick reports clock_ changed, observers read `now`
// again and that read arms the next; once nobody observes, nothing re-arms and the clock stops.
void KarvoDataSyncer::armClock() {
  // `now` can still be read after dispose(), and that read must not bring the timer back.
  if (disposed_) {
    clockTimer_.cancel();
    return;
  }
  clockTimer_ = scheduler_.after(kClockTick, [this] {
    if (disposed_) return;
    base::rx::action(cell("now"), [&] { clock_.reportChanged(); });
    // Observers that read `now` again re-armed it; one that waits for its next read keeps the clock going.
    if (clock_.observed() && !clockTimer_.active()) armClock();
  });
}

std::shared_ptr<FleetStore> KarvoDataSyncer::targetFleetStore() {
  // Looked up on first use and then kept, so a later change of the registration does not reach
  // this syncer. The environment's supplier goes before the locator; a null result is not kept and
  // is asked for again at the next call.
  if (!fleetStore_) fleetStore_ = env_.fleetStore ? env_.fleetStore() : di::ServiceLocator::current().get<FleetStore>();
  return fleetStore_;
}

std::shared_ptr<UserStore> KarvoDataSyncer::userStore() {
  if (!userStore_) userStore_ = env_.userStore ? env_.userStore() : di::ServiceLocator::current().get<UserStore>();
  return userStore_;
}

// Needs both an open session, user or kiosk, and a token stored for this syncer's own server.
// Logged in with a token for server A only, the syncer of server B answers false.
bool KarvoDataSyncer::isAuthenticated() const {
  bool sessionOpen = false;
  if (env_.session) {
    sessionOpen = env_.session->isLoggedIn() || env_.session->isKioskLoggedIn();
  } else {
    // A syncer without a session store to ask is not authenticated; asking must never throw.
    try {
      // The cast is there because userStore() fills its cache on first use.
      auto store = const_cast<KarvoDataSyncer*>(this)->userStore();
      sessionOpen = store && (store->isLoggedIn() || store->isKioskLoggedIn());
    } catch (const std::exception&) {
      sessionOpen = false;
    }
  }
  if (!sessionOpen || !tokenStore_) return false;
  return tokenStore_->getUserJWT(api_.url).has_value() || tokenStore_->getKioskJWT(api_.url).has_value();
}

void KarvoDataSyncer::setSp_delay(int ms) {
  base::rx::action(cell("setSp_delay"), [&] { sp_delay_.set(ms); });
}
void KarvoDataSyncer::setSp_maximum(int value) {
  base::rx::action(cell("setSp_maximum"), [&] { sp_maximum_.set(value); });
}
void KarvoDataSyncer::setSp_position(int value) {
  base::rx::action(cell("setSp_position"), [&] { sp_position_.set(value); });
}
void KarvoDataSyncer::setSp_loading(bool value) {
  base::rx::action(cell("setSp_loading"), [&] { sp_loading_.set(value); });
}
void KarvoDataSyncer::setSp_lastDuration(SyncDuration value) {
  base::rx::action(cell("setSp_lastDuration"), [&] { sp_lastDuration_.set(value); });
}
void KarvoDataSyncer::setSp_last(SyncTime value) {
  base::rx::action(cell("setSp_last"), [&] { sp_last_.set(value); });
}
void KarvoDataSyncer::setSp_dataFault(bool value) {
  // Written after every poll; the screens hear of it only when it turns.
  if (sp_dataFault_.peek() == value) return;
  base::rx::action(cell("setSp_dataFault"), [&] { sp_dataFault_.set(value); });
}
void KarvoDataSyncer::setSp_unreadCareUnits(std::vector<std::string> value) {
  // Compares item by item, so order counts: {"a", "b"} followed by {"b", "a"} notifies, the same
  // list twice does not.
  if (sp_unreadCareUnits_.peek() == value) return;
  base::rx::action(cell("setSp_unreadCareUnits"), [&] { sp_unreadCareUnits_.set(std::move(value)); });
}
void KarvoDataSyncer::setSse_status(SSEStatus value) {
  base::rx::action(cell("setSse_status"), [&] { sse_status_.set(value); });
}
void KarvoDataSyncer::setSse_last(SyncTime value) {
  base::rx::action(cell("setSse_last"), [&] { sse_last_.set(value); });
}
void KarvoDataSyncer::setReceived_total(std::int64_t value) {
  base::rx::action(cell("setReceived_total"), [&] { received_total_.set(value); });
}
void KarvoDataSyncer::setReceived_count(std::int64_t value) {
  base::rx::action(cell("setReceived_count"), [&] { received_count_.set(value); });
}

// Adds one event and its characters to the running totals. Events of 600 and 424 characters give a
// total of 1024 and a count of 2, and receivedStr shows "1024.00 o".
void KarvoDataSyncer::recordReceived(std::int64_t characters) {
  // One action, so observers of the syncer hear of each event once.
  base::rx::action(cell("recordReceived"), [&] {
    sse_last_.set(wallNow());
    // peek() reads without tracking, so a reaction calling this does not subscribe to the totals
    // it changes and set itself off again.
    received_total_.set(received_total_.peek() + characters);
    received_count_.set(received_count_.peek() + 1);
  });
}

// Also the way out of an error: it clears the flag and message together with the success time, in
// one action, so observers do not see a syncer both initialized and failed. Calling it again just
// renews the time.
void KarvoDataSyncer::markAsInitialized() {
  base::rx::action(cell("markAsInitialized"), [&] {
    isInitialized_.set(true);
    lastSuccessfulSync_.set(wallNow());
    hasError_.set(false);
    errorMessage_.set(std::nullopt);
  });
  Logger::instance().syncer("Syncer " + api_.url + " (" + std::string(ulvi::syncer::toString(api_.type)) +
                            ") marked as initialized");
}

void KarvoDataSyncer::scopeChange() { Logger::instance().syncer("scope changed"); }

// Nothing to stop here. dispose() calls it once disposed_ is set but before the clock and the
// requests are cancelled.
void KarvoDataSyncer::stopSyncStrategy() {}

void KarvoDataSyncer::dispose() {
  // Set first, so whatever the following steps wake up already sees the syncer as disposed and
  // armClock() refuses to start.
  disposed_ = true;
  // Lets other syncers' waits go on; a disposed syncer will not bring the answer they count on.
  releaseFirstFleetAnswer();
  firstAnswerPending_ = false;
  stopSyncStrategy();
  clockTimer_.cancel();
  requests_.cancel();
}

// A text dump of the state, one cell per line. Everything is read by peek() or untracked, so
// printing inside a reaction neither subscribes it to the cells nor starts the clock.
std::string KarvoDataSyncer::toString() const {
  auto flag = [](bool b) { return b ? "true" : "false"; };
  std::ostringstream out;
  out << "now: " << formatSyncTime(base::rx::untracked([&] { return now_.get(); })) << "\n"
      << "sp_enabled: " << flag(sp_enabled_.peek()) << "\n"
      << "sp_delay: " << sp_delay_.peek() << "\n"
      << "sp_maximum: " << sp_maximum_.peek() << "\n"
      << "sp_position: " << sp_position_.peek() << "\n"
      << "sp_loading: " << flag(sp_loading_.peek()) << "\n"
      << "sp_lastDuration: " << formatDuration(sp_lastDuration_.peek()) << "\n"
      << "sp_last: " << formatSyncTime(sp_last_.peek()) << "\n"
      << "sp_dataFault: " << flag(sp_dataFault_.peek()) << "\n"
      << "sse_enabled: " << flag(sse_enabled_.peek()) << "\n"
      << "sse_status: " << ulvi::syncer::toString(sse_status_.peek()) << "\n"
      << "sse_last: " << formatSyncTime(sse_last_.peek()) << "\n"
      << "received_total: " << received_total_.peek() << "\n"
      << "received_count: " << received_count_.peek() << "\n"
      << "isInitialized: " << flag(isInitialized_.peek()) << "\n"
      << "hasError: " << flag(hasError_.peek()) << "\n"
      << "errorMessage: " << errorMessage_.peek().value_or("null") << "\n"
      << "lastSuccessfulSync: "
      << (lastSuccessfulSync_.peek() ? formatSyncTime(*lastSuccessfulSync_.peek()) : std::string("null")) << "\n";
  // The derived values are read with get(), which would track, hence the wrapper.
  base::rx::untracked([&] {
    out << "isReady: " << flag(isReady_.get()) << "\n"
        << "isActive: " << flag(isActive_.get()) << "\n"
        << "sp_lastSince: " << formatDuration(sp_lastSince_.get()) << "\n"
        << "sse_lastSince: " << formatDuration(sse_lastSince_.get()) << "\n"
        << "receivedStr: " << receivedStr_.get() << "\n";
  });
  return out.str();
}

}  // namespace ulvi::syncer
