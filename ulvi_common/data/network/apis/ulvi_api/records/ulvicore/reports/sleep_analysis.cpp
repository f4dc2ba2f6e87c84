#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/reports/sleep_analysis.h"

#include "ulvi_common/data/network/wire/record_definition.h"

namespace ulvicore {

ULVI_WIRE_ENUM_MEMBERS(SleepQuality, sleepQuality, {"good", "Good"}, {"agitated", "Agitated"},
                       {"interrupted", "Interrupted"})

ULVI_WIRE_FIELDS(NightSegmentDto, {"Start", &NightSegmentDto::start}, {"End", &NightSegmentDto::end},
                 {"Code", &NightSegmentDto::code})

ULVI_WIRE_FIELDS(NightSleepDto, {"Date", &NightSleepDto::date}, {"RoomId", &NightSleepDto::roomId},
                 {"RoomLabel", &NightSleepDto::roomLabel}, {"RoomsetLabel", &NightSleepDto::roomsetLabel},
                 {"SleepOnset", &NightSleepDto::sleepOnset}, {"SleepEnd", &NightSleepDto::sleepEnd},
                 {"TimeInBedMinutes", &NightSleepDto::timeInBedMinutes},
                 {"GoodSleepMinutes", &NightSleepDto::goodSleepMinutes},
                 {"AgitatedMinutes", &NightSleepDto::agitatedMinutes},
                 {"OutOfBedMinutes", &NightSleepDto::outOfBedMinutes}, {"Awakenings", &NightSleepDto::awakenings},
                 {"Falls", &NightSleepDto::falls}, {"SleepEfficiency", &NightSleepDto::sleepEfficiency},
                 {"Quality", &NightSleepDto::quality}, {"DataCoverage", &NightSleepDto::dataCoverage},
                 {"Segments", &NightSleepDto::segments})

}  // namespace ulvicore
