#pragma once

// The last night the core server analysed for one room, without widgets: the request to the broker's
// sleep-analysis endpoint (user JWT of the broker URL, else the primary one; 30 s), the state the summary
// shows (loading, the failure text, the night) and the pure rules of its card, tiles and chronogram.
// Only the latest load's answer is applied: an answer for a room shown before, or one that arrives after the
// store went, is dropped.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/rx/observable.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/reports/sleep_analysis.h"

namespace base::async {
class Scheduler;
}
namespace base::net {
class HttpClient;
}
namespace ulvi {
class TokenStore;
}

namespace tevra::sleep {

struct SleepSegment {
  ulvi::wire::DateTime start;  // UTC
  ulvi::wire::DateTime end;    // UTC
  int code = 0;
  friend bool operator==(const SleepSegment&, const SleepSegment&) = default;
};

enum class SleepQualityIndex { good, agitated, interrupted };

// The night with the latest `Date` (none counts as 1970-01-01 00:00 local); none for an empty list.
std::optional<ulvicore::NightSleepDto> latestNight(const std::vector<ulvicore::NightSleepDto>& nights);
// The segments with a start, an end and a code, in the order received, as UTC.
std::vector<SleepSegment> localSegments(const ulvicore::NightSleepDto& night);
// A quality whose name holds "good" or "agitated"; anything else (none included) is interrupted.
SleepQualityIndex qualityIndex(const std::optional<ulvicore::SleepQuality>& quality);
// "45m", "7h 05m".
std::string fmtMinutes(std::int64_t minutes);
// The share of [start, end] before `t`, limited to 0..1; 0 when the span is under 1 ms.
double fractionOf(const ulvi::wire::DateTime& t, const ulvi::wire::DateTime& start, const ulvi::wire::DateTime& end);
// The efficiency as a whole percentage, limited to 0..100 (none: 0).
int efficiencyPercent(const std::optional<double>& efficiency);
// The segments of code 44.
int bedExits(const std::vector<SleepSegment>& segments);
// "3/1/2025": day, month and year of the night's date in local time.
std::string nightDateText(const ulvi::wire::DateTime& date);

// One chronogram block, in pixels from the bar's left edge.
struct ChronogramBlock {
  double left = 0;
  double width = 0;
  int code = 0;
  friend bool operator==(const ChronogramBlock&, const ChronogramBlock&) = default;
};
// The blocks of `segments` over a bar `width` wide spanning from the first segment's start to the last one's
// end (as listed): each at least 0.5 and at most `width` wide.
std::vector<ChronogramBlock> chronogramBlocks(const std::vector<SleepSegment>& segments, double width);

// GET <broker origin>/sleep-analysis/room/<oid, one encoded segment>?from=…&to=… (720 days before `now`).
std::string sleepRequestUrl(const std::string& brokerBaseUrl, const std::string& roomOid,
                            std::chrono::system_clock::time_point now);

struct LatestNightServices {
  // The broker base URL. Default: "API_ulvicoreBrokerEu_url" of the configuration, else the built-in one.
  std::function<std::string()> brokerUrl{};
  // Default: the service locator's.
  std::shared_ptr<ulvi::TokenStore> tokens{};
  // Default: the platform's HTTP stack.
  std::shared_ptr<base::net::HttpClient> http{};
  // The 30 s bound. Default: Scheduler::current() at construction.
  base::async::Scheduler* scheduler = nullptr;
};

// The failures the summary shows (translation keys).
inline constexpr const char* kUnavailable = "tevra.sleep.error.unavailable";  // no broker, token or room id here
inline constexpr const char* kRefused = "tevra.sleep.error.refused";          // 401, 403
inline constexpr const char* kServerFailed = "tevra.sleep.error.server";      // another status, an unreadable answer
inline constexpr const char* kUnreachable = "tevra.sleep.error.unreachable";  // a time-out, the network

class LatestNightStore : public std::enable_shared_from_this<LatestNightStore> {
 public:
  static constexpr std::chrono::seconds kTimeout{30};
  static constexpr std::chrono::seconds kWindow{62'208'000};  // 720 days

  static std::shared_ptr<LatestNightStore> create(LatestNightServices services = {});
  ~LatestNightStore();
  LatestNightStore(const LatestNightStore&) = delete;
  LatestNightStore& operator=(const LatestNightStore&) = delete;

  // Loads the night of the room `oid` unless that room is the one loaded already.
  void showRoom(const std::optional<std::string>& oid);
  // Loads again for the room shown.
  void reload();

  // Tracked reads.
  bool loading() const { return loading_.get(); }
  // Why no night is shown, as a translation key that says what to do (kUnavailable, kRefused, kServerFailed,
  // kUnreachable); the technical reason goes to the log. A room the broker knows no night of is no failure.
  const std::optional<std::string>& error() const { return error_.get(); }
  const std::optional<ulvicore::NightSleepDto>& night() const { return night_.get(); }
  // Loads started so far.
  int loads() const { return loads_; }

 private:
  explicit LatestNightStore(LatestNightServices services);
  void finish(std::optional<std::string> error, std::optional<ulvicore::NightSleepDto> night);
  void fail(const char* key, const std::string& reason);

  LatestNightServices services_;
  std::optional<std::optional<std::string>> shownOid_;
  int loads_ = 0;
  base::rx::Observable<bool> loading_{true, "LatestNightSummary._loading"};
  base::rx::Observable<std::optional<std::string>> error_{std::nullopt, "LatestNightSummary._error"};
  base::rx::Observable<std::optional<ulvicore::NightSleepDto>> night_{std::nullopt, "LatestNightSummary._night"};
};

}  // namespace tevra::sleep
