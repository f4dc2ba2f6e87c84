/*
 * Fetches alert statistics from one of two servers and turns either answer into the same model.
 * fetchStats moves the end of the period to the end of its local day and picks the server; both
 * paths then run the same kind of retry loop with growing pauses and one final error. The answers
 * pass through shared templates that read equally named fields, while the handling of bad date
 * counts and the source of the per-roomset figures differ. The organization list takes a separate
 * path with a single request and an empty list on failure.
 */
#include "ulvi_common/api/syncer/fetcher/alert/statistics_repository_impl.h"

#include <glib.h>

#include <stdexcept>

#include "base/async/combinators.h"
#include "base/async/scheduler.h"
#include "base/i18n/local_time.h"
#include "base/json/json.h"
#include "base/sys/clock.h"
#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/statistics.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/reports/statistics.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/alert.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"

namespace ulvi {

namespace {

using base::json::Json;
using TimePoint = StatisticsRepository::TimePoint;

// The final error text of both retry loops spells this number out, so the two must change
// together.
constexpr int kAttempts = 3;

// The developer diagnostics: a debug-time trace, apart from the categorized application log.
void diagnostic(const std::string& message, const std::string& detail = {}) {
  if (detail.empty())
    g_debug("%s", message.c_str());
  else
    g_debug("%s: %s", message.c_str(), detail.c_str());
}

// Counts whole microseconds since the epoch; finer clock ticks are cut off, while the 999 ms of a
// period end survive.
wire::DateTime utcOf(TimePoint t) {
  return wire::DateTime{std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count(), true};
}
std::string isoUtc(TimePoint t) { return wire::formatDateTime(utcOf(t)); }

template <class Duration>
TimeData convertTimeData(const Duration& d) {
  // A missing part counts as 0, so a duration with only 5 minutes becomes {0, 0, 5, 0}.
  return TimeData{d.days.value_or(0), d.hours.value_or(0), d.minutes.value_or(0), d.seconds.value_or(0)};
}

template <class Stats>
std::optional<SimpleStatsModel> convertSimpleStats(const std::optional<Stats>& s) {
  // Absent statistics stay absent, which differs from present statistics without figures: those
  // give a model with its members unset.
  if (!s) return std::nullopt;
  SimpleStatsModel out;
  if (s->average) out.average = convertTimeData(*s->average);
  if (s->median) out.median = convertTimeData(*s->median);
  if (s->standardDeviation) out.standardDeviation = convertTimeData(*s->standardDeviation);
  return out;
}

template <class Room>
std::vector<RoomAlertsModel> convertRoomAlerts(const std::vector<Room>& rooms) {
  std::vector<RoomAlertsModel> out;
  out.reserve(rooms.size());
  for (const auto& r : rooms) {
    // The values go in by position, so their order must follow the fields of RoomAlertsModel. The
    // fall rate is set afterwards because it needs converting first.
    RoomAlertsModel m{r.roomOid,    r.roomName,      r.roomsetOid,     r.roomsetLabel,  r.estimatedFallsCount,
                      std::nullopt, r.totalBEAlerts, r.totalLTMAlerts, r.totalNBRAlerts};
    if (r.fallRate) m.fallRate = convertTimeData(*r.fallRate);
    out.push_back(std::move(m));
  }
  return out;
}

// The core server's counts are strict (a bad entry fails the attempt); the open API's bad entry alone becomes
// (now, 0).
std::optional<DateCounts> convertCounts(const std::optional<wire::JsonObject>& map, bool strict, const char* kind) {
  if (!map) return std::nullopt;
  DateCounts out;
  for (const auto& [key, value] : (**map).items()) {
    auto date = wire::parseDateTime(key);
    const bool countOk = value.is_number_integer();
    if (date && countOk) {
      // Different keys can parse to an equal date. Adding keeps both counts, so 2 and 3 give 5,
      // where an assignment would keep just the last.
      out[*date] += value.get<std::int64_t>();
      continue;
    }
    const std::string error = date ? "count is not an integer" : "not an ISO-8601 date";
    // The exception leaves the whole conversion, so one bad entry discards the answer and the core
    // retry loop asks again.
    if (strict) throw std::runtime_error("event history " + std::string(kind) + " entry " + key + ": " + error);
    diagnostic("  - Error parsing " + std::string(kind) + " date: " + key + ", error: " + error);
    // Adding 0 creates the entry when it is missing and leaves a count already held for that
    // moment unchanged.
    out[utcOf(base::sys::Clock::current().now())] += 0;
  }
  return out;
}

template <class History>
EventHistoryData convertEventHistory(const History& h, bool strict) {
  // A kind whose map is absent stays absent instead of becoming an empty map; the kind texts serve
  // only the error messages.
  return EventHistoryData{h.dates, convertCounts(h.fall, strict, "fall"), convertCounts(h.be, strict, "be"),
                          convertCounts(h.ltm, strict, "ltm"), convertCounts(h.nbr, strict, "nbr")};
}

template <class Hourly>
HourlyDistributionData convertHourly(const Hourly& h) {
  return HourlyDistributionData{h.hours, h.fall, h.be, h.ltm, h.nbr};
}

template <class Graph>
std::optional<StatisticsGraphData> convertGraph(const std::optional<Graph>& g, bool strict) {
  if (!g) return std::nullopt;
  StatisticsGraphData out;
  // The two halves are independent: an answer with just one of them still gives graph data, with
  // the other left unset.
  if (g->eventHistory) out.eventHistory = convertEventHistory(*g->eventHistory, strict);
  if (g->hourlyDistribution) out.hourlyDistribution = convertHourly(*g->hourlyDistribution);
  return out;
}

// Accepts the answer record of either server as long as the fields carry these names. The roomset
// figures are left to the callers, which is why the returned model can still be changed.
template <class Answer>
std::shared_ptr<StatisticsModel> convertCommon(const Answer& a, bool strict) {
  auto m = std::make_shared<StatisticsModel>();
  m->estimatedFallsCount = a.estimatedFallsCount;
  m->totalBEAlerts = a.totalBEAlerts;
  m->totalLTMAlerts = a.totalLTMAlerts;
  m->totalNBRAlerts = a.totalNBRAlerts;
  m->callResponseTime = convertSimpleStats(a.callResponseTime);
  m->alertResponseTime = convertSimpleStats(a.alertResponseTime);
  m->roomAlerts = convertRoomAlerts(a.roomAlerts);
  m->graphData = convertGraph(a.graphData, strict);
  return m;
}

StatisticsModelPtr convertOpenApi(const openapi::StatisticsModel& a) {
  auto m = convertCommon(a, false);
  // The open API delivers these figures itself, so they are copied as they came and not summed
  // from the rooms.
  if (a.statistics_by_roomset) m->statisticsByRoomset = std::make_shared<const Json>(**a.statistics_by_roomset);
  return m;
}

// Per-roomset figures of a core answer, summed from its rooms by roomset label ("Unknown" without one).
std::shared_ptr<const Json> roomsetFigures(const std::vector<RoomAlertsModel>& rooms) {
  // No rooms gives null rather than an empty object, so readers of the model must expect both null
  // and filled figures.
  if (rooms.empty()) return nullptr;
  Json out = Json::object();
  for (const auto& r : rooms) {
    // Rooms without a label share one entry, together with any room whose label really is
    // "Unknown".
    const std::string key = r.roomsetLabel.value_or("Unknown");
    const std::int64_t falls = r.estimatedFallsCount.value_or(0), be = r.totalBEAlerts.value_or(0),
                       ltm = r.totalLTMAlerts.value_or(0), nbr = r.totalNBRAlerts.value_or(0);
    // The zeros must be in place before the sums below, which read each count back as an integer.
    if (!out.contains(key))
      out[key] = Json{{"roomsetLabel", key}, {"totalCount", 0}, {"fallCount", 0},
                      {"bedExitCount", 0},   {"ltmCount", 0},   {"nbrCount", 0}};
    Json& e = out[key];
    // Two rooms labelled "A", one with 1 fall and 2 bed exits, the other with 3 falls and 1 NBR
    // alert, give totalCount 3 + 4 = 7, fallCount 4, bedExitCount 2 and nbrCount 1.
    e["totalCount"] = e["totalCount"].get<std::int64_t>() + falls + be + ltm + nbr;
    e["fallCount"] = e["fallCount"].get<std::int64_t>() + falls;
    e["bedExitCount"] = e["bedExitCount"].get<std::int64_t>() + be;
    e["ltmCount"] = e["ltmCount"].get<std::int64_t>() + ltm;
    e["nbrCount"] = e["nbrCount"].get<std::int64_t>() + nbr;
  }
  return std::make_shared<const Json>(std::move(out));
}

StatisticsModelPtr convertCore(const ulvicore::StatisticsResponse& a) {
  auto m = convertCommon(a, true);
  // Reads the rooms that convertCommon has already converted, so it has to come after that call.
  m->statisticsByRoomset = roomsetFigures(m->roomAlerts);
  return m;
}

std::optional<wire::DateTime> dateOf(const Json& json, const char* key) {
  auto it = json.find(key);
  if (it == json.end() || it->is_null()) return std::nullopt;
  auto parsed = wire::parseDateTime(it->get<std::string>());
  // Text that does not parse is an error; only an absent or null key means that there is no date.
  if (!parsed) throw std::runtime_error(std::string(key) + " is not an ISO-8601 date");
  return parsed;
}
template <class T>
T valueOf(const Json& json, const char* key, T fallback) {
  auto it = json.find(key);
  if (it == json.end() || it->is_null()) return fallback;
  return it->get<T>();
}
// A missing date is written as an explicit null, which dateOf reads back as missing.
Json dateJson(const std::optional<wire::DateTime>& d) { return d ? Json(wire::formatDateTime(*d)) : Json(nullptr); }

}  // namespace

OrganizationWithStats OrganizationWithStats::fromJson(const Json& json) {
  if (!json.is_object()) throw std::runtime_error("organization with stats is not an object");
  for (const char* key : {"organizationLabel", "erpCustomerName"}) {
    auto it = json.find(key);
    if (it != json.end() && !it->is_null() && !it->is_string())
      throw std::runtime_error(std::string(key) + " is not a string");
  }
  // Checked before valueOf reads the numbers, so a count such as 2.5 is refused with the key in
  // the message instead of reaching the integer read.
  for (const char* key : {"fallCount", "bedexitCount", "ltmCount", "nbrCount", "totalAlerts", "roomCount"}) {
    auto it = json.find(key);
    if (it != json.end() && !it->is_null() && !it->is_number_integer())
      throw std::runtime_error(std::string(key) + " is not an integer");
  }
  OrganizationWithStats o;
  o.organizationLabel = valueOf<std::string>(json, "organizationLabel", "");
  o.erpCustomerName = valueOf<std::string>(json, "erpCustomerName", "");
  o.fallCount = valueOf<std::int64_t>(json, "fallCount", 0);
  o.bedexitCount = valueOf<std::int64_t>(json, "bedexitCount", 0);
  o.ltmCount = valueOf<std::int64_t>(json, "ltmCount", 0);
  o.nbrCount = valueOf<std::int64_t>(json, "nbrCount", 0);
  o.totalAlerts = valueOf<std::int64_t>(json, "totalAlerts", 0);
  o.firstFallDate = dateOf(json, "firstFallDate");
  o.firstAlertDate = dateOf(json, "firstAlertDate");
  o.lastActivityDate = dateOf(json, "lastActivityDate");
  o.roomCount = valueOf<std::int64_t>(json, "roomCount", 0);
  o.isActive = valueOf<bool>(json, "isActive", false);
  return o;
}

Json OrganizationWithStats::toJson() const {
  // These keys must stay the ones fromJson reads: a key renamed on one side alone would silently
  // fall back to its default there.
  return Json{{"organizationLabel", organizationLabel},
              {"erpCustomerName", erpCustomerName},
              {"fallCount", fallCount},
              {"bedexitCount", bedexitCount},
              {"ltmCount", ltmCount},
              {"nbrCount", nbrCount},
              {"totalAlerts", totalAlerts},
              {"firstFallDate", dateJson(firstFallDate)},
              {"firstAlertDate", dateJson(firstAlertDate)},
              {"lastActivityDate", dateJson(lastActivityDate)},
              {"roomCount", roomCount},
              {"isActive", isActive}};
}

StatisticsRepositoryImpl::StatisticsRepositoryImpl(std::shared_ptr<api::KarvoApiService> api) {
  // The lambdas share ownership of the service and ask it at call time, so a client built after
  // this constructor is still found.
  services_.openapi = [api]() -> std::shared_ptr<ulvi_api::OpenApiOperations> { return api->openapi(); };
  services_.broker = [api]() -> std::shared_ptr<ulvi_api::UlvicoreReportOperations> { return api->broker(); };
}

// Either lookup function may be empty; the fetch methods then act as if that server had no client.
StatisticsRepositoryImpl::StatisticsRepositoryImpl(StatisticsRepositoryServices services)
    : services_(std::move(services)) {}

// The pauses in both retry loops wait on this scheduler, so a supplied one controls their timing.
base::async::Scheduler& StatisticsRepositoryImpl::scheduler() const {
  return services_.scheduler ? *services_.scheduler : base::async::Scheduler::current();
}

// The day is taken in the given zone, not in UTC. With a zone one hour ahead, 23:30 UTC is already
// 00:30 of the next day, so the period ends at 22:59:59.999 UTC on that next day. The milliseconds
// are added separately because fromLocal is given whole seconds.
TimePoint StatisticsRepositoryImpl::periodEnd(TimePoint to, const std::string& timeZone) {
  const auto day = base::i18n::toLocal(to, timeZone);
  return base::i18n::fromLocal(day.year, day.month, day.day, 23, 59, 59, timeZone) + std::chrono::milliseconds(999);
}

base::async::Task<StatisticsModelPtr> StatisticsRepositoryImpl::fetchStats(std::string api,
                                                                           std::string organizationLabel,
                                                                           TimePoint since, TimePoint to) {
  // Only the end is moved; the start goes to the server as given. This runs before the try block,
  // so a failure here reaches the caller without a trace.
  const TimePoint end = periodEnd(to, services_.timeZone);
  try {
    // The match is exact, so "Ulvicore" would go to the open API. The core path takes time points
    // for its filter, the open API path takes ISO text.
    if (api == "ulvicore") co_return co_await _fetchUlviCoreStats(organizationLabel, since, end);
    co_return co_await _fetchOpenApiStats(organizationLabel, isoUtc(since), isoUtc(end));
  } catch (const std::exception& e) {
    diagnostic("Error fetching statistics", e.what());
    throw;
  }
}

// Failed attempts wait as many seconds as have been made so far. Three exceptions wait 1 and 2 s,
// while three unusable answers wait 1, 2 and 3 s before the final error.
base::async::Task<StatisticsModelPtr> StatisticsRepositoryImpl::_fetchOpenApiStats(std::string org, std::string since,
                                                                                   std::string to) {
  for (int attempts = 0; attempts < kAttempts;) {
    std::string detail;
    // A coroutine cannot await inside a catch handler, so the flag carries the failure out to the
    // pause below.
    bool raised = false;
    try {
      // Looked up again in each attempt, so a client that appears during a pause is used. Having
      // none uses up an attempt like a bad answer.
      auto client = services_.openapi ? services_.openapi() : nullptr;
      if (!client) {
        detail = "Status: disabled";
      } else {
        auto response = co_await client->reportStatisticsGet(org, since, to);
        // A successful status is not enough: an answer without a body or without data is retried
        // too.
        if (response.isSuccessful() && response.body && response.body->data) {
          co_await base::async::delay(std::chrono::milliseconds(300), {}, scheduler());
          // Bad date entries do not cost an attempt here, because this conversion is the lenient
          // one.
          co_return convertOpenApi(*response.body->data);
        }
        detail = "Status: " + std::to_string(response.statusCode());
      }
    } catch (const std::exception& e) {
      diagnostic("Error fetching OpenAPI statistics", e.what());
      raised = true;
    }
    // Counted before the pauses, since the count is also the length of the wait in seconds.
    ++attempts;
    if (raised) {
      // After the last exception the loop ends anyway, so the error is thrown without another
      // wait.
      if (attempts < kAttempts) co_await base::async::delay(std::chrono::seconds(attempts), {}, scheduler());
      continue;
    }
    diagnostic("OpenAPI request failed or returned no data", detail);
    co_await base::async::delay(std::chrono::seconds(attempts), {}, scheduler());
  }
  // The causes of the single attempts appear only in the diagnostics; the caller gets this one
  // message.
  throw std::runtime_error("Failed to fetch statistics after 3 attempts");
}

// Follows the open API loop with the same counting and pauses, but sends its query as a filter and
// converts strictly, so bad event history entries also lead to a retry.
base::async::Task<StatisticsModelPtr> StatisticsRepositoryImpl::_fetchUlviCoreStats(std::string org, TimePoint since,
                                                                                    TimePoint to) {
  for (int attempts = 0; attempts < kAttempts;) {
    std::string detail;
    bool raised = false;
    try {
      auto client = services_.broker ? services_.broker() : nullptr;
      if (!client) {
        detail = "Status: disabled";
      } else {
        ulvicore::AlertFilter filter;
        // Copied, not moved, because a later attempt builds its filter from the same organization.
        filter.org = org;
        filter.from = utcOf(since);
        filter.to = utcOf(to);
        auto response = co_await client->reportStatisticsPost(filter);
        if (response.isSuccessful() && response.body && response.body->data) {
          co_await base::async::delay(std::chrono::seconds(2), {}, scheduler());
          // A malformed answer fails here and is retried like a network error.
          co_return convertCore(*response.body->data);
        }
        detail = "Status: " + std::to_string(response.statusCode());
      }
    } catch (const std::exception& e) {
      diagnostic("Error fetching UlviCore statistics", e.what());
      raised = true;
    }
    ++attempts;
    if (raised) {
      // The wait depends on the attempt number and not on the kind of earlier failures: an
      // exception followed by two unusable answers waits 1, 2 and 3 s.
      if (attempts < kAttempts) co_await base::async::delay(std::chrono::seconds(attempts), {}, scheduler());
      continue;
    }
    diagnostic("UlviCore API request failed or returned no data", detail);
    co_await base::async::delay(std::chrono::seconds(attempts), {}, scheduler());
  }
  throw std::runtime_error("Failed to fetch statistics after 3 attempts");
}

base::async::Task<std::vector<OrganizationWithStats>> StatisticsRepositoryImpl::fetchOrganizationsWithStats() {
  std::vector<OrganizationWithStats> out;
  try {
    // The lookup sits inside the try block, so an exception from it also ends in an empty list.
    auto client = services_.openapi ? services_.openapi() : nullptr;
    if (!client) {
      diagnostic("OpenAPI organizations request failed or returned no data", "Status: disabled");
      co_return out;
    }
    auto response = co_await client->reportOrganizationsWithStatsGet();
    if (!response.isSuccessful() || !response.body) {
      diagnostic("OpenAPI organizations request failed or returned no data",
                 "Status: " + std::to_string(response.statusCode()));
      co_return out;
    }
    // Each record goes back through JSON so that fromJson applies its own checks and defaults. A
    // successful answer without data gives an empty list and no trace.
    if (response.body->data)
      for (const auto& item : *response.body->data) out.push_back(OrganizationWithStats::fromJson(item.toJson()));
  } catch (const std::exception& e) {
    diagnostic("Error fetching organizations with stats", e.what());
    // One bad organization drops those already collected, so callers get the complete list or an
    // empty one, not a part of it.
    out.clear();
  }
  co_return out;
}

}  // namespace ulvi
