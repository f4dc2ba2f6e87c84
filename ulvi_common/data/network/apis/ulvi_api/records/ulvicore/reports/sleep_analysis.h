#pragma once

// The core server's analysis of a resident's nights: one record per night with its segments. The answer
// has no envelope record: the sleep summary reads each object of its `data` array as a NightSleepDto.
// Keys are capitalised on the wire ("TimeInBedMinutes"); members drop the capital.
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/ulvicore_record.h"

namespace ulvicore {

// The sleep screens tell the quality by its text form ("SleepQuality.good"), so member names stay as they are.
enum class SleepQuality { swaggerGeneratedUnknown, good, agitated, interrupted };
ULVI_WIRE_ENUM(SleepQuality, sleepQuality)

struct NightSegmentDto {
  std::optional<DateTime> start{};
  std::optional<DateTime> end{};
  std::optional<std::int64_t> code{};  // the segment's kind
  ULVI_WIRE_RECORD(NightSegmentDto)
};

struct NightSleepDto {
  std::optional<DateTime> date{};
  std::optional<std::string> roomId{};
  std::optional<std::string> roomLabel{};
  std::optional<std::string> roomsetLabel{};
  std::optional<DateTime> sleepOnset{};
  std::optional<DateTime> sleepEnd{};
  std::optional<std::int64_t> timeInBedMinutes{};
  std::optional<std::int64_t> goodSleepMinutes{};
  std::optional<std::int64_t> agitatedMinutes{};
  std::optional<std::int64_t> outOfBedMinutes{};
  std::optional<std::int64_t> awakenings{};
  std::optional<std::int64_t> falls{};
  std::optional<double> sleepEfficiency{};
  std::optional<SleepQuality> quality{};
  std::optional<double> dataCoverage{};
  std::vector<NightSegmentDto> segments{};
  ULVI_WIRE_RECORD(NightSleepDto)
};

}  // namespace ulvicore
