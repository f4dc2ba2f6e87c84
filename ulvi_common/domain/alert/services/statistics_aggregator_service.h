#pragma once

// Sums per-roomset statistics over the roomsets the user selected, within one backend or across several.
// Stateless; a missing roomset or a figure of an unexpected type counts as 0.

#include <cstdint>
#include <string>
#include <vector>

#include "base/json/json_fwd.h"

namespace ulvi {

struct AggregatedStatistics {
  std::int64_t total = 0;
  std::int64_t falls = 0;
  std::int64_t bedExits = 0;
  std::int64_t nbr = 0;
  std::int64_t ltm = 0;

  std::string toString() const;
  bool operator==(const AggregatedStatistics&) const = default;
};

class StatisticsAggregatorService {
 public:
  // `byRoomset`: roomset key to an object of figures ("totalCount", "fallCount", "bedExitCount", "nbrCount",
  // "ltmCount"). An empty selection sums every roomset; a selection counts each roomset once.
  AggregatedStatistics aggregateStatistics(const std::vector<std::string>& selectedRoomsets,
                                           const base::json::Json& byRoomset) const;
  // `byBackend`: backend name to the input of that backend; a roomset present in two backends counts twice.
  AggregatedStatistics aggregateMultipleBackends(const std::vector<std::string>& selectedRoomsets,
                                                 const base::json::Json& byBackend) const;

  // A figure as an integer: integers unchanged, floating point truncated, text parsed, anything else 0.
  static std::int64_t figure(const base::json::Json& figures, const char* key);
};

}  // namespace ulvi
