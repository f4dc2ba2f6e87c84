// The open API engine of the alert syncer: the paged full fetch through "/report/ng" with its fall grouping
// and date saving, its raw page request, the recent fetch through the generated client and the recent events
// shown before a full sync.

#include <utility>

#include "base/async/combinators.h"
#include "base/json/json.h"
#include "base/net/url.h"
#include "base/rx/batch.h"
#include "base/sys/clock.h"
#include "ulvi_common/api/plain_http_client.h"
#include "ulvi_common/api/syncer/sp/alert/sp_alert.h"
#include "ulvi_common/api/syncer/sp/alert/sp_alert_support.h"
#include "ulvi_common/api/syncer/sp/alert_call_log.h"
#include "ulvi_common/api/syncer/sp/alert_fingerprint.h"
#include "ulvi_common/api/syncer/sp/alert_grouping.h"
#include "ulvi_common/api/syncer/sp/open_api_alert_conversion.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/ng_alert.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/domain/store/alert/alert_store.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::syncer {
namespace {

using alert_detail::errorText;
using base::json::Json;

// An absent holder, a holder that is not an object, a missing key and a JSON null all give
// nullptr, so lookups can be nested without checks in between. The pointer leads into the holder's
// document and is valid only while that document lives unchanged.
const Json* memberAt(const Json* holder, const char* key) {
  if (!holder || !holder->is_object()) return nullptr;
  const auto it = holder->find(key);
  return it == holder->end() || it->is_null() ? nullptr : &*it;
}

// An object member, none when absent; any other value fails the attempt.
const Json* objectOrNone(const Json* holder, const char* key) {
  const Json* v = memberAt(holder, key);
  // The full fetch calls this inside its attempt, so the throw costs one attempt and the page is
  // asked for again. "pagination": null counts as none, while "pagination": [] throws.
  if (v && !v->is_object()) throw std::runtime_error(std::string("\"") + key + "\" is not an object");
  return v;
}

// Nothing is converted: 12 is read, but "12" and 12.0 give no value, the same as a missing key.
std::optional<std::int64_t> integerAt(const Json* holder, const char* key) {
  const Json* v = memberAt(holder, key);
  if (!v || !v->is_number_integer()) return std::nullopt;
  return v->get<std::int64_t>();
}

// A string comes back without its quotes and any other value as JSON text. Besides the logs, the
// stored compact reason is made with it.
std::string shown(const Json* value) {
  if (!value) return "null";
  return value->is_string() ? value->get<std::string>() : base::json::dumpJson(*value);
}

// A plain, case-sensitive search in the raw answer text, which therefore need not be valid JSON.
bool mentionsExpiredJwt(const std::string& text) {
  return text.find("JWT has expired") != std::string::npos || text.find("Authentication failed") != std::string::npos;
}

// The fields the fall grouping reads back, from an alert of the list.
openapi::NGAlert groupingRecord(const ObservableAlert& alert) {
  openapi::NGAlert r;
  r.id = alert.id();
  r.date = alert.date();
  r.type = alert.type().code();
  r.room = alert.room();
  r.roomset = alert.roomset();
  r.organizationlabel = alert.organizationLabel();
  // The list alert has a single status, so it fills both the validation and the detection field of
  // the record.
  r.validation = alert.status();
  r.detection = alert.status();
  r.moderation_result = alert.moderationResult();
  // An alert without a list leaves the field unset, which keeps "no list" distinct from an empty
  // one.
  if (const auto twilio = alert.twilioList()) {
    std::vector<wire::JsonValue> list;
    for (const Json& v : *twilio) list.emplace_back(v);
    r.twiliolist = std::move(list);
  }
  r.hasVideo = alert.hasVideo();
  r.videoAvailable = alert.videoAvailable();
  r.istest = alert.isTest();
  r.fallid = alert.fallId();
  return r;
}

// Whether the open API serves the organization now. That it is served by the core server may be known only after
// the open API's fetch started (the organization's details come with the core fleet's answers); its alerts are
// then the core engine's, and 100,000 of them asked of the open API are some 500 pages nobody needs.
bool openApiServes(const ObservableOrganization& organization) {
  // An organization not migrated is served, a migrated one is not, except "karvo", which is served
  // either way. The read is untracked, so a caller running inside a reaction does not come to
  // depend on these fields.
  return base::rx::untracked(
      [&] { return organization.organizationLabel() == "karvo" || !organization.orgIsMigrated(); });
}

}  // namespace

// Sends one page request and hands back status and body without judging them; both the full fetch
// and the recent events use it. The label and dates are taken by value because the coroutine may
// suspend while the caller's variables change.
base::async::Task<REVozodi::RawAnswer> REVozodi::_rawOpenApiReportNgFetch(std::string label, int pageIndex,
                                                                          int pageSize, wire::DateTime since,
                                                                          wire::DateTime to) {
  // The shared pointer held in the coroutine frame keeps the syncer alive while the request is
  // pending.
  auto keep = shared_from_this();
  const auto startedAt = scheduler().now();
  const auto jwt = plainHttp_->jwtFor(api().url);
  // Without a token nothing is sent. The answer is a made-up 401 with no body, so callers handle
  // it through the same branch as a server refusal, and the call is still recorded in the log.
  if (!jwt) {
    sp::recordMissingJwt(*services_.callLog, api().url, startedAt, "/report/ng");
    co_return RawAnswer{std::nullopt, 401};
  }
  // Callers count pages from 0 and the server from 1, so pageIndex 0 is sent as page=1. Both dates
  // are turned into UTC before formatting.
  const std::string uri = api().url + "/report/ng?" +
                          base::net::buildQuery({{"perPage", std::to_string(pageSize)},
                                                 {"page", std::to_string(pageIndex + 1)},
                                                 {"org", label},
                                                 {"since", wire::formatDateTime(alert_detail::toUtc(since))},
                                                 {"to", wire::formatDateTime(alert_detail::toUtc(to))}});
  auto sending = _sendReportPage("GET", uri, jwt, std::nullopt, startedAt, "_rawOpenApiReportNgFetch");
  auto answer = co_await std::move(sending);
  co_return answer;
}

// Pages are asked for one after another and merged into one list, which is then grouped by fall.
// Errors do not reach the caller as exceptions from a page attempt; they show in the result's
// complete flag, which is set only when the server itself ended the paging and no page was lost.
base::async::Task<REVozodi::FullFetch> REVozodi::_fetchAllOpenApiAlerts(std::string sourceLabel) {
  auto keep = shared_from_this();
  AlertStore& store = *services_.alertStore;
  FullFetch out;
  logAlert("🌐 REVozodi _fetchAllOpenApiAlerts started");
  const auto organization = _getCurrentOrganizationWithFallback();
  if (!organization) {
    logAlert("❌ No organization available for OpenAPI fetch");
    co_return out;
  }
  const std::string label = organization->organizationLabel();
  logAlert("🏢 Fetching OpenAPI alerts for org: " + label);
  // A stored date for this label makes the fetch incremental. Without one it reaches back over the
  // default window.
  const auto stored = _cacheManager.getLastAlertDate(label);
  const wire::DateTime since = stored ? *stored : alert_detail::utcMinus(kDefaultFullWindow);
  // Both ends of the window are fixed before the first page, so each page and each retry asks for
  // the same range and page numbers keep referring to the same query.
  const wire::DateTime to = alert_detail::utcOf(base::sys::Clock::current().now() + kOpenApiToAhead);
  if (stored)
    logAlert("🔄 Sync incrémental depuis " + wire::formatDateTime(*stored));
  else
    logAlert("🆕 Premier sync complet depuis " + wire::formatDateTime(since));
  // The context takes a raw pointer to the organization. The shared pointer above must stay in
  // scope for as long as the context is used, which includes the grouping after the loop.
  const sp::OpenApiAlertContext context{services_.openApiUrl(), label, organization.get()};

  // The user may switch organization while the coroutine is suspended. This compares the label of
  // now with the one captured at the start, and having no current label counts as a change too.
  auto organizationChanged = [&](const std::string& suffix) {
    const auto current = currentLabel();
    if (current == label) return false;
    logAlert("🛑 Organization changed from " + label + " to " + current.value_or("null") + suffix);
    return true;
  };

  AlertList& list = out.alerts;
  // The index fills the result list as it merges. The list is replaced by the grouped one after
  // the loop, so nothing may be merged from then on.
  sp::FetchedAlertIndex merged(list);
  // Counts rows as the server sent them, duplicates and unconvertible ones included, since it is
  // compared with the server's own total.
  std::int64_t received = 0;
  std::int64_t bytes = 0;
  std::optional<std::int64_t> expected;
  bool natural = false;  // an empty page or no next page
  bool lost = false;     // a page given up, a refused answer, a switch or the page bound
  for (int page = 0;; ++page) {
    // An abort returns an empty result and drops the pages already merged. An organization switch
    // instead leaves the loop, and what was merged is still grouped and returned as incomplete.
    if (_abortRequested) {
      logger().alert("[PAGINATION] 🛑 Sync aborted pendant la pagination OpenAPI, arrêt immédiat");
      co_return FullFetch{};
    }
    if (!openApiServes(*organization)) {
      logAlert("🚫 " + label + " is served by the core server now, open API fetch stopped");
      co_return FullFetch{};
    }
    logger().alert("[PAGINATION] 📄 Starting page " + std::to_string(page) +
                   " (totalReceived so far: " + std::to_string(received) + ")...");
    // The three flags end different things: pageDone ends the attempts for this page, stop ends
    // the whole fetch at once, and morePages=false ends it after this page has been processed.
    bool morePages = true;
    bool stop = false;
    bool pageDone = false;
    // Only exceptions lead to another attempt. A refused status sets stop and ends the fetch on
    // the first answer.
    for (int k = 1; k <= kAttempts && !pageDone && !stop; ++k) {
      if (_abortRequested) {
        logAlert("🛑 Sync aborted pendant le retry OpenAPI, arrêt immédiat");
        co_return FullFetch{};
      }
      // The exception is kept and handled after the catch block because co_await is not allowed
      // inside a handler, and the retry has to wait.
      std::exception_ptr failure;
      try {
        logAlert("🌐 Making OpenAPI API request for page " + std::to_string(page) + "...");
        auto request = _rawOpenApiReportNgFetch(label, page, kOpenApiPageSize, since, to);
        const RawAnswer raw = co_await std::move(request);
        // body, data and pagination point into raw, so they are valid only within this attempt.
        const Json* body = raw.body ? &*raw.body : nullptr;
        const Json* data = objectOrNone(body, "data");
        const Json* pagination = objectOrNone(data, "pagination");
        // A 2xx status without a body is not good either; it ends in the last branch below and
        // stops the fetch.
        const bool good = raw.statusCode >= 200 && raw.statusCode <= 299 && body;
        logAlert("📡 OpenAPI API response received for page " + std::to_string(page) +
                 " (status=" + std::to_string(raw.statusCode) + ")");
        // Checked before anything from the answer reaches the store, so figures of the old
        // organization are not shown under the new one.
        if (organizationChanged(" during request - stopping sync")) {
          logAlert("💡 Discarding response for old organization to avoid mixing data");
          stop = lost = true;
          break;
        }
        if (!good) {
          logAlert("❌ OpenAPI request failed: " + std::to_string(raw.statusCode));
          logAlert(std::string("❌ Response body present: ") + (body ? "true" : "false"));
          if (raw.statusCode == 401 || raw.statusCode == 403) {
            logAlert("🔐 Erreur d'authentification détectée - passage à la source suivante");
            logAlert("💡 L'organisation " + label + " pourrait être absente d'OpenAPI");
          } else if (raw.statusCode == 500) {
            logAlert("🔧 Erreur serveur 500 détectée - problème temporaire du backend");
            logAlert("💡 L'organisation " + label + " a des problèmes côté serveur");
            if (body) {
              if (const Json* message = memberAt(body, "message"))
                logAlert("📋 Message d'erreur backend: " + shown(message));
              if (const Json* error = memberAt(body, "error"); error && error->is_object()) {
                if (const Json* v = memberAt(error, "message")) logAlert("🔍 Détail erreur: " + shown(v));
                if (const Json* v = memberAt(error, "name")) logAlert("🏷️ Type d'erreur: " + shown(v));
                if (const Json* v = memberAt(error, "timestamp")) logAlert("⏰ Timestamp erreur: " + shown(v));
              }
            }
            // A 500 answer may still carry the total. It is used only to raise the expected count:
            // with 150 held, a total of 120 changes nothing and 180 is stored.
            if (const auto total = integerAt(pagination, "totalCount"); total && *total > 0) {
              logAlert("📊 TotalCount récupéré malgré l'erreur 500: " + std::to_string(*total));
              const std::int64_t* held =
                  base::rx::untracked([&] { return store.totalAlertsExpectedBySource().get(api().url + "|" + label); });
              if ((held ? *held : 0) < *total) {
                store.setTotalAlertsExpected(api().url, *total, label);
                logAlert("📊 TotalAlertsExpected mis à jour: " + std::to_string(*total));
              }
            }
            logAlert("🔄 Continuation avec les données déjà chargées (" + std::to_string(store.alerts().peek().size()) +
                     " alertes)");
          } else {
            logAlert("❌ Erreur inconnue " + std::to_string(raw.statusCode) + " - arrêt du sync");
          }
          // Leaves the attempt loop here and the page loop through stop. The pages merged so far
          // are kept, but lost prevents the sync dates from being saved.
          stop = lost = true;
          break;
        }
        // This is the size of the body written out again as compact JSON, not the number of bytes
        // that came over the network.
        const auto length = static_cast<std::int64_t>(body->dump().size());
        bytes += length;
        setReceived_total(received_total() + length);

        const auto total = integerAt(pagination, "totalCount");
        // The total is taken from page 0 and later only when it differs from the known one: 250
        // followed by 250 does nothing, 250 followed by 180 updates the store. A total that first
        // appears after page 0 is ignored, so past page 0 expected always has a value here.
        if (total && (page == 0 || (expected && *expected != *total))) {
          if (page != 0)
            logAlert("⚠️ OpenAPI totalCount changed from " + std::to_string(*expected) + " to " +
                     std::to_string(*total) + " (compact mode activated?)");
          logAlert("📊 OpenAPI total alerts expected: " + std::to_string(*total));
          logAlert("📊 [DEBUG] hasNextPage from server: " + shown(memberAt(pagination, "hasNextPage")));
          logAlert("📊 [DEBUG] Current page " + std::to_string(page) +
                   ", totalPages: " + shown(memberAt(pagination, "totalPages")));
          if (organizationChanged(" during processing - discarding progress update")) {
            stop = lost = true;
            break;
          }
          store.setTotalAlertsExpected(api().url, *total, label);
          expected = *total;
          // The test for a positive total matters because a negative number cast to size_t would
          // ask for an enormous reservation.
          if (*total > 0) merged.reserve(static_cast<std::size_t>(*total));
        }
        if (page == 0 && total && data) {
          // This block has its own handler so that odd compact or statistics data is only logged.
          // Otherwise it would fail the attempt and the page's alerts would be fetched again.
          try {
            const Json* compact = memberAt(data, "compact");
            // The snake_case key is tried first, then the camelCase one; a null value counts as
            // missing and also falls through to the second.
            const Json* skipped = memberAt(data, "compact_skipped");
            if (!skipped) skipped = memberAt(data, "compactSkipped");
            const Json* reason = memberAt(data, "compact_reason");
            if (!reason) reason = memberAt(data, "compactReason");
            // The compact state is written only when the flag is true and the skipped count is an
            // integer. In any other case the store keeps what it had.
            if (compact && compact->is_boolean() && compact->get<bool>() && skipped && skipped->is_number_integer()) {
              const auto count = skipped->get<std::int64_t>();
              logAlert("📦 Mode COMPACT activé: " + std::to_string(count) + " alertes ignorées");
              std::optional<std::string> reasonText;
              if (reason) {
                reasonText = shown(reason);
                logAlert("📋 Raison: " + *reasonText);
              }
              base::rx::action("REVozodi.compactMode", [&] {
                store.setCompactModeEnabled(true);
                store.setCompactSkippedCount(count);
                store.setCompactReason(reasonText);
              });
            }
            if (const Json* statistics = memberAt(data, "statistics"); statistics && statistics->is_object()) {
              logAlert("📊 Stats serveur reçues: total=" + shown(memberAt(statistics, "totalCount")) +
                       ", falls=" + shown(memberAt(statistics, "fallCount")));
              base::rx::action("REVozodi.serverStatistics", [&] { services_.serverStatistics(*statistics); });
            }
          } catch (const std::exception& e) {
            logAlert(std::string("⚠️ Impossible de lire les données de mode compact/stats: ") + e.what());
          }
        }

        const Json* alerts = memberAt(data, "alerts");
        if (alerts && !alerts->is_array()) throw std::runtime_error("\"alerts\" is not a list");
        const std::size_t count = alerts ? alerts->size() : 0;
        logger().alert("[PAGINATION] 📥 Page " + std::to_string(page) + ": received " + std::to_string(count) +
                       " alerts from backend");
        if (count == 0) {
          logger().alert("[PAGINATION] 🛑 Page " + std::to_string(page) + " vide, arrêt de la pagination");
          if (page == 0 && expected && *expected == 0) {
            logger().alert("[PAGINATION] ✅ FIX: Aucune alerte (totalExpected=0), forcer progression à 100%");
            store.setLoadingProgress(1.0);
          }
          // An empty page counts as the regular end of the list, so the fetch can still be
          // complete.
          stop = natural = true;
          break;
        }
        // The rows are all checked before the first one is merged, so a malformed page fails with
        // none of its alerts in the list.
        for (const Json& row : *alerts)
          if (!row.is_object()) throw std::runtime_error("an alert of the page is not an object");
        const Json* next = memberAt(pagination, "hasNextPage");
        // Only an explicit false ends the paging. If the field is missing or not a boolean, paging
        // goes on until an empty page arrives.
        if (next && next->is_boolean() && !next->get<bool>()) {
          logger().alert("[PAGINATION] 🛑 Serveur indique hasNextPage=false, arrêt après page " +
                         std::to_string(page));
          morePages = false;
        }
        int pageAdded = 0;
        int duplicates = 0;
        for (const Json& row : *alerts) {
          auto alert = sp::tryCreateObservableAlertFromOpenApiMap(row, context);
          // A row that cannot be converted is neither new nor a duplicate, yet it stays in the
          // received count. Of 50 rows with 3 unconvertible and 7 duplicates, 40 are added and
          // received grows by 50.
          if (!alert) continue;
          alert->setApiType(ApiType::openAPI);
          if (merged.merge(alert, sp::kOpenApiSource, sourceLabel, sp::kTagOpenApiFull) == sp::MergeOutcome::added) {
            ++pageAdded;
            base::rx::action("REVozodi.receivedCount", [&] { setReceived_count(received_count() + 1); });
          } else {
            ++duplicates;
          }
        }
        received += static_cast<std::int64_t>(count);
        logger().alert("[PAGINATION] 📊 Page " + std::to_string(page) + ": processed " + std::to_string(pageAdded) +
                       " new alerts, " + std::to_string(duplicates) + " duplicates (" + std::to_string(count) +
                       " received from backend)");
        logger().alert("[PAGINATION] 📈 Total so far: " + std::to_string(received) + " received / " +
                       (expected ? std::to_string(*expected) : std::string("?")) + " expected");
        if (organizationChanged(" before progress update - discarding")) {
          stop = lost = true;
          break;
        }
        // The received count is set first because the overall progress is read from the store on
        // the next line.
        base::rx::action("REVozodi.pageProgress", [&] {
          store.setTotalAlertsReceived(api().url, received, label);
          store.setLoadingProgress(store.globalLoadingProgress());
          store.setCurrentPage(page);
        });
        if (expected && received >= *expected)
          logAlert("⚠️ totalAlertsExpected atteint (" + std::to_string(received) + "/" + std::to_string(*expected) +
                   ") mais on continue la pagination car l'API peut être incorrecte");
        // Set only after the page is merged and the organization checked again. Setting it where
        // hasNextPage is read would mark the end as reached even if the page then failed.
        if (!morePages) natural = true;
        pageDone = true;
      } catch (...) {
        failure = std::current_exception();
      }
      if (failure) {
        logAlert("Error fetching OpenAPI alerts page " + std::to_string(page) + ": " + errorText(failure));
        // The wait grows with the attempt: one second after the first failure, two after the
        // second. It also follows the last attempt, before the page is given up.
        co_await base::async::delay(std::chrono::seconds(k), {}, scheduler());
        if (k == kAttempts) {
          // Given up: paging goes on, but the since-date must not pass over this page.
          logAlert("❌ Page " + std::to_string(page) + " abandonnée après " + std::to_string(kAttempts) + " tentatives");
          lost = true;
        }
      }
    }
    if (stop || !morePages) break;
    // Tested after the page has been handled, so the page with index kOpenApiMaxPageIndex + 1 is
    // the last one asked for.
    if (page > kOpenApiMaxPageIndex) {
      logAlert("⚠️ Arrêt de la pagination après 1000 pages pour éviter une boucle infinie");
      lost = true;
      break;
    }
    // A page that was given up has already waited after each of its attempts, so the pause is only
    // for pages that succeeded.
    if (pageDone && !_abortRequested) {
      logAlert("⏰ Délai de 500ms avant la prochaine page...");
      co_await base::async::delay(kOpenApiPagePause, {}, scheduler());
    }
    logger().alert("[PAGINATION] ➡️ Moving to next page (page=" + std::to_string(page + 1) +
                   ", hasMorePages=" + (morePages ? "true" : "false") + ")");
  }

  logger().alert("[PAGINATION] 🛑 EXIT: hasMorePages=false, stopping pagination");
  logger().alert("[PAGINATION] 📊 FINAL: Received " + std::to_string(received) + " alerts, expected " +
                 (expected ? std::to_string(*expected) : std::string("?")));
  logAlert("🛑 Arrêt du sync OpenAPI - " + std::to_string(store.alerts().peek().size()) +
           " alertes chargées avec succès");
  // Reached after every way out of the loop except the early returns, so the progress also ends at
  // 100% when pages were lost.
  store.setLoadingProgress(1.0);
  logAlert("✅ Progression forcée à 100% - pagination terminée");
  logger().alert("[PAGINATION] 🔄 Before grouping: " + std::to_string(list.size()) + " alerts");
  // Both flags are needed: if page 2 is given up and page 7 comes back empty, natural is true but
  // so is lost, and the fetch is not complete.
  out.complete = natural && !lost;
  if (!list.empty()) {
    std::vector<openapi::NGAlert> records;
    records.reserve(list.size());
    for (const auto& alert : list) records.push_back(groupingRecord(*alert));
    // Grouping works on records, so the merged alerts are first turned back into them and the
    // result replaces the list. With 120 records and 112 alerts afterwards, the log reports 8
    // grouped.
    list = sp::groupAlertsByFallId(records, context);
    logger().alert("[PAGINATION] 🔄 After grouping: " + std::to_string(list.size()) + " alerts (" +
                   std::to_string(records.size() - list.size()) + " alerts grouped into parents)");
    // Saving dates after an incomplete fetch could move the next start past alerts that were never
    // received. An empty list does not get here, so it leaves the dates untouched as well.
    if (out.complete) {
      auto saving = sp::AlertCacheManager::saveFullSyncDates(list, label);
      const int ignored = co_await std::move(saving);
      store.setIgnoredBedExitCount(ignored);
    } else {
      logAlert("⏸️ Dates de sync conservées pour " + label + " (pagination incomplète)");
    }
  }
  setSp_last(base::sys::Clock::current().now());
  logAlert("OpenAPI fetch completed: " + std::to_string(received) + " alerts, " + std::to_string(bytes) + " bytes");
  co_return out;
}

// Makes a single unpaged request, repeated on failure, and returns the merged alerts without fall
// grouping. It saves no sync dates, so the full fetch's starting point is left alone.
base::async::Task<AlertList> REVozodi::_fetchRecentOpenApiAlerts(std::string sourceLabel, wire::DateTime since) {
  auto keep = shared_from_this();
  AlertList list;
  sp::FetchedAlertIndex merged(list);
  // The client is one of several alternatives. If the API holds another kind or a null pointer,
  // the result is an empty list.
  const auto* clientHeld = std::get_if<std::shared_ptr<ulvi_api::Swagger>>(&api().client);
  const auto organization = _getCurrentOrganizationWithFallback();
  if (!organization || !clientHeld || !*clientHeld) co_return list;
  if (!openApiServes(*organization)) co_return list;
  // A copy of the shared pointer keeps the client alive across the awaits, even if the API's own
  // pointer is replaced meanwhile.
  const auto client = *clientHeld;
  const std::string label = organization->organizationLabel();
  const sp::OpenApiAlertContext context{services_.openApiUrl(), label, organization.get()};
  std::int64_t added = 0;
  std::int64_t bytes = 0;
  for (int k = 1; k <= kAttempts; ++k) {
    std::exception_ptr failure;
    bool done = false;
    bool refused = false;
    try {
      // Taken anew for each attempt, so a retry also covers the seconds spent waiting.
      const wire::DateTime to = alert_detail::utcNow();
      auto asking = client->reportNgGet(since, to, label);
      auto response = co_await std::move(asking);
      if (response.isSuccessful() && response.body) {
        const auto length = static_cast<std::int64_t>(response.body->toJson().dump().size());
        bytes += length;
        setReceived_total(received_total() + length);
        if (response.body->data) {
          for (const auto& record : response.body->data->alerts) {
            // Each record has its own handler, so one that cannot be converted is logged and
            // skipped while the rest of the answer is kept.
            try {
              auto alert = sp::createObservableAlertFromNGAlert(record, context);
              alert->setApiType(ApiType::openAPI);
              if (merged.merge(alert, sp::kOpenApiSource, sourceLabel, sp::kTagOpenApiRecent) ==
                  sp::MergeOutcome::added) {
                base::rx::action("REVozodi.receivedCount", [&] { setReceived_count(received_count() + 1); });
                ++added;
              }
            } catch (const std::exception& e) {
              logAlert("Error parsing recent OpenAPI alert " + record.id.value_or("?") + ": " + e.what());
            }
          }
        }
        done = true;
      } else {
        const int status = response.statusCode();
        logger().syncer(_logPrefix("OpenAPI recent request failed: " + std::to_string(status)));
        // Asking again with the same token would not help, so this case returns at once. Any other
        // refusal, a 401 included, is retried.
        if (status == 400 && mentionsExpiredJwt(response.bodyString)) {
          logAlert("🔐 Erreur d'authentification détectée - arrêt du sync OpenAPI récent");
          logAlert("💡 L'organisation " + label + " pourrait être absente d'OpenAPI");
          co_return list;
        }
        refused = true;
      }
    } catch (...) {
      failure = std::current_exception();
    }
    if (done) break;
    if (refused) {
      // A refusal waits after every attempt, the last one too, whereas an exception skips the wait
      // when no attempt is left.
      co_await base::async::delay(std::chrono::seconds(k), {}, scheduler());
    } else if (failure) {
      logAlert("Error fetching recent OpenAPI alerts: " + errorText(failure));
      if (k < kAttempts) co_await base::async::delay(std::chrono::seconds(k), {}, scheduler());
    }
  }
  // The time is set even when all attempts failed, but not by the early returns above.
  setSp_last(base::sys::Clock::current().now());
  logAlert("OpenAPI recent fetch completed: " + std::to_string(added) + " alerts, " + std::to_string(bytes) + " bytes");
  co_return list;
}

// One request without retries; a refusal or an error gives an empty list. The shared pointer is
// taken by value and so keeps the organization alive for the raw pointer in the context.
base::async::Task<AlertList> REVozodi::_fetchRecentOpenApiEvents(std::shared_ptr<ObservableOrganization> organization,
                                                                 wire::DateTime since) {
  auto keep = shared_from_this();
  AlertList list;
  std::exception_ptr failure;
  try {
    if (!openApiServes(*organization)) co_return list;
    logAlert("🌐 Récupération des événements récents depuis OpenAPI...");
    // The window runs forward from since by a fixed length and does not reach to now unless since
    // is that recent.
    const wire::DateTime to = alert_detail::utcOf(instantOf(since) + kRecentEventsWindow);
    logAlert("🔍 DEBUG: sinceDate = " + wire::formatDateTime(since));
    logAlert("🔍 DEBUG: toDate = " + wire::formatDateTime(to));
    const std::string label = organization->organizationLabel();
    // Only the first page is asked for, so the page size is the upper limit on the events
    // received.
    auto request = _rawOpenApiReportNgFetch(label, 0, kOpenApiEventsPageSize, since, to);
    const RawAnswer raw = co_await std::move(request);
    if (raw.statusCode < 200 || raw.statusCode > 299 || !raw.body) {
      logAlert("❌ Échec de la requête OpenAPI pour les événements récents (status=" + std::to_string(raw.statusCode) +
               ")");
      co_return list;
    }
    // Lookups here are lenient: a "data" that is not an object simply yields no alerts, where the
    // full fetch would throw and retry.
    const Json* alerts = memberAt(memberAt(&*raw.body, "data"), "alerts");
    const std::size_t count = alerts && alerts->is_array() ? alerts->size() : 0;
    logAlert("📊 " + std::to_string(count) + " événements récents reçus depuis OpenAPI");
    const sp::OpenApiAlertContext context{api().url, label, organization.get()};
    if (alerts && alerts->is_array()) {
      for (const Json& row : *alerts) {
        auto alert = sp::tryCreateObservableAlertFromOpenApiMap(row, context);
        if (!alert) continue;
        alert->setApiType(ApiType::openAPI);
        list.push_back(std::move(alert));
      }
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    logAlert("❌ Erreur lors de la récupération OpenAPI: " + errorText(failure));
    // A new empty list is returned, so rows converted before the error are dropped and the caller
    // does not get a partial set.
    co_return AlertList{};
  }
  // Rows were appended without a merge index, so alerts belonging together are brought together
  // only here.
  co_return sp::groupAlertsByKey(list);
}

}  // namespace ulvi::syncer
