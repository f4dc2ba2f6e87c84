#pragma once

// The alert page requests of the fetch engines, for the alert-loading diagnostic dialog: the first 100 of the
// process run, never cleared. Endpoints are kept without their query and with path tokens masked.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/scheduler.h"
#include "base/json/json_fwd.h"
#include "base/rx/observable.h"
#include "ulvi_common/data/network/wire/date_time.h"

namespace ulvi::sp {

struct AlertCallRecord {
  wire::DateTime at{};  // local time
  std::string baseUrl{};
  std::string endpoint{};
  int statusCode = 0;  // 401 when no JWT was held; -1 when the request failed without an answer
  std::optional<std::int64_t> alertCount{};
  std::optional<std::int64_t> totalCount{};
  std::int64_t elapsedMs = 0;
  std::optional<std::string> error{};

  bool operator==(const AlertCallRecord&) const = default;
};

using AlertCallList = std::shared_ptr<const std::vector<AlertCallRecord>>;

class AlertCallLog {
 public:
  static constexpr std::size_t kCapacity = 100;

  // The process-wide log (created at first use).
  static AlertCallLog& instance();
  // A log of its own (tests).
  AlertCallLog();
  AlertCallLog(const AlertCallLog&) = delete;
  AlertCallLog& operator=(const AlertCallLog&) = delete;

  // Appends unless 100 are held; each append sets a new list, which tells the listeners.
  void record(AlertCallRecord callRecord);
  bool isFull() const;
  const base::rx::Observable<AlertCallList>& calls() const { return calls_; }

 private:
  base::rx::Observable<AlertCallList> calls_;
};

// The endpoint as the log keeps it: no query or fragment, token path segments masked.
std::string callLogEndpoint(const std::string& url);

// Records one page request made by the syncer of `baseUrl` since `startedAt` (scheduler time). `body` is the
// parsed answer or null; its data.alerts length and data.pagination.totalCount are kept when they have those
// shapes (another shape records no count rather than failing the fetch).
void recordAlertCall(AlertCallLog& log, const std::string& baseUrl, base::async::TimePoint startedAt,
                     const std::string& endpoint, int statusCode, const base::json::Json* body,
                     std::optional<std::string> error = std::nullopt);
// The same with the counts already read (a page decoded with no JSON tree).
void recordAlertCall(AlertCallLog& log, const std::string& baseUrl, base::async::TimePoint startedAt,
                     const std::string& endpoint, int statusCode, std::optional<std::int64_t> alertCount,
                     std::optional<std::int64_t> totalCount, std::optional<std::string> error = std::nullopt);

// The log line of a request not sent for lack of a user JWT: status 401, "missing JWT", and the base URL
// with `path` and " (no JWT)" as endpoint.
void recordMissingJwt(AlertCallLog& log, const std::string& baseUrl, base::async::TimePoint startedAt,
                      const std::string& path);

}  // namespace ulvi::sp
