/*
 * Turns a page request into a timed record and publishes it in an observable list. The
 * recordAlertCall() that takes a JSON body only reads the two counts, then hands over to the one
 * that takes counts, which fills the record and calls record(). Endpoints are shortened and masked
 * there, so callers pass them raw. A list once published is not edited: a reader that holds one
 * keeps it unchanged.
 */
#include "ulvi_common/api/syncer/sp/alert_call_log.h"

#include "base/json/json.h"
#include "ulvi_common/core/models/observables/model_time.h"
#include "ulvi_common/utils/logged_url.h"

namespace ulvi::sp {

AlertCallLog& AlertCallLog::instance() {
  static AlertCallLog* log = new AlertCallLog();  // never destroyed: screens may read it at exit
  return *log;
}

AlertCallLog::AlertCallLog()
    : calls_(std::make_shared<const std::vector<AlertCallRecord>>(), "AlertCallLog.calls", base::rx::Notify::Always) {}

void AlertCallLog::record(AlertCallRecord callRecord) {
  const AlertCallList& current = calls_.peek();
  // Checked before the copy, so a full log costs no copying and tells no listener.
  if (current->size() >= kCapacity) return;
  auto next = std::make_shared<std::vector<AlertCallRecord>>(*current);
  callRecord.endpoint = callLogEndpoint(callRecord.endpoint);
  next->push_back(std::move(callRecord));
  calls_.set(std::move(next));
}

bool AlertCallLog::isFull() const { return calls_.peek()->size() >= kCapacity; }

std::string callLogEndpoint(const std::string& url) {
  // "/report/x?since=1#top" is cut to "/report/x" before masking; with neither mark the whole text
  // is kept.
  return maskTokenSegments(url.substr(0, url.find_first_of("?#")));
}

void recordAlertCall(AlertCallLog& log, const std::string& baseUrl, base::async::TimePoint startedAt,
                     const std::string& endpoint, int statusCode, const base::json::Json* body,
                     std::optional<std::string> error) {
  std::optional<std::int64_t> alertCount;
  std::optional<std::int64_t> totalCount;
  if (body && body->is_object()) {
    const auto data = body->find("data");
    if (data != body->end() && data->is_object()) {
      // The two counts are read independently: 50 alerts beside a totalCount sent as the text
      // "120" record 50 and no total.
      if (const auto alerts = data->find("alerts"); alerts != data->end() && alerts->is_array())
        alertCount = static_cast<std::int64_t>(alerts->size());
      if (const auto page = data->find("pagination"); page != data->end() && page->is_object()) {
        if (const auto total = page->find("totalCount"); total != page->end() && total->is_number_integer())
          totalCount = total->get<std::int64_t>();
      }
    }
  }
  recordAlertCall(log, baseUrl, startedAt, endpoint, statusCode, alertCount, totalCount, std::move(error));
}

void recordAlertCall(AlertCallLog& log, const std::string& baseUrl, base::async::TimePoint startedAt,
                     const std::string& endpoint, int statusCode, std::optional<std::int64_t> alertCount,
                     std::optional<std::int64_t> totalCount, std::optional<std::string> error) {
  AlertCallRecord call;
  call.alertCount = alertCount;
  call.totalCount = totalCount;
  call.at = localNow();
  call.baseUrl = baseUrl;
  call.endpoint = endpoint;
  call.statusCode = statusCode;
  // Both ends come from the scheduler's clock, so `startedAt` must too; `at` above is the local
  // time of recording, not of the request's start.
  call.elapsedMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(base::async::Scheduler::current().now() - startedAt)
          .count();
  call.error = std::move(error);
  log.record(std::move(call));
}

void recordMissingJwt(AlertCallLog& log, const std::string& baseUrl, base::async::TimePoint startedAt,
                      const std::string& path) {
  // `path` must hold no "?" or "#": record() cuts the endpoint there, and the " (no JWT)" mark
  // would go with it.
  recordAlertCall(log, baseUrl, startedAt, baseUrl + path + " (no JWT)", 401, nullptr, "missing JWT");
}

}  // namespace ulvi::sp
