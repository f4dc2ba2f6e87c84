#pragma once

// The alert statistics of one organization over one period, the same whichever server produced them.
// Built by code from the server records, never read from JSON. Alert kinds: fall (an estimated count), BE
// (bed exit), LTM (long-term missing), NBR (no bed return).

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/json/json_fwd.h"
#include "ulvi_common/data/network/wire/date_time.h"

namespace ulvi {

// A duration split into parts.
struct TimeData {
  std::int64_t days = 0;
  std::int64_t hours = 0;
  std::int64_t minutes = 0;
  std::optional<std::int64_t> seconds{};

  base::json::Json toJson() const;
  std::string toString() const;
  std::size_t hash() const;
  // "1h 30m", "2d 5s"; zero and negative parts are left out; nothing left gives "0s".
  std::string toDisplayString() const;
  bool operator==(const TimeData&) const = default;
};

struct SimpleStatsModel {
  std::optional<TimeData> average{};
  std::optional<TimeData> median{};
  std::optional<TimeData> standardDeviation{};

  base::json::Json toJson() const;
  std::string toString() const;
  std::size_t hash() const;
  bool operator==(const SimpleStatsModel&) const = default;
};

struct RoomAlertsModel {
  std::optional<std::string> roomOid{};
  std::optional<std::string> roomName{};
  std::optional<std::string> roomsetOid{};
  std::optional<std::string> roomsetLabel{};
  std::optional<std::int64_t> estimatedFallsCount{};
  std::optional<TimeData> fallRate{};
  std::optional<std::int64_t> totalBEAlerts{};
  std::optional<std::int64_t> totalLTMAlerts{};
  std::optional<std::int64_t> totalNBRAlerts{};

  base::json::Json toJson() const;
  std::string toString() const;
  std::size_t hash() const;
  bool operator==(const RoomAlertsModel&) const = default;
};

// Orders date-times by instant within each kind (UTC first, then local wall-clock values).
struct DateTimeLess {
  bool operator()(const wire::DateTime& a, const wire::DateTime& b) const {
    return a.utc != b.utc ? a.utc : a.micros < b.micros;
  }
};
using DateCounts = std::map<wire::DateTime, std::int64_t, DateTimeLess>;

// Alert counts per day.
struct EventHistoryData {
  std::vector<std::string> dates{};  // the days of the period as the server names them
  std::optional<DateCounts> fall{};
  std::optional<DateCounts> be{};
  std::optional<DateCounts> ltm{};
  std::optional<DateCounts> nbr{};

  base::json::Json toJson() const;
  std::string toString() const;
  std::size_t hash() const;
  bool operator==(const EventHistoryData&) const = default;
};

// Alert counts per hour of the day; the count lists run parallel to `hours`.
struct HourlyDistributionData {
  std::optional<std::vector<std::string>> hours{};
  std::optional<std::vector<std::int64_t>> fall{};
  std::optional<std::vector<std::int64_t>> be{};
  std::optional<std::vector<std::int64_t>> ltm{};
  std::optional<std::vector<std::int64_t>> nbr{};

  base::json::Json toJson() const;
  std::string toString() const;
  std::size_t hash() const;
  bool operator==(const HourlyDistributionData&) const = default;
};

struct StatisticsGraphData {
  std::optional<EventHistoryData> eventHistory{};
  std::optional<HourlyDistributionData> hourlyDistribution{};

  base::json::Json toJson() const;
  std::string toString() const;
  std::size_t hash() const;
  bool operator==(const StatisticsGraphData&) const = default;
};

// The statistics of one organization over one period from one server. Not changed once built (a changed
// statistic is a new record, held by shared pointer); no equality beyond identity, no JSON form.
struct StatisticsModel {
  std::optional<std::int64_t> estimatedFallsCount{};
  std::optional<std::int64_t> totalBEAlerts{};
  std::optional<std::int64_t> totalLTMAlerts{};
  std::optional<std::int64_t> totalNBRAlerts{};
  std::optional<SimpleStatsModel> callResponseTime{};
  std::optional<SimpleStatsModel> alertResponseTime{};
  std::vector<RoomAlertsModel> roomAlerts{};
  std::optional<StatisticsGraphData> graphData{};
  // Roomset key to a JSON object of figures; absent when the server gave none.
  std::shared_ptr<const base::json::Json> statisticsByRoomset{};

  // Statistics not loaded yet: zero totals, all-zero response times, empty chart data.
  static std::shared_ptr<const StatisticsModel> empty();
};

using StatisticsModelPtr = std::shared_ptr<const StatisticsModel>;

}  // namespace ulvi
