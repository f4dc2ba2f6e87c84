// The statistics store's loads: the deferred first load, the refresh rules and the request of one date range
// with its key, in-flight and 3-s rules (the rest of the store is in statistics_store.cpp).
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "base/async/combinators.h"
#include "base/async/errors.h"
#include "base/i18n/local_time.h"
#include "base/json/json.h"
#include "base/rx/batch.h"
#include "ulvi_common/core/models/interfaces/user_store_interface.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/alert/alert_store.h"
#include "ulvi_common/domain/store/alert/statistics/statistics_store.h"
#include "ulvi_common/domain/store/alert/statistics/statistics_store_log.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/domain/usecase/statistics/fetch_statistics_use_case.h"
#include "ulvi_common/utils/karvo_app.h"

namespace ulvi {

using statistics_detail::debug;
using statistics_detail::text;

namespace {

using base::json::Json;
using namespace std::chrono_literals;

constexpr auto kSameRequestWindow = 3s;

std::int64_t millisOf(TimePoint t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

std::string localDate(TimePoint t, const std::string& zone) {
  const auto l = base::i18n::toLocal(t, zone);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", l.year, l.month, l.day);
  return buf;
}

// The care units' figures as the filters select them: by label. The open API keys its per-roomset figures by the
// roomset's identifier and gives them no counts; such an entry takes the label of the organization's roomset of
// that identifier, and the counts its rooms' rows give, so that a selection sums what the room table shows.
Json perRoomsetFigures(const Json& byRoomset, const StatisticsModel& model,
                       const ObservableOrganization& organization) {
  std::map<std::string, std::string> labelOf;
  if (auto sets = organization.roomSets())
    for (const auto& rs : *sets)
      if (rs && !rs->oid().empty() && rs->label()) labelOf[rs->oid()] = *rs->label();
  Json roomsets = Json::object();
  for (const auto& [key, figures] : byRoomset.items()) {
    if (!figures.is_object()) throw std::runtime_error("figures of roomset " + key + " are not a map");
    const auto found = labelOf.find(key);
    if (found == labelOf.end() || roomsets.contains(found->second)) {
      roomsets[key] = figures;
      continue;
    }
    Json kept = figures;
    if (!kept.contains("fallCount") && !kept.contains("bedExitCount") && !kept.contains("totalCount")) {
      std::int64_t falls = 0, be = 0, ltm = 0, nbr = 0;
      for (const auto& row : model.roomAlerts) {
        if (row.roomsetOid != key) continue;
        falls += row.estimatedFallsCount.value_or(0);
        be += row.totalBEAlerts.value_or(0);
        ltm += row.totalLTMAlerts.value_or(0);
        nbr += row.totalNBRAlerts.value_or(0);
      }
      kept["fallCount"] = falls;
      kept["bedExitCount"] = be;
      kept["ltmCount"] = ltm;
      kept["nbrCount"] = nbr;
      kept["totalCount"] = falls + be + ltm + nbr;
    }
    roomsets[found->second] = std::move(kept);
  }
  return roomsets;
}

}  // namespace

base::async::Task<void> StatisticsStore::loadStatisticsDelayed() {
  std::weak_ptr<int> alive = alive_;
  auto token = lifetime_.token();
  auto* s = scheduler_;
  try {
    debug("⏸️ Chargement différé des statistiques dans 2 secondes...");
    co_await base::async::delay(2s, token, *s);
    auto& locator = services_.locator ? *services_.locator : di::ServiceLocator::current();
    auto alerts = locator.isRegistered<AlertStore>() ? locator.get<AlertStore>() : nullptr;
    if (alerts && alerts->isLoading()) {
      debug("⏳ Alertes en cours, attente courte bornée (max 3s)...");
      const auto start = s->now();
      while (alerts->isLoading() && s->now() - start < 3s) co_await base::async::delay(1s, token, *s);
    }
  } catch (const base::async::CancelledError&) {
    co_return;  // the store went away
  }
  if (alive.expired()) co_return;
  co_await refresh();
}

base::async::Task<void> StatisticsStore::refresh() {
  debug("$$STAT 🔄 refresh() called");
  if (demoMode()) {
    debug("$$STAT 🎭 Demo mode: Skipping statistics refresh to preserve fake data");
    co_return;
  }
  if (!observed_) {
    debug("$$STAT 💤 Statistics not observed yet, skipping refresh");
    co_return;
  }
  if (!_canRefresh()) {
    debug("$$STAT ⚠️ _canRefresh() returned false, skipping refresh");
    co_return;
  }
  if (!dateRange_.get()) {
    debug("$$STAT ⚠️ Pas de plage de dates spécifiée, pas de chargement des statistiques");
    co_return;
  }
  debug("$$STAT ✅ dateRange is not null, calling loadStatisticsForCurrentDateRange");
  co_await loadStatisticsForCurrentDateRange();
}

std::string StatisticsStore::currentRequestKey() const {
  const auto range = dateRange_.get();
  auto organization = services_.fleet ? services_.fleet->currentOrganization() : nullptr;
  if (!range) return {};
  return (organization ? organization->organizationLabel() : std::string()) + "|" +
         std::to_string(millisOf(range->start)) + "|" + std::to_string(millisOf(range->end));
}

bool StatisticsStore::_canRefresh() const {
  const bool hasOrg = services_.fleet && services_.fleet->currentOrganization() != nullptr;
  const bool loggedIn = services_.user && services_.user->isLoggedIn();
  std::optional<bool> enabled;
  if (services_.statisticsEnabled) {
    enabled = services_.statisticsEnabled();
  } else if (const auto* app = KarvoApp::currentApp()) {
    enabled = app->enable_sync_alert_sp();
  }
  if (hasOrg && loggedIn && enabled.value_or(false)) return true;
  debug("$$STAT 🚫 _canRefresh checks:");
  debug(std::string("$$STAT   - currentOrganization != null: ") + (hasOrg ? "true" : "false"));
  debug(std::string("$$STAT   - isLoggedIn: ") + (loggedIn ? "true" : "false"));
  debug(std::string("$$STAT   - enable_sync_alert_sp: ") + (enabled ? (*enabled ? "true" : "false") : "null"));
  return false;
}

base::async::Task<void> StatisticsStore::loadStatisticsForCurrentDateRange() {
  debug("$$STAT 📊 loadStatisticsForCurrentDateRange() called");
  const auto range = dateRange_.get();
  if (!range) {
    debug("$$STAT ⚠️ dateRange is null, returning early");
    co_return;
  }
  auto organization = services_.fleet ? services_.fleet->currentOrganization() : nullptr;
  const std::string key = currentRequestKey();
  const auto now = scheduler_->now();
  if (lastRequestKey_ == key && inFlight_.contains(key)) {
    debug("$$STAT ⏭️ Stats déjà en cours pour " + key + ", skip");
    co_return;
  }
  if (lastRequestKey_ == key && lastRequestTime_ && now - *lastRequestTime_ < kSameRequestWindow) {
    debug("$$STAT ⏭️ Stats identiques <3s, skip " + key);
    co_return;
  }
  // This load is now the latest request: a load of another key still in flight will drop its result.
  const std::uint64_t sequence = ++requestSequence_;
  ++inFlight_[key];
  lastRequestKey_ = key;
  lastRequestTime_ = now;
  base::rx::action("_StatisticsStore.loadStatisticsForCurrentDateRange", [&] {
    isLoading_.set(true);
    error_.set(std::nullopt);
  });

  std::weak_ptr<int> alive = alive_;
  auto fetch = services_.fetchStatistics;
  std::optional<std::string> failure;
  try {
    debug("$$STAT 📊 Chargement des statistiques DEPUIS LES 2 BACKENDS pour " +
          localDate(range->start, services_.timeZone) + " - " + localDate(range->end, services_.timeZone));
    if (!organization) {
      debug("$$STAT ❌ No current organization");
    } else {
      std::vector<std::string> order = organization->orgIsMigrated() ? std::vector<std::string>{"ulvicore", "openapi"}
                                                                     : std::vector<std::string>{"openapi", "ulvicore"};
      StatisticsModelPtr model;
      std::string usedBackend;
      for (const auto& backend : order) {
        debug("$$STAT 🌐 Calling " + backend + "...");
        FetchStatisticsParams params{backend, organization->organizationLabel(), range->start, range->end};
        FetchStatisticsResult result = co_await fetch->execute(params);
        if (alive.expired()) co_return;
        usedBackend = backend;
        if (result.statistics) {
          model = result.statistics;
          debug("$$STAT ✅ " + backend + " returned: " + text(model->estimatedFallsCount) + " falls, " +
                text(model->totalBEAlerts) + " BE");
          break;
        }
        debug("$$STAT ❌ " + backend + " failed: " + result.error.value_or("no statistics"));
      }
      if (sequence != requestSequence_) {
        // A newer request started meanwhile: its figures must not be overwritten by this older answer.
        debug("$$STAT ⏭️ Résultat de " + key + " ignoré: une requête plus récente est en cours");
      } else if (!model) {
        debug("$$STAT ❌ Tous les backends ont échoué");
        base::rx::action("_StatisticsStore.loadStatisticsForCurrentDateRange",
                         [&] { error_.set(std::string(kFailedError)); });
      } else {
        const std::int64_t falls = model->estimatedFallsCount.value_or(0), be = model->totalBEAlerts.value_or(0),
                           ltm = model->totalLTMAlerts.value_or(0), nbr = model->totalNBRAlerts.value_or(0);
        Json byBackend = Json::object();
        if (model->statisticsByRoomset && model->statisticsByRoomset->is_object() &&
            !model->statisticsByRoomset->empty()) {
          byBackend[usedBackend] = perRoomsetFigures(*model->statisticsByRoomset, *model, *organization);
        }
        debug("$$STAT 📊 TOTAUX (" + usedBackend + "): Falls=" + std::to_string(falls) + ", BE=" + std::to_string(be) +
              ", LTM=" + std::to_string(ltm) + ", NBR=" + std::to_string(nbr));
        auto kept = std::make_shared<StatisticsModel>();
        kept->estimatedFallsCount = falls;
        kept->totalBEAlerts = be;
        kept->totalLTMAlerts = ltm;
        kept->totalNBRAlerts = nbr;
        kept->callResponseTime = model->callResponseTime;
        kept->alertResponseTime = model->alertResponseTime;
        kept->roomAlerts = model->roomAlerts;
        kept->graphData = model->graphData;
        base::rx::action("_StatisticsStore.loadStatisticsForCurrentDateRange", [&] {
          statisticsByBackend_->set(std::move(byBackend));
          statistics_.set(std::move(kept));
          figuresKey_.set(key);
          serverFallCount_.set(falls);
          serverBedExitCount_.set(be);
          serverLtmCount_.set(ltm);
          serverNbrCount_.set(nbr);
          isStarting_.set(false);
          isLoading_.set(false);
        });
        debug("$$STAT ✅ Statistiques de " + usedBackend + " enregistrées en une transaction");
        debug("$$STAT   - serverFallCount = " + text(serverFallCount_.get()));
        debug("$$STAT   - serverBedExitCount = " + text(serverBedExitCount_.get()));
        debug("$$STAT   - statisticsByBackend has " + std::to_string(statisticsByBackend_->get().size()) + " backends");
        debug(std::string("$$STAT   - isLoading = ") + (isLoading_.get() ? "true" : "false"));
      }
    }
  } catch (const std::exception& e) {
    failure = e.what();
  }
  if (alive.expired()) co_return;
  if (failure) {
    debug("❌ Erreur lors du chargement des statistiques: " + *failure);
    if (sequence == requestSequence_)
      base::rx::action("_StatisticsStore.loadStatisticsForCurrentDateRange", [&] {
        error_.set(*failure);
        isLoading_.set(false);
      });
  }
  if (--inFlight_[key] <= 0) inFlight_.erase(key);
  // The loading state belongs to the latest request; an older one ending changes nothing.
  if (sequence == requestSequence_)
    base::rx::action("_StatisticsStore.loadStatisticsForCurrentDateRange", [&] { isLoading_.set(false); });
}

}  // namespace ulvi
