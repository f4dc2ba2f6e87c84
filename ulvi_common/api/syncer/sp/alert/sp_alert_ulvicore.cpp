// The core-server engine of the alert syncer: the paged full fetch through "/report/ng_alerts", its raw page
// request, the recent fetch through the generated client and the recent events the core server does not offer.

#include <optional>
#include <utility>

#include "base/async/combinators.h"
#include "base/json/json.h"
#include "base/rx/batch.h"
#include "base/sys/clock.h"
#include "ulvi_common/api/plain_http_client.h"
#include "ulvi_common/api/syncer/sp/alert/sp_alert.h"
#include "ulvi_common/api/syncer/sp/alert/sp_alert_support.h"
#include "ulvi_common/api/syncer/sp/alert/ulvicore_alert.h"
#include "ulvi_common/api/syncer/sp/alert_call_log.h"
#include "ulvi_common/api/syncer/sp/alert_fingerprint.h"
#include "ulvi_common/api/syncer/sp/alert_grouping.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/reports/ng_alert.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/domain/store/alert/alert_store.h"
#include "ulvi_common/utils/api_tracer.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::syncer {
namespace {

using alert_detail::errorText;
using base::json::Json;

const Json* objectMemberAt(const Json* holder, const char* key) {
  if (!holder || !holder->is_object()) return nullptr;
  const auto it = holder->find(key);
  return it == holder->end() ? nullptr : &*it;
}

std::string shownJson(const Json* value) { return value ? base::json::dumpJson(*value) : std::string("null"); }

bool saysJwtExpired(const std::string& text) {
  return text.find("JWT has expired") != std::string::npos || text.find("Authentication failed") != std::string::npos;
}

}  // namespace

AlertList REVozodi::_fetchRecentUlviCoreEvents() {
  logAlert("🌐 Récupération des événements récents depuis UlviCore...");
  logAlert("⚠️ Récupération UlviCore non implémentée pour les événements récents");
  return {};
}

base::async::Task<REVozodi::CorePage> REVozodi::_rawUlviCoreReportNgAlertsFetch(std::string label, wire::DateTime since,
                                                                                wire::DateTime to, int page) {
  auto keep = shared_from_this();
  const auto startedAt = scheduler().now();
  const auto jwt = plainHttp_->jwtFor(api().url);
  if (!jwt) {
    sp::recordMissingJwt(*services_.callLog, api().url, startedAt, "/report/ng_alerts");
    co_return CorePage{std::nullopt, 401};
  }
  const std::string uri = api().url + "/report/ng_alerts";
  // Both ends in UTC: a since-date stored without a zone is a local time, and the server reads it as UTC.
  const Json body{{"org", label},
                  {"since", wire::formatDateTime(alert_detail::toUtc(since))},
                  {"to", wire::formatDateTime(alert_detail::toUtc(to))},
                  {"page", page},
                  {"perPage", kCorePageSize}};
  auto sending = _sendUlviCoreReportPage(uri, *jwt, body.dump(), startedAt);
  auto answer = co_await std::move(sending);
  co_return answer;
}

base::async::Task<REVozodi::FullFetch> REVozodi::_fetchAllUlviCoreAlerts(std::string sourceLabel) {
  auto keep = shared_from_this();
  AlertStore& store = *services_.alertStore;
  FullFetch out;
  logAlert("🌐 REVozodi _fetchAllUlviCoreAlerts started");
  const auto organization = _getCurrentOrganizationWithFallback();
  if (!organization) {
    logAlert("❌ No organization available for UlviCore fetch");
    co_return out;
  }
  const std::string label = organization->organizationLabel();
  logAlert("🏢 Fetching UlviCore alerts for org: " + label);
  logAlert("🔌 Using API: " + sourceLabel);

  const auto stored = _cacheManager.getLastAlertDate(label);
  const wire::DateTime since = stored ? *stored : alert_detail::utcMinus(kDefaultFullWindow);
  if (stored)
    logAlert("🔄 Sync incrémental depuis " + wire::formatDateTime(since));
  else
    logAlert("🆕 Premier sync complet depuis " + wire::formatDateTime(since));

  auto organizationChanged = [&](const std::string& suffix) {
    const auto current = currentLabel();
    if (current == label) return false;
    logAlert("🛑 Organization changed from " + label + " to " + current.value_or("null") + suffix);
    return true;
  };

  enum class End { none, natural, stopped };
  AlertList& list = out.alerts;
  // Let go before the grouping takes the list it refers to.
  std::optional<sp::FetchedAlertIndex> merged(std::in_place, list);
  std::int64_t added = 0;
  std::int64_t bytes = 0;
  End end = End::none;
  for (int page = 1; end == End::none; ++page) {
    logAlert("📄 Fetching UlviCore page " + std::to_string(page) + "...");
    if (_abortRequested) {
      logAlert("🛑 Sync aborted pendant la pagination UlviCore, arrêt");
      end = End::stopped;
      break;
    }
    bool pageDone = false;
    for (int k = 1; k <= kAttempts && !pageDone && end == End::none; ++k) {
      std::exception_ptr failure;
      bool retry = false;
      try {
        logAlert("🌐 Making UlviCore API request for page " + std::to_string(page) + "...");
        auto request = _rawUlviCoreReportNgAlertsFetch(label, since, alert_detail::utcNow(), page);
        CorePage raw = co_await std::move(request);
        const UlviCoreReportPage* answer = raw.page ? &*raw.page : nullptr;
        const bool success = raw.statusCode >= 200 && raw.statusCode <= 299 && answer && answer->alertsIsList;
        if (organizationChanged(" during request - stopping sync")) {
          logAlert("💡 Discarding response for old organization to avoid mixing data");
          end = End::stopped;
          break;
        }
        if (!success) {
          logAlert("❌ UlviCore API request failed: status=" + std::to_string(raw.statusCode) +
                   ", alerts=" + (answer ? answer->alertsType : std::string("null")));
          // No token, or a token the server refuses: another attempt would be refused the same way.
          if (raw.statusCode == 401 || raw.statusCode == 403) {
            logAlert("🔐 Erreur d'authentification UlviCore (status=" + std::to_string(raw.statusCode) +
                     ") - arrêt de la pagination");
            end = End::stopped;
            break;
          }
          retry = true;
        } else {
          logAlert("✅ UlviCore API request successful for page " + std::to_string(page));
          if (answer->totalCount) {
            const auto expected = *answer->totalCount;
            logAlert("📊 UlviCore total alerts expected: " + std::to_string(expected));
            if (organizationChanged(" during processing - discarding progress update")) {
              end = End::stopped;
              break;
            }
            store.setTotalAlertsExpected(api().url, expected, label);
            if (expected > 0) merged->reserve(static_cast<std::size_t>(expected));
          }
          if (const auto& statistics = answer->statistics) {
            base::rx::action("REVozodi.serverStatistics", [&] {
              logAlert(
                  "📊 Stats serveur ULVICore reçues: total=" + shownJson(objectMemberAt(&*statistics, "totalCount")) +
                  ", falls=" + shownJson(objectMemberAt(&*statistics, "fallCount")));
              services_.serverStatistics(*statistics);
            });
          }
          base::rx::action("REVozodi.compactMode", [&] {
            if (answer->compact) {
              logAlert("📦 Mode COMPACT ULVICore activé: " + std::to_string(answer->compactSkipped) +
                       " alertes ignorées");
              logAlert("💡 Raison: " + answer->compactReason.value_or("null"));
              store.setCompactModeEnabled(true);
              store.setCompactSkippedCount(answer->compactSkipped);
              store.setCompactReason(answer->compactReason);
            } else {
              store.setCompactModeEnabled(false);
              store.setCompactSkippedCount(0);
              store.setCompactReason(std::nullopt);
            }
          });
          // The page's bytes: the answer's text length.
          bytes += answer->length;
          setReceived_total(received_total() + answer->length);
          logAlert("📊 Page " + std::to_string(page) + " results: " + std::to_string(answer->rows.size()) + " alerts");
          if (answer->rows.empty()) {
            logAlert("📄 Page " + std::to_string(page) + " vide, arrêt de la pagination");
            end = End::natural;
            break;
          }
          for (DecodedUlviCoreRow& row : raw.page->rows) {
            UlviCoreAlert::logDateErrors(row.dateErrors);
            if (!row.row) {
              logger().alert(_logPrefix("❌ Error parsing UlviCore alert " + row.id + ": " + row.error));
              continue;
            }
            try {
              auto alert = UlviCoreAlert::fromRow(std::move(*row.row), api().url);
              alert->setApiType(ApiType::ulvicore);
              const auto outcome = merged->merge(alert, sp::kUlvicoreSource, sourceLabel, sp::kTagUlvicoreFull);
              if (outcome == sp::MergeOutcome::added) {
                setReceived_count(received_count() + 1);
                ++added;
              }
            } catch (const std::exception& e) {
              logger().alert(_logPrefix("❌ Error parsing UlviCore alert " + row.id + ": " + e.what()));
            }
          }
          if (organizationChanged(" before progress update - discarding")) {
            end = End::stopped;
            break;
          }
          store.setTotalAlertsReceived(api().url, added, label);
          store.setLoadingProgress(store.globalLoadingProgress());
          store.setCurrentPage(page);
          if (answer->hasNextPage && !*answer->hasNextPage) {
            logAlert("📄 Dernière page atteinte, arrêt de la pagination UlviCore");
            end = End::natural;
            break;
          }
          pageDone = true;
        }
      } catch (...) {
        failure = std::current_exception();
      }
      if (failure) {
        logAlert("Error fetching UlviCore alerts page " + std::to_string(page) + ": " + errorText(failure));
        retry = true;
      }
      if (retry) {
        if (k == kAttempts) {
          // Retrying the same page for ever would hold the alert-sync lock for ever.
          logAlert("❌ Page " + std::to_string(page) + " abandonnée après " + std::to_string(kAttempts) +
                   " tentatives - arrêt de la pagination UlviCore");
          end = End::stopped;
          break;
        }
        co_await base::async::delay(kCoreRetryStep * k, {}, scheduler());
      }
    }
    if (end == End::none && !_abortRequested) {
      logAlert("⏰ Délai de 2s avant la prochaine page UlviCore...");
      co_await base::async::delay(kCorePagePause, {}, scheduler());
    }
  }

  merged.reset();
  if (!list.empty()) {
    logger().alert("[PAGINATION] 🔄 ULVICore before grouping: " + std::to_string(list.size()) + " alerts");
    // A slice a loop turn: at 100,000 alerts the whole grouping is a frame's time.
    sp::AlertGrouping grouping(std::move(list));
    while (grouping.step(sp::AlertGrouping::kSlice)) co_await base::async::yieldOnce(scheduler());
    list = grouping.take();
    logger().alert("[PAGINATION] 🔄 ULVICore after grouping: " + std::to_string(list.size()) + " alerts");
  }
  setSp_last(base::sys::Clock::current().now());
  logAlert("UlviCore fetch completed: " + std::to_string(added) + " alerts, " + std::to_string(bytes) + " bytes");
  store.setLoadingProgress(1.0);
  logAlert("✅ Progression forcée à 100% - pagination UlviCore terminée");
  out.complete = end == End::natural;
  co_return out;
}

base::async::Task<AlertList> REVozodi::_fetchRecentUlviCoreAlerts(std::string sourceLabel, wire::DateTime since) {
  auto keep = shared_from_this();
  AlertList list;
  sp::FetchedAlertIndex merged(list);
  const auto* clientHeld = std::get_if<std::shared_ptr<ulvi_api::SwaggerUlvicore>>(&api().client);
  const auto organization = _getCurrentOrganizationWithFallback();
  if (!organization || !clientHeld || !*clientHeld) co_return list;
  const auto client = *clientHeld;
  const std::string label = organization->organizationLabel();
  std::int64_t added = 0;
  std::int64_t bytes = 0;
  for (int k = 1; k <= kAttempts; ++k) {
    std::exception_ptr failure;
    bool done = false;
    try {
      const wire::DateTime to = alert_detail::utcNow();
      ulvicore::NgAlertsRequest request;
      request.org = label;
      request.since = wire::formatDateTime(alert_detail::toUtc(since));
      request.to = wire::formatDateTime(alert_detail::toUtc(to));
      request.page = 1;
      request.perPage = kCoreRecentPageSize;
      auto posting = client->reportNgAlertsPost(request);
      auto response = co_await std::move(posting);
      if (currentLabel() != label) {
        logger().syncer(_logPrefix("🛑 Organization changed from " + label + " to " +
                                   currentLabel().value_or("null") + " during shortpolling - stopping sync"));
        logger().syncer(_logPrefix("💡 Discarding shortpolling response for old organization"));
        co_return list;
      }
      const int status = response.statusCode();
      const bool ok = response.isSuccessful() && response.body && response.body->data;
      SyncEventTrace trace;
      trace.syncType = "shortpolling";
      trace.operation = "fetch_recent_alerts";
      trace.organizationLabel = label;
      trace.timestamp = base::sys::Clock::current().now();
      trace.data = Json{{"org", label},
                        {"since", request.since},
                        {"to", request.to},
                        {"page", 1},
                        {"perPage", kCoreRecentPageSize},
                        {"statusCode", status},
                        {"isSuccessful", response.isSuccessful()},
                        {"alertsCount", ok ? response.body->data->alerts.size() : 0}};
      if (!response.isSuccessful()) trace.errorMessage = "ShortPolling failed: " + std::to_string(status);
      ApiTracer::instance().traceSyncEvent(std::move(trace));
      if (!ok) {
        logger().syncer(_logPrefix("UlviCore recent request failed: " + std::to_string(status)));
        if (status == 400 && saysJwtExpired(response.bodyString)) {
          logAlert("🔐 Erreur d'authentification détectée - arrêt du sync UlviCore récent");
          logAlert("💡 L'organisation " + label + " pourrait être absente d'UlviCore");
          co_return list;
        }
      } else {
        const auto length = static_cast<std::int64_t>(response.body->toJson().dump().size());
        setReceived_total(received_total() + length);
        bytes += length;
        for (const auto& item : response.body->data->alerts) {
          try {
            auto alert = UlviCoreAlert::fromJson(item.toJson(), api().url);
            alert->setApiType(ApiType::ulvicore);
            if (merged.merge(alert, sp::kUlvicoreSource, sourceLabel, sp::kTagUlvicoreRecent) ==
                sp::MergeOutcome::added) {
              setReceived_count(received_count() + 1);
              ++added;
            }
          } catch (const std::exception& e) {
            logAlert("Error parsing recent UlviCore alert " + item.id.value_or("?") + ": " + e.what());
          }
        }
        done = true;
      }
    } catch (...) {
      failure = std::current_exception();
    }
    if (done) break;
    if (failure) logAlert("Error fetching recent UlviCore alerts: " + errorText(failure));
    if (k < kAttempts) co_await base::async::delay(std::chrono::seconds(k), {}, scheduler());
  }
  setSp_last(base::sys::Clock::current().now());
  logAlert("UlviCore recent fetch completed: " + std::to_string(added) + " alerts, " + std::to_string(bytes) +
           " bytes");
  co_return list;
}

}  // namespace ulvi::syncer
