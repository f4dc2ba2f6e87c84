#pragma once

// A core short-poll answer written by hand: two roomsets of three rooms, with detection settings and their
// schedules, stays with an alert (moderation, handling, context images), follow-up and reports. Every key is
// in the writers' order and every value in the writers' form, so reading and writing it gives the same text.
// largeShortPollAnswer() grows it to a realistic fleet for the decode benchmark.
#include <cstdint>
#include <string>

#include "base/json/json.h"
#include "tests/ulvi_common/data/support/short_poll_growth.h"

namespace tevra::test {

inline constexpr const char* kShortPollAnswer = R"json({"data":{"roomsetList":[
{"createdAt":"2023-01-10T08:00:00.000Z","label":"Les Tilleuls","location":{"building":"B","level":"2"},
 "featureFallEnabled":true,"featureBedexitEnabled":true,"featureLongTermMissingEnabled":true,
 "featureNoBedReturnEnabled":false,"featureWanderingEnabled":false,"featureCloseFollowUpEnabled":true,
 "featureCloseFollowUpAlways":false,"featureCloseFollowUpWindowMinutes":30,"featureWeeklyReportEnabled":true,
 "featureMonthlyReportEnabled":false,"featureYearlyReportEnabled":false,"weeklyReportDayOfWeek":1,
 "timezone":"Europe/Brussels","organizationLabel":"org-nord","authorizedUserOIDList":["u-1","u-2"],
 "roomList":[
  {"createdAt":"2023-01-10T08:05:00.000Z","dashboardPosition":1,"label":"201","externalID":"EXT-201","state":3,
   "lastOrientedDate":"2024-02-01T09:30:00.000Z","lastCalibratedDate":"2024-02-01T09:45:12.123456Z",
   "lastInstalledDate":"2023-01-12T14:00:00.000","lastInstalledByUserId":"u-9","lastInstalledByName":"Ines Vale",
   "lastOrientedByUserId":"u-9","lastOrientedByName":"Ines Vale","lastCalibratedByUserId":"u-8",
   "lastCalibratedByName":"Otto Brun","authorizedUserOIDList":["u-1"],
   "admissionList":[
    {"id":4101,"inDate":"2024-01-03T10:00:00.000Z","patientExternalID":"P-77",
     "closeFollowUp":{"closeFollowUp":true,"getOutOfBed":false,"startTime":"21:00","endTime":"07:00"},
     "alert":{"oid":"al-1","id":"A-1","code":2,"alertType":1,"triggerImageOID":"img-1",
      "createdAt":"2024-03-01T02:14:00.000Z","captureOID":"cap-1",
      "triggerContextImages":[
       {"oid":"ci-1","createdAt":1709259240000,"height":240,"width":320,"code":1,"binary":"iVBORw0KGgo="},
       {"oid":"ci-2","createdAt":1709259241000,"height":240,"width":320,"code":2,"binary":"R0lGODlhAQABAA=="}],
      "moderation":{"createdAt":"2024-03-01T02:15:00.000Z","code":1,"trueAlert":true,"username":"moderator",
       "viewedVideoFrames":40,"availableVideoFrames":120},
      "handling":{"createdAt":"2024-03-01T02:16:30.000Z","code":3,"username":"carer.ana"},
      "snoozed":false,"lastCallAt":"2024-03-01T02:14:05.000Z","nextCallAt":"2024-03-01T02:19:05.000Z","version":7},
     "stableState":{"createdAt":"2024-03-01T02:20:00.000Z","code":4},
     "report":[{"createdAt":"2024-03-01T06:00:00.000Z","validation":"validated","type":1,"captureId":"cap-1"}],
     "version":12,"expectingHandled":true,"expectingHandledCaptureOid":"cap-1",
     "expectingHandledSinceDate":"2024-03-01T02:16:30.000Z"},
    {"id":3990,"inDate":"2023-06-01T10:00:00.000Z","outDate":"2023-12-20T16:00:00.000Z","patientExternalID":"P-12",
     "report":[],"version":3}],
   "lastPreviewImage":{"image":"preview-201.jpg","date":"2024-02-28T12:00:00.000Z"},
   "sensor":{"status":true,"userOID":"s-201",
    "settings":{"enableFallDetection":true,
     "fallScheduleDefinition":{"Schedule":[true,true,false],"ScheduleId":"sch-f1","scheduleBuilderType":"legacy",
      "scheduleBuilderContent":"0x1F"},
     "enableBedExitDetection":true,
     "bedExitScheduleDefinition":{"Schedule":[],"scheduleBuilderType":"gtkmm",
      "scheduleBuilderContent":"{\"alwaysEnabled\":false,\"items\":[{\"enableAllDays\":true,\"enabledDays\":[],\"startTime\":\"22:00\",\"endTime\":\"06:30\",\"start_hour\":22,\"start_minute\":0,\"end_hour\":6,\"end_minute\":30,\"alwaysEnabled\":false}]}"},
     "enableLongTermMissingDetection":true,
     "longTermMissingScheduleDefinition":{"Schedule":[],"scheduleBuilderType":"gtkmm",
      "scheduleBuilderContent":"{\"alwaysEnabled\":true,\"items\":null}"},
     "longTermMissingDurationThreshold":20,"enableNoBedReturnDetection":false,
     "noBedReturnScheduleDefinition":{"Schedule":[]},"noBedReturnDurationThreshold":45,
     "enableWanderingDetection":false,"wanderingDurationThreshold":10,"enableFollowUp":true,
     "environmentType":"bedroom","horizontalFlip":false,
     "continuousRecording":{"enableRGB":false,"captureKey":"ck-201","onMovementTrigger":true,"maximumDuration":60,
      "lastUdate":"2024-02-20T08:00:00.000Z"},
     "mobile4GMode":"auto","mobile4GAPN":"apn.example"},
    "recordingCaptureOID":"rec-201","lastPolledAt":"2024-03-01T02:30:00.000Z","isOnline":1,
    "isOnlineLastChangeAt":"2024-02-29T23:00:00.000Z",
    "lastError":{"createdAt":"2024-02-10T03:00:00.000Z","code":504,"message":"camera timeout"}},
   "userSensor":{"duid":"D-201","macAddress":"00:11:22:33:44:55","algoVersion":"5.2.1","ip":"10.0.2.201",
    "wanSignal":-61,"wanFreq":"5180","responseTimeLan":12.5},
   "spokenTextOverride":{"fr":"chambre deux cent un","nl":"kamer tweehonderd een","en":"room two oh one"},
   "migrationId":"m-201","frontstate":2,"oid":"r-201","version":41},
  {"createdAt":"2023-01-10T08:06:00.000Z","dashboardPosition":2,"label":"202","authorizedUserOIDList":[],
   "admissionList":[],
   "sensor":{"status":false,"userOID":"s-202",
    "settings":{"enableFallDetection":true,"enableBedExitDetection":false,"enableFollowUp":false},
    "isOnline":-1},
   "spokenTextOverride":{"de":"Zimmer zwei null zwei"},"frontstate":-1,"oid":"r-202","version":5},
  {"dashboardPosition":3,"label":"203","externalID":"EXT-203","authorizedUserOIDList":["u-2"],
   "admissionList":[
    {"id":4150,"inDate":"2024-02-15T09:00:00.000Z",
     "alert":{"oid":"al-9","id":"A-9","code":9,"alertType":9,"createdAt":"2024-03-01T01:00:00.000Z",
      "triggerContextImages":[],"autoHandling":{"createdAt":"2024-03-01T01:02:00.000Z"},
      "handled":{"createdAt":"2024-03-01T01:05:00.000Z","username":"carer.luc"},"snoozed":true,"version":2},
     "report":[],"version":8}],
   "sensor":{"settings":{"enableBedExitDetection":true,
     "bedExitScheduleDefinition":{"Schedule":[false],"ScheduleId":"sch-b3"},"enableFollowUp":true}},
   "frontstate":9,"oid":"r-203","version":17}],
 "migrationId":"m-rs-a","oid":"rs-a","version":102},
{"label":"De Linde","location":{"building":"A"},"featureFallEnabled":true,"featureBedexitEnabled":false,
 "timezone":"Europe/Amsterdam","organizationLabel":"org-nord","authorizedUserOIDList":[],
 "roomList":[
  {"label":"1.01","authorizedUserOIDList":[],"admissionList":[],"frontstate":0,"oid":"r-101","version":1},
  {"label":"1.02","authorizedUserOIDList":[],
   "admissionList":[{"id":5001,"inDate":"2024-02-27T11:00:00.000","report":[],"version":1}],
   "userSensor":{"duid":"D-102"},"frontstate":6,"oid":"r-102","version":4},
  {"label":"1.03","authorizedUserOIDList":[],"admissionList":[],
   "sensor":{"settings":{"enableNoBedReturnDetection":true,
     "noBedReturnScheduleDefinition":{"Schedule":[],"scheduleBuilderType":"gtkmm","scheduleBuilderContent":"{\"alwaysEnabled\":true,\"items\":null}"},
     "noBedReturnDurationThreshold":30}},
   "frontstate":14,"oid":"r-103","version":2}],
 "oid":"rs-b","version":9}]}})json";

inline base::json::Json shortPollAnswer() { return base::json::Json::parse(kShortPollAnswer); }

// The hand-written answer grown to about `rooms` rooms in roomsets of 25: each room a copy of one of the six
// above with its own identifiers, labels and versions.
inline base::json::Json largeShortPollAnswer(int rooms = 2000) {
  return growShortPollAnswer(shortPollAnswer(), rooms, "r-", 0);
}

}  // namespace tevra::test
