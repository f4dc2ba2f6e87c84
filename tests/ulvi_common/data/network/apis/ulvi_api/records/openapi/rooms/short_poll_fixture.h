#pragma once

// An open API fleet short-poll answer written by hand: two roomsets, rooms with sensor links, detection
// settings and bed-exit time ranges, stays with alerts (moderation, handling, context images), follow-up
// and reports. Once its time ranges are repaired, every key the records know is in the writers' order and
// every value in the writers' form; kUnknownKeys lists the keys the records do not know (dropped when read).
// largeShortPollAnswer() grows it to a realistic fleet for the decode benchmark.
#include <cstdint>
#include <string>

#include "base/json/json.h"
#include "tests/ulvi_common/data/support/short_poll_growth.h"

namespace tevra::test::openapi_rooms {

inline constexpr const char* kShortPollAnswer = R"json({"data":{"roomsetList":[
{"oid":"rs-1","version":31,"createdAt":"2022-09-01T07:30:00.000Z","label":"Les Acacias",
 "location":{"building":"Nord","level":"1"},"featureFallEnabled":true,"featureBedexitEnabled":true,
 "featureLongTermMissingEnabled":false,"featureNoBedReturnEnabled":false,"featureWanderingEnabled":false,
 "featureCloseFollowUpEnabled":true,"featureCloseFollowUpAlways":false,"featureWeeklyReportEnabled":true,
 "featureMonthlyReportEnabled":false,"featureYearlyReportEnabled":false,"weeklyReportDayOfWeek":1,
 "timezone":"Europe/Brussels","organizationLabel":"org-est","authorizedUserOIDList":["ou-1","ou-2"],
 "roomList":[
  {"oid":"or-101","version":57,"dashboardPosition":1,"label":"101","externalID":"sotra-101",
   "authorizedUserOIDList":["ou-1"],
   "admissionList":[
    {"id":811,"inDate":"2024-01-03T10:00:00.000Z","patientExternalID":"P-811",
     "closeFollowUp":{"closeFollowUp":true,"getOutOfBed":false,"startTime":"22:00","endTime":"06:00"},
     "alert":{"version":4,"oid":"oa-1","code":1,"alertType":5,"triggerImageOID":"img-1",
      "createdAt":"2024-03-01T02:14:00.000Z","captureOID":"cap-1",
      "triggerContextImages":[
       {"oid":"ci-1","createdAt":"2024-03-01T02:13:58Z","height":240,"width":320,"code":1},
       {"oid":"ci-2","createdAt":"1709259240","height":240,"width":320,"code":2}],
      "moderation":{"createdAt":"2024-03-01T02:15:00.000Z","code":1,"trueAlert":true,"username":"mod.eva",
       "viewedVideoFrames":40,"availableVideoFrames":120}},
     "stableState":{"createdAt":"2024-03-01T02:14:00.000Z","code":40},
     "report":[{"createdAt":"2024-03-01T06:00:00.000Z","validation":"validated","type":5,"captureId":"cap-1"}],
     "version":9,"expectingHandled":true,"expectingHandledCaptureOid":"cap-1",
     "expectingHandledSinceDate":"2024-03-01T02:14:00.000Z"}],
   "lastPreviewImage":{"image":"/9j/4AAQSkZJRg==","date":"2024-02-28T12:00:00.000Z"},
   "sensor":{"status":true,"userOID":"su-101",
    "settings":{"enabled":true,"enableBedExitDetection":true,"enableBedExitDetectionType":1,"enableFollowUp":false,
     "bedExitTimeRanges":[
      {"startHourLocalTime":22,"startMinuteLocalTime":0,"endHourLocalTime":6,"endMinuteLocalTime":30},
      {"endHourLocalTime":15,"startHourLocalTime":13,"enabledDays":[1,2]}],
     "longTermMissingTimeRanges":[{"startHourLocalTime":8}],
     "environmentType":"bedroom",
     "continuousRecording":{"enableRGB":false,"captureKey":"ck-101","onMovementTrigger":true,"maximumDuration":60,
      "lastUdate":"2024-02-20T08:00:00.000Z"},
     "horizontalMirror":false,"mobile4GMode":"auto","mobile4GAPN":"apn.example"},
    "recordingCaptureOID":"rec-101","lastPolledAt":"2024-03-01T02:30:00.000Z","isOnline":1,
    "isOnlineLastChangeAt":"2024-02-29T23:00:00.000Z",
    "lastError":{"createdAt":"2024-02-10T03:00:00.000Z","code":504,"message":"camera timeout"}},
   "userSensor":{"duid":"D-101","macAddress":"00:11:22:33:44:55","algoVersion":"5.2.1","hardware":"S3",
    "ip":"10.0.1.101","ipWan":"10.0.9.101","serialNumber":"SN-0101","wanSsid":"care-net","wanSignal":-61,
    "wanChannel":36,"wanFreq":"5180","responseTimeLan":12.5,"responseTimeWlan":20.25,
    "ulvicore":{"sensorId":"7c9e6679-7425-40de-944b-e07fc1f90ae7","organizationId":7,"tags":["pilot"]}},
   "spokenTextOverride":{"fr":"chambre cent un","nl":"kamer honderd een","en":"room one oh one"},
   "state":2},
  {"oid":"or-102","version":3,"dashboardPosition":2,"label":"102","authorizedUserOIDList":[],"admissionList":[],
   "sensor":{"status":false,"userOID":"su-102",
    "settings":{"enabled":false,"enableBedExitDetection":false,"enableFollowUp":true,"bedExitTimeRanges":[]},
    "isOnline":-1}},
  {"oid":"or-103","version":12,"dashboardPosition":3,"label":"103","authorizedUserOIDList":[],
   "admissionList":[
    {"id":830,"inDate":"2024-02-15T09:00:00.000",
     "alert":{"version":2,"oid":"oa-9","alertType":4,"createdAt":"2024-03-01T01:00:00.000Z","triggerContextImages":[],
      "moderation":{"trueAlert":true},"autoHandling":{"createdAt":"2024-03-01T01:02:00.000Z"},
      "handling":{"createdAt":"2024-03-01T01:03:00.000Z","code":3,"username":"carer.luc"},
      "handled":{"createdAt":"2024-03-01T01:05:00.000Z","username":"carer.luc"}},
     "stableState":{"createdAt":"2024-03-01T01:06:00.000Z","code":30},"report":[],"version":5}],
   "sensor":{"userOID":"su-103","isOnline":0}},
  {"oid":"or-104","version":8,"dashboardPosition":4,"label":"104","authorizedUserOIDList":[],"admissionList":[],
   "sensor":{"settings":{"enabled":true,"enableFollowUp":false}},"userSensor":{"duid":"D-104"}}],
 "isReadyForMigration":false},
{"oid":"rs-2","version":4,"label":"De Linde","location":{"building":"A"},"featureFallEnabled":true,
 "timezone":"Europe/Amsterdam","organizationLabel":"org-est","authorizedUserOIDList":[],
 "roomList":[
  {"oid":"or-201","version":1,"label":"1.01","authorizedUserOIDList":[],"admissionList":[],
   "sensor":{"settings":{"enabled":true,"bedExitTimeRanges":[{"startHourLocalTime":7}]}}}]}]}})json";

// Where the answer's roomsets hold keys that the open API records do not know.
inline constexpr const char* kUnknownKeys[] = {
    "/0/featureCloseFollowUpAlways",
    "/0/roomList/0/sensor/settings/longTermMissingTimeRanges",
    "/0/roomList/0/state",
};

inline base::json::Json shortPollAnswer() { return base::json::Json::parse(kShortPollAnswer); }

// The hand-written answer grown to `rooms` rooms in roomsets of 25: each room a copy of one of the five
// above with its own identifiers, labels and versions.
inline base::json::Json largeShortPollAnswer(int rooms = 2000) {
  return growShortPollAnswer(shortPollAnswer(), rooms, "or-", 1);
}

}  // namespace tevra::test::openapi_rooms
