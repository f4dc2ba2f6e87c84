#pragma once

// The care-unit settings both server generations' roomsets carry, in the order both write them: two runs of a
// roomset member list (member_list.h), which each generation's list places among its own members. Location and
// Room are the generation's own records, found in the namespace where the list is expanded.
#include "ulvi_common/data/network/wire/member_list.h"

// The name, the place and the detection features.
#define ULVI_ROOMSET_FEATURE_MEMBERS(FIELD)                 \
  FIELD(std::optional<std::string>, label)                  \
  FIELD(std::optional<Location>, location)                  \
  FIELD(std::optional<bool>, featureFallEnabled)            \
  FIELD(std::optional<bool>, featureBedexitEnabled)         \
  FIELD(std::optional<bool>, featureLongTermMissingEnabled) \
  FIELD(std::optional<bool>, featureNoBedReturnEnabled)     \
  FIELD(std::optional<bool>, featureWanderingEnabled)       \
  FIELD(std::optional<bool>, featureCloseFollowUpEnabled)

// The reports, the time zone, the organization, the rights and the rooms. The room list is shared by copies
// and merges, never copied.
#define ULVI_ROOMSET_REPORT_AND_LIST_MEMBERS(FIELD, LIST)   \
  FIELD(std::optional<bool>, featureWeeklyReportEnabled)    \
  FIELD(std::optional<bool>, featureMonthlyReportEnabled)   \
  FIELD(std::optional<bool>, featureYearlyReportEnabled)    \
  FIELD(std::optional<std::int64_t>, weeklyReportDayOfWeek) \
  FIELD(std::optional<std::string>, timezone)               \
  FIELD(std::optional<std::string>, organizationLabel)      \
  LIST(std::vector<std::string>, authorizedUserOIDList)     \
  LIST(SharedList<Room>, roomList)
