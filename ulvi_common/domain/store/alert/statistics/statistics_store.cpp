/*
 * Keeps the alert figures of one organization and period as observables and derives totals, room
 * rows and chart series from them whenever a filter or figure changes. Counts from alert replies
 * come in through updateFromServerStats, while the period's own figures sit in statistics_ and,
 * per roomset, in statisticsByBackend_. total, byDay and byHour choose between these sources
 * according to the filters, so a filter change needs no request. A reaction on the filter's date
 * range and the organization copies the range into the store and then refreshes; switchContext
 * empties the figures before arming both again.
 */
#include "ulvi_common/domain/store/alert/statistics/statistics_store.h"

#include <algorithm>
#include <set>
#include <sstream>
#include <stdexcept>

#include "base/i18n/local_time.h"
#include "base/json/json.h"
#include "base/rx/batch.h"
#include "base/rx/reaction.h"
#include "base/sys/clock.h"
#include "ulvi_common/core/models/interfaces/user_store_interface.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/alert/alert_filter_store.h"
#include "ulvi_common/domain/store/alert/statistics/statistics_store_log.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/domain/usecase/statistics/fetch_statistics_use_case.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi {

namespace statistics_detail {

// Has external linkage, unlike the helpers in the unnamed namespace below, so other source files
// can call it too.
void debug(const std::string& message) { Logger::instance().debug(message); }

// Keeps an absent count apart from a real zero in log lines and in toString.
std::string text(const std::optional<std::int64_t>& v) { return v ? std::to_string(*v) : "null"; }

}  // namespace statistics_detail

using statistics_detail::debug;
using statistics_detail::text;

namespace {

using base::json::Json;
using namespace std::chrono_literals;

// 90 × 86,400 s: a fixed length of time, not calendar days, so across a clock change the start
// falls at another local hour than the end.
constexpr auto kNinetyDays = std::chrono::seconds(7'776'000);

// Serves log lines and toString; anything finer than a microsecond is cut off.
std::string isoUtc(TimePoint t) {
  return wire::formatDateTime(
      wire::DateTime{std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count(), true});
}

// A missing key and an explicit null both give none, which lets total() fall back to another
// source; a 0 is kept as a real count.
std::optional<std::int64_t> countUnder(const Json& stats, const char* key) {
  auto it = stats.find(key);
  if (it == stats.end() || it->is_null()) return std::nullopt;
  return it->get<std::int64_t>();  // a value of another type is the caller's error
}

// Accepts a key only when the whole text is one number: "12" gives 12, while "12h" stops after two
// of three characters and gives none. A sign is accepted, so "-1" gives -1 and callers that need a
// range must check it themselves.
std::optional<int> parseKey(const std::string& key) {
  try {
    std::size_t used = 0;
    const long v = std::stol(key, &used);
    if (used != key.size()) return std::nullopt;
    return static_cast<int>(v);
  } catch (const std::exception&) {
    // std::stol throws for text without a leading number, the empty key included, and for values
    // beyond long; such a key counts as unreadable instead of ending the whole update.
    return std::nullopt;
  }
}

// Null for a missing key and for anything that is not an object, so that callers can step down a
// nested reply level by level. The pointer refers into j and holds only while j lives unchanged.
const Json* child(const Json& j, const char* key) {
  if (!j.is_object()) return nullptr;
  auto it = j.find(key);
  return it == j.end() || !it->is_object() ? nullptr : &*it;
}

}  // namespace

// services_ is declared before the other members and so is initialised first; scheduler_ therefore
// reads the member, not the parameter that has been moved from. The computed values capture this,
// which is why the store can be neither copied nor moved.
StatisticsStore::StatisticsStore(StatisticsStoreServices services)
    : services_(std::move(services)),
      scheduler_(services_.scheduler ? services_.scheduler : &base::async::Scheduler::current()),
      statistics_(StatisticsModel::empty(), "_StatisticsStore.statistics"),
      dateRange_(
          [] {
            // The range has a value from the start, so the null branch of _initializeRefresh is
            // not taken during construction. It is there for a range set to none later, for
            // example by a date filter without a range.
            const auto now = base::sys::Clock::current().now();
            return std::optional<DateRange>(DateRange{now - kNinetyDays, now});
          }(),
          "_StatisticsStore.dateRange"),
      statisticsByBackend_(
          std::make_unique<base::rx::Observable<Json>>(Json::object(), "_StatisticsStore.statisticsByBackend")),
      hasServerStats_([this] { return serverTotalCount_.get().has_value(); }, "_StatisticsStore.hasServerStats"),
      hasError_([this] { return error_.get().has_value(); }, "_StatisticsStore.hasError"),
      hasCurrentFigures_([this] { return demoMode() || figuresKey_.get() == currentRequestKey(); },
                         "_StatisticsStore.hasCurrentFigures"),
      awaitingFigures_([this] { return isLoading_.get() || (!hasCurrentFigures_.get() && !error_.get()); },
                       "_StatisticsStore.awaitingFigures"),
      totalFalls_(
          [this] {
            // "fall" does double duty in total(): it is looked up among the selected alert types
            // and it picks the field of the roomset sums. The last two texts only label the log
            // line.
            return total("totalFalls", "fall", serverFallCount_.get(), &StatisticsModel::estimatedFallsCount,
                         "serverFallCount", "statistics.estimatedFallsCount");
          },
          "_StatisticsStore.totalFalls"),
      totalBedExits_(
          [this] {
            return total("totalBedExits", "bedExit", serverBedExitCount_.get(), &StatisticsModel::totalBEAlerts,
                         "serverBedExitCount", "statistics.totalBEAlerts");
          },
          "_StatisticsStore.totalBedExits"),
      totalLongTermMissing_(
          [this] {
            return total("totalLongTermMissing", "longTermMissing", serverLtmCount_.get(),
                         &StatisticsModel::totalLTMAlerts, "serverLtmCount", "statistics.totalLTMAlerts");
          },
          "_StatisticsStore.totalLongTermMissing"),
      totalNoBedReturn_(
          [this] {
            // total() has no comparison for "noBedReturn": it is the kind left over after the
            // other three.
            return total("totalNoBedReturn", "noBedReturn", serverNbrCount_.get(), &StatisticsModel::totalNBRAlerts,
                         "serverNbrCount", "statistics.totalNBRAlerts");
          },
          "_StatisticsStore.totalNoBedReturn"),
      roomStatistics_(
          [this] {
            std::vector<RoomAlertsModel> out;
            // Rows whose room name starts with "_" are left out; rows without a name stay, and the
            // null test has to come before starts_with reads the name.
            for (const auto& r : statistics_.get()->roomAlerts)
              if (!r.roomName || !r.roomName->starts_with("_")) out.push_back(r);
            return out;
          },
          "_StatisticsStore.roomStatistics"),
      fallByDay_([this] { return byDay("fall", &EventHistoryData::fall); },
                 "_StatisticsStore.filteredFallEventHistory"),
      bedExitByDay_([this] { return byDay("be", &EventHistoryData::be); },
                    "_StatisticsStore.filteredBedExitEventHistory"),
      ltmByDay_([this] { return byDay("ltm", &EventHistoryData::ltm); }, "_StatisticsStore.filteredLtmEventHistory"),
      nbrByDay_([this] { return byDay("nbr", &EventHistoryData::nbr); }, "_StatisticsStore.filteredNbrEventHistory"),
      fallByHour_([this] { return byHour("fall", &HourlyDistributionData::fall); },
                  "_StatisticsStore.filteredFallHourlyDistribution"),
      bedExitByHour_([this] { return byHour("be", &HourlyDistributionData::be); },
                     "_StatisticsStore.filteredBedExitHourlyDistribution"),
      ltmByHour_([this] { return byHour("ltm", &HourlyDistributionData::ltm); },
                 "_StatisticsStore.filteredLtmHourlyDistribution"),
      nbrByHour_([this] { return byHour("nbr", &HourlyDistributionData::nbr); },
                 "_StatisticsStore.filteredNbrHourlyDistribution") {
  // Looked up once, here, so the use case must be registered before the store is built unless the
  // caller supplies one.
  if (!services_.fetchStatistics) {
    auto& locator = services_.locator ? *services_.locator : di::ServiceLocator::current();
    services_.fetchStatistics = locator.get<FetchStatisticsUseCase>();
  }
  // observed_ is still false here, so this starts no load; it only makes sure that a range and a
  // date option are set.
  _initializeRefresh();
  _initializeFilterReaction();
}

StatisticsStore::~StatisticsStore() {
  // The store gives up its hold on alive_ before cancelling, so code woken by the cancellation can
  // already tell that the store is going.
  alive_.reset();
  lifetime_.cancel();
}

const base::json::Json& StatisticsStore::statisticsByBackend() const { return statisticsByBackend_->get(); }

// The function is optional, and calling an empty std::function would throw, hence the test before
// the call.
bool StatisticsStore::demoMode() const { return services_.isDemoMode && services_.isDemoMode(); }

// ---- actions ----

void StatisticsStore::setDateRange(std::optional<DateRange> range) {
  base::rx::action("_StatisticsStore.setDateRange", [&] { dateRange_.set(range); });
}

void StatisticsStore::setDateRange(SwitchDateRange range) { setDateRange(DateRange{range.start, range.end}); }

void StatisticsStore::setDateOption(std::string option) {
  base::rx::action("_StatisticsStore.setDateOption", [&] { selectedDateOption_.set(std::move(option)); });
}

void StatisticsStore::_initializeRefresh() {
  if (!dateRange_.get()) {
    // Unlike the constructor's range, this fallback ends at today's local midnight and steps back
    // in local calendar days. On 15 June at 14:00 it runs from 17 March 00:00 to 15 June 00:00, so
    // today's alerts are outside it.
    const auto today = base::i18n::localMidnight(base::sys::Clock::current().now(), services_.timeZone);
    setDateRange(DateRange{base::i18n::addLocalDays(today, -90, services_.timeZone), today});
  }
  if (!selectedDateOption_.get()) setDateOption("last_3_months");
  if (!observed_) {
    debug("$$STAT 💤 Statistics not observed yet, first load waits for an observer");
    return;
  }
  // Detached because neither the constructor nor switchContext can wait for a load.
  loadStatisticsDelayed().detach();
}

void StatisticsStore::observe() {
  if (observed_) return;
  // Set before the load starts, so that the load finds the store observed and a nested call to
  // observe() ends at the test above.
  observed_ = true;
  debug("$$STAT 👀 Statistics observed, starting the first load");
  loadStatisticsDelayed().detach();
}

// Drops the previous organization's figures and starts again. The date range and date option are
// kept, so the new organization is loaded for the same period.
void StatisticsStore::switchContext() {
  debug("🔄 switchContext called");
  // Leaves before anything is touched: the injected figures stay and the existing reactions remain
  // armed.
  if (demoMode()) {
    debug("🎭 Demo mode: Preserving statistics in switchContext");
    return;
  }
  // One action groups the changes, so observers do not react to emptied figures that still carry
  // the old key or error.
  base::rx::action("_StatisticsStore.switchContext", [&] {
    statistics_.set(StatisticsModel::empty());
    // Without a key the figures count as not current, and with the error cleared as well,
    // awaitingFigures becomes true: views show loading, not the zeros of the empty model.
    figuresKey_.set(std::nullopt);
    isLoading_.set(false);
    error_.set(std::nullopt);
    clearServerStats();
  });
  debug("📊 Chargement paresseux activé - les statistiques seront chargées à la demande");
  // Has to follow the reset; a load started earlier could have its loading flag or its results
  // wiped by it.
  _initializeRefresh();
  _initializeFilterReaction();
}

// Also empties the figures per roomset, after which total, byDay and byHour use the model or the
// server counts even while roomsets are selected.
void StatisticsStore::clearServerStats() {
  base::rx::action("_StatisticsStore.clearServerStats", [&] {
    serverTotalCount_.set(std::nullopt);
    serverFallCount_.set(std::nullopt);
    serverBedExitCount_.set(std::nullopt);
    serverNbrCount_.set(std::nullopt);
    serverLtmCount_.set(std::nullopt);
    serverHourlyDistribution_.set(std::nullopt);
    serverTypeDistribution_.set(std::nullopt);
    // An empty object, not null: the derived figures test it with empty() and walk its items.
    statisticsByBackend_->set(Json::object());
  });
}

// An absent or null reply changes nothing. In a reply that is present, a count key left out resets
// its count to none: {"fallCount": 3} sets the falls to 3 and clears the other four. The two
// distributions behave differently and keep their earlier value when their key is missing or is
// not an object.
void StatisticsStore::updateFromServerStats(const std::optional<Json>& stats) {
  if (!stats || stats->is_null()) {
    debug("📊 No server stats received");
    return;
  }
  // Thrown before the action, so a reply of the wrong shape leaves the held counts as they were.
  if (!stats->is_object()) throw std::invalid_argument("server stats are not a map");
  std::string keys;
  for (const auto& [k, _] : stats->items()) keys += (keys.empty() ? "" : ", ") + k;
  debug("📊 Updating from server stats: (" + keys + ")");
  base::rx::action("_StatisticsStore.updateFromServerStats", [&] {
    serverTotalCount_.set(countUnder(*stats, "totalCount"));
    serverFallCount_.set(countUnder(*stats, "fallCount"));
    serverBedExitCount_.set(countUnder(*stats, "bedExitCount"));
    serverNbrCount_.set(countUnder(*stats, "nbrCount"));
    serverLtmCount_.set(countUnder(*stats, "ltmCount"));
    if (auto it = stats->find("hourlyDistribution"); it != stats->end() && it->is_object()) {
      std::map<int, std::int64_t> hours;
      for (const auto& [k, v] : it->items()) {
        const auto hour = parseKey(k);
        // One bad entry costs only itself; the remaining hours are still taken.
        if (!hour || !v.is_number_integer()) {
          debug("⚠️ Failed to parse hourly distribution key: " + k);
          continue;
        }
        // Hours outside the day are dropped without a log line: {"7": 4, "24": 1, "x": 2} ends as
        // {7: 4}, and only "x" is logged.
        if (*hour >= 0 && *hour <= 23) hours[*hour] = v.get<std::int64_t>();
      }
      serverHourlyDistribution_.set(std::move(hours));
    }
    if (auto it = stats->find("typeDistribution"); it != stats->end() && it->is_object()) {
      std::map<int, std::int64_t> types;
      for (const auto& [k, v] : it->items()) {
        const auto type = parseKey(k);
        if (!type || !v.is_number_integer()) {
          debug("⚠️ Failed to parse type distribution key: " + k);
          continue;
        }
        // Type numbers have no range test, so a type this code does not know is kept as well.
        types[*type] = v.get<std::int64_t>();
      }
      serverTypeDistribution_.set(std::move(types));
    }
  });
  debug("📊 Server stats updated: total=" + text(serverTotalCount_.get()) + ", falls=" + text(serverFallCount_.get()) +
        ", bed_exits=" + text(serverBedExitCount_.get()));
}

// Narrower than switchContext: the server counts, the figures per roomset and the date range stay,
// and no load is started.
void StatisticsStore::clear() {
  if (demoMode()) {
    debug("🎭 Demo mode: Preserving statistics in clear");
    return;
  }
  base::rx::action("_StatisticsStore.clear", [&] {
    statistics_.set(StatisticsModel::empty());
    figuresKey_.set(std::nullopt);
    isLoading_.set(false);
    error_.set(std::nullopt);
    selectedDateOption_.set(std::string("last_3_months"));
  });
}

// In demo mode this removes nothing, because clear() returns early.
base::async::Task<void> StatisticsStore::deleteAll() {
  clear();
  co_return;
}

void StatisticsStore::injectDemoData(StatisticsModelPtr model) {
  debug("🎭 Injecting demo data into statistics store");
  // The model must not be null, since the derived figures dereference it unchecked. No request key
  // is set with it; in demo mode hasCurrentFigures is true without one.
  base::rx::action("_StatisticsStore.injectDemoData", [&] { statistics_.set(std::move(model)); });
  // Each injection adds its own timer. When it fires, a load starts only if the statistics have
  // been observed.
  demoTimers_.push_back(scheduler_->after(30s, [this] {
    debug("🎭 Re-enabling automatic refresh after demo mode");
    _initializeRefresh();
  }));
}

void StatisticsStore::_initializeFilterReaction() {
  // The old reactions are let go first; otherwise each switchContext would add another pair and
  // one date change would trigger several refreshes.
  dateOrOrganizationReaction_ = {};
  roomsetReaction_ = {};
  auto filters = services_.filters;
  auto fleet = services_.fleet;
  // Without both stores there is nothing to watch, and the store then refreshes only when told to.
  // The derived figures still need the filters.
  if (!filters || !fleet) return;
  using Watched = std::pair<std::optional<DateRange>, std::optional<std::string>>;
  // Both sources are watched as one pair, so a change of date and organization made together can
  // lead to a single refresh.
  dateOrOrganizationReaction_ = base::rx::reaction(
      [filters, fleet]() -> Watched {
        auto organization = fleet->currentOrganization();
        // The organization is watched through its label, with none standing for no current
        // organization.
        return {filters->dateRange(),
                organization ? std::optional<std::string>(organization->organizationLabel()) : std::nullopt};
      },
      [this, filters](const Watched& watched) {
        debug("$$STAT 🔄 Date or organization changed, triggering refresh");
        // Must come before refresh(): the request key is built from the store's own date range, so
        // the other order would ask for the old period.
        setDateRange(watched.first);
        debug("$$STAT 🔄 _handleOrganizationOrDateChange triggered");
        debug("$$STAT   - dateRange: " + (watched.first ? isoUtc(watched.first->start) : "null") + " to " +
              (watched.first ? isoUtc(watched.first->end) : "null"));
        debug("$$STAT   - currentOrg: " + watched.second.value_or("null"));
        debug("$$STAT   - selectedRoomsets: " + std::to_string(filters->selectedRoomsets().size()));
        refresh().detach();
      });
  // Logs only. The totals and series read the selection themselves and so follow it without help
  // from this reaction.
  roomsetReaction_ = base::rx::reaction([filters] { return filters->selectedRoomsets().size(); },
                                        [](std::size_t count) {
                                          debug("$$STAT 🔄 Selected roomsets changed (" + std::to_string(count) +
                                                "), NO refresh needed (data already cached)");
                                        });
}

// ---- derived figures ----

bool StatisticsStore::_allRoomsetsSelected() const {
  const auto& selected = services_.filters->selectedRoomsets();
  // An empty selection normally means no restriction, hence all roomsets. If the fleet store
  // reports an explicit selection, empty means that none was chosen.
  if (selected.empty()) return !services_.fleet->hasExplicitRoomsetSelection();
  std::set<std::string> keys;
  for (const auto& [backend, roomsets] : statisticsByBackend_->get().items())
    if (roomsets.is_object())
      for (const auto& [key, _] : roomsets.items()) keys.insert(key);
  // std::all_of is true for an empty range, so without this line a selection would count as
  // complete before any roomset had been reported.
  if (keys.empty()) return false;
  // Extra selected keys do no harm: with a and b reported, selecting a, b and c is complete, while
  // selecting only a is not.
  return std::all_of(keys.begin(), keys.end(), [&](const std::string& k) { return selected.contains(k); });
}

// Takes the first source that applies: 0 if the type is filtered out, the sum over selected
// roomsets, the model's figure when it belongs to the current period, the server count, then the
// model's older figure or 0. With 12 in the model and 40 from the server, the result is 12 for
// current figures and 40 otherwise.
std::int64_t StatisticsStore::total(const char* name, const char* typeName,
                                    const std::optional<std::int64_t>& serverCount,
                                    std::optional<std::int64_t> StatisticsModel::*modelTotal, const char* serverName,
                                    const char* modelName) const {
  const auto& types = services_.filters->selectedAlertTypes();
  // An empty set of types means no type filter, not that nothing is selected.
  if (!types.empty() && !types.contains(typeName)) {
    debug("$$STAT " + std::string(name) + " = 0 (alert type filter active, " + typeName + " not selected)");
    return 0;
  }
  const auto& selected = services_.filters->selectedRoomsets();
  const auto& byBackend = statisticsByBackend_->get();
  if (!selected.empty() && !byBackend.empty()) {
    const auto sums = aggregator_.aggregateMultipleBackends(selected.values(), byBackend);
    // Copied into a string so that the comparisons below compare text; on the bare pointers ==
    // would compare addresses.
    const std::string kind = typeName;
    const std::int64_t value = kind == "fall"              ? sums.falls
                               : kind == "bedExit"         ? sums.bedExits
                               : kind == "longTermMissing" ? sums.ltm
                                                           : sums.nbr;
    debug("$$STAT " + std::string(name) + " = " + std::to_string(value) + " (from aggregated roomsets)");
    return value;
  }
  // The member pointer lets one function serve all four totals; here it picks the field matching
  // the caller's type.
  const auto fromModel = (*statistics_.get()).*modelTotal;
  // The counts of alert replies cover the alert list's window, not this period: once the period's own figures
  // are held, they are the total, so that the tiles agree with the period's chart, rooms and events.
  const std::int64_t value = fromModel && hasCurrentFigures_.get() ? *fromModel
                             : serverCount                         ? *serverCount
                                                                   : fromModel.value_or(0);
  // Logs both candidates beside the result, which shows which source won when a tile looks wrong.
  debug("$$STAT " + std::string(name) + " = " + std::to_string(value) + " (" + serverName + "=" + text(serverCount) +
        ", " + modelName + "=" + text(fromModel) + ")");
  return value;
}

// With a partial selection the series is summed from the roomsets' figures; with all selected, or
// no figures per roomset, the model's ready series is used. Any level missing from a roomset's
// figures skips that roomset only.
StatisticsStore::SeriesByDay StatisticsStore::byDay(const char* series,
                                                    std::optional<DateCounts> EventHistoryData::*member) const {
  const auto& byBackend = statisticsByBackend_->get();
  if (!_allRoomsetsSelected() && !byBackend.empty()) {
    const auto& selected = services_.filters->selectedRoomsets();
    DateCounts sums;
    for (const auto& [backend, roomsets] : byBackend.items()) {
      if (!roomsets.is_object()) continue;
      for (const auto& [roomset, figures] : roomsets.items()) {
        if (!selected.contains(roomset)) continue;
        const Json* graph = child(figures, "graphData");
        const Json* history = graph ? child(*graph, "eventHistory") : nullptr;
        const Json* counts = history ? child(*history, series) : nullptr;
        if (!counts) continue;
        for (const auto& [date, count] : counts->items()) {
          auto parsed = wire::parseDateTime(date);
          if (!parsed || !count.is_number_integer()) continue;
          // operator[] starts a new day at 0, so a day with 2 in one roomset and 3 in another
          // becomes 5.
          sums[*parsed] += count.get<std::int64_t>();
        }
      }
    }
    // No usable day gives none, not an empty map, so a chart can tell missing data from a series.
    if (sums.empty()) return std::nullopt;
    return sums;
  }
  const auto& graph = statistics_.get()->graphData;
  if (!graph || !graph->eventHistory) return std::nullopt;
  return (*graph->eventHistory).*member;
}

// Follows the same choice of source as byDay, but sums by position, index 0 to 23, not by key.
StatisticsStore::SeriesByHour StatisticsStore::byHour(
    const char* series, std::optional<std::vector<std::int64_t>> HourlyDistributionData::*member) const {
  const auto& byBackend = statisticsByBackend_->get();
  if (!_allRoomsetsSelected() && !byBackend.empty()) {
    const auto& selected = services_.filters->selectedRoomsets();
    std::vector<std::int64_t> slots(24, 0);
    // Tells hours reported as zero from no report at all, which the zero-filled slots alone cannot
    // show. An empty array does not count as a report.
    bool found = false;
    for (const auto& [backend, roomsets] : byBackend.items()) {
      if (!roomsets.is_object()) continue;
      for (const auto& [roomset, figures] : roomsets.items()) {
        if (!selected.contains(roomset)) continue;
        const Json* graph = child(figures, "graphData");
        const Json* hourly = graph ? child(*graph, "hourlyDistribution") : nullptr;
        if (!hourly) continue;
        auto it = hourly->find(series);
        if (it == hourly->end() || !it->is_array()) continue;
        // Entries past the 24th are ignored and a short array leaves the later slots at 0: [1,
        // null, 2] and [4] give 5, 0, 2 and then zeros.
        for (std::size_t i = 0; i < std::min<std::size_t>(24, it->size()); ++i) {
          const Json& v = (*it)[i];
          // Only integers count; a null (or any other value) adds nothing but still marks the hour as reported.
          if (v.is_number_integer()) slots[i] += v.get<std::int64_t>();
          found = true;
        }
      }
    }
    if (!found) return std::nullopt;
    return slots;
  }
  const auto& graph = statistics_.get()->graphData;
  if (!graph || !graph->hourlyDistribution) return std::nullopt;
  // The model's list is handed on as it is, neither padded nor cut to 24 entries.
  return (*graph->hourlyDistribution).*member;
}

// Not a plain dump of fields: it reads the computed totals and series, so it needs the filters and
// may itself write the log lines of total().
std::string StatisticsStore::toString() const {
  std::ostringstream out;
  auto range = dateRange_.get();
  out << "statistics: " << (statistics_.get() ? "StatisticsModel" : "null") << "\n"
      << "serverTotalCount: " << text(serverTotalCount_.get()) << "\n"
      << "serverFallCount: " << text(serverFallCount_.get()) << "\n"
      << "serverBedExitCount: " << text(serverBedExitCount_.get()) << "\n"
      << "serverNbrCount: " << text(serverNbrCount_.get()) << "\n"
      << "serverLtmCount: " << text(serverLtmCount_.get()) << "\n"
      << "serverHourlyDistribution: " << (serverHourlyDistribution_.get() ? "map" : "null") << "\n"
      << "serverTypeDistribution: " << (serverTypeDistribution_.get() ? "map" : "null") << "\n"
      << "isLoading: " << (isLoading_.get() ? "true" : "false") << "\n"
      << "isStarting: " << (isStarting_.get() ? "true" : "false") << "\n"
      << "error: " << error_.get().value_or("null") << "\n"
      << "selectedDateOption: " << selectedDateOption_.get().value_or("null") << "\n"
      << "dateRange: " << (range ? isoUtc(range->start) + " - " + isoUtc(range->end) : "null") << "\n"
      << "statisticsByBackend: " << statisticsByBackend_->get().dump() << "\n"
      << "hasServerStats: " << (hasServerStats() ? "true" : "false") << "\n"
      << "hasError: " << (hasError() ? "true" : "false") << "\n"
      << "totalFalls: " << totalFalls() << "\n"
      << "totalBedExits: " << totalBedExits() << "\n"
      << "totalLongTermMissing: " << totalLongTermMissing() << "\n"
      << "totalNoBedReturn: " << totalNoBedReturn() << "\n"
      << "roomStatistics: " << roomStatistics().size() << " rows";
  // A series that is none prints as "null", which keeps it apart from one with no entries.
  auto days = [](const SeriesByDay& v) { return v ? std::to_string(v->size()) + " days" : std::string("null"); };
  auto hours = [](const SeriesByHour& v) { return v ? std::to_string(v->size()) + " hours" : std::string("null"); };
  out << "\nfilteredFallEventHistory: " << days(filteredFallEventHistory())
      << "\nfilteredBedExitEventHistory: " << days(filteredBedExitEventHistory())
      << "\nfilteredLtmEventHistory: " << days(filteredLtmEventHistory())
      << "\nfilteredNbrEventHistory: " << days(filteredNbrEventHistory())
      << "\nfilteredFallHourlyDistribution: " << hours(filteredFallHourlyDistribution())
      << "\nfilteredBedExitHourlyDistribution: " << hours(filteredBedExitHourlyDistribution())
      << "\nfilteredLtmHourlyDistribution: " << hours(filteredLtmHourlyDistribution())
      << "\nfilteredNbrHourlyDistribution: " << hours(filteredNbrHourlyDistribution());
  return out.str();
}

void registerStatisticsStore(di::ServiceLocator& locator, StatisticsStoreServices given) {
  // The lambdas copy this pointer, so the locator must outlive what is registered here.
  di::ServiceLocator* l = &locator;
  locator.registerLazySingleton<StatisticsStore>([l, given] {
    // Works on a copy, because the captured services are const inside the lambda. The gaps are
    // filled when the store is first requested, so the collaborators may be registered after this
    // call.
    StatisticsStoreServices s = given;
    if (!s.filters) s.filters = l->get<AlertFilterStore>();
    if (!s.fleet) s.fleet = l->get<FleetStore>();
    if (!s.user) s.user = l->get<UserStoreInterface>();
    // Makes the constructor look for the use case in this locator and not in the current one.
    if (!s.locator) s.locator = l;
    return std::make_shared<StatisticsStore>(std::move(s));
  });
  // Both interfaces resolve through the store's own registration, so the fleet switch and the
  // session act on the same instance as the screens.
  locator.registerLazySingleton<StatisticsStoreSwitchInterface>([l] { return l->get<StatisticsStore>(); });
  locator.registerLazySingleton<StatisticsStoreSessionInterface>([l] { return l->get<StatisticsStore>(); });
}

}  // namespace ulvi
