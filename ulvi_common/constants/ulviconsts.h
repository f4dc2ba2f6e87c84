#pragma once

// The shared code tables: user roles, and the room states, alert types and stable states (postures)
// of the open API server.
#include <array>

#include "ulvi_common/constants/code_table.h"

namespace ulvi {

// User role codes; 5 is the maker's administrators.
inline constexpr CodeTable ROLES{std::to_array<CodeEntry>({
    {"kiosk", 0},
    {"corvinta", 1},
    {"nurse", 2},
    {"doctor", 3},
    {"admin", 4},
    {"adminKarvo", 5},
    {"worker", 6},
    {"sensors", 7},
    {"electrician", 8},
    {"rasbpi", 9},
    {"moderator", 10},
    {"medAdmin", 11},
})};

// Room states of the open API server.
inline constexpr CodeTable STATES{std::to_array<CodeEntry>({
    {"NO_ADMISSION", -1},
    {"OFFLINE", 0},
    {"ONLINE", 1},
    {"FALL", 2},
    {"HANDLING", 3},
    {"WALKING", 4},
    {"AGITATED_IN_BED", 5},
    {"SLEEP", 6},
    {"AUTO_HANDLING", 7},
    {"TIMEOUT", 8},
    {"BED_EXIT", 9},
    {"BLOCKED", 10},
    {"READY", 11},
    {"SETUP", 12},
    {"LTM", 13},
    {"NBR", 14},
    {"WANDERING", 15},
})};

// Alert types of the open API server.
inline constexpr CodeTable ALERT_TYPES{std::to_array<CodeEntry>({
    {"FALL", 5},
    {"BED_EXIT", 4},
    {"ONLINE", 3},
})};

// Stable states (postures) reported by the open API server.
inline constexpr CodeTable OPENAPI_STABLE_STATE_CODES{std::to_array<CodeEntry>({
    {"unknown", -1},
    {"outOfField", 0},
    {"walking", 10},
    {"sitOnBed", 20},
    {"sitOverBed", 21},
    {"sitOnChair", 22},
    {"laidInBed", 30},
    {"agitatedInBed", 31},
    {"onFloor", 40},
    {"bedExit", 44},
    {"sensorOff", 50},
})};

}  // namespace ulvi
