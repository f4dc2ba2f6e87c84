#pragma once

// A core alert report answer of the shape the recent alert fetch receives: one page of 200 rows, with full
// and sparse rows, counts with nested distributions, paging and filters. Every key is in the writers' order
// and every value in the writers' form, so reading and writing it gives the same text. ngAlertsAnswer(n)
// gives n rows, for the decode benchmark as well.
#include <cstddef>
#include <cstdio>
#include <string>

#include "base/json/json.h"

namespace tevra::test {

// A full row: every one of the 38 keys.
inline base::json::Json fullNgAlertItem(std::size_t i) {
  char id[40];
  char date[40];
  std::snprintf(id, sizeof id, "6601f2a9c1e4b2%06zu", i);
  std::snprintf(date, sizeof date, "2024-03-%02zuT%02zu:%02zu:00.000Z", 1 + i % 28, i % 24, i % 60);
  base::json::Json item = base::json::Json::parse(R"({"id":"","date":"","type":1,"room":"201","roomset":"Les Tilleuls",
    "roomOID":"r-201","externalID":"EXT-201","organizationLabel":"org-nord","validation":"validated","r":"Y",
    "moderation":"true_alert","t":"F","n":"2","moderationCode":"11","moderationCodeStr":"FALL_CONFIRMED",
    "moderationResult":"true","moderationUser":"moderator.lea","hasVideo":true,"fallInVideo":true,
    "requalifyAsFall":false,"algoVersion":"5.2.1","vorpenVersion":"1.8.0","tags":"night,bathroom",
    "sensor":"s-201","s3MP4":"captures/cap-1.mp4","s3TI":"captures/cap-1.jpg","roomsetOID":"rs-a",
    "alertTriggerImageOID":"img-1","detection":"fall","videoAvailable":true,"isTest":false,
    "moderationDate":"2024-03-01T02:15:00.000Z","handledDate":"2024-03-01T02:16:30.250Z","fallId":"f-1",
    "coveringAlertId":"6601f2a9c1e4b2000000","groupKey":"r-201/2024-03-01","clientHiddenAt":"2024-03-02T08:00:00.000",
    "clientHiddenBy":"carer.ana"})");
  item["id"] = id;
  item["date"] = date;
  return item;
}

// A sparse row, as the server sends for an alert nobody moderated yet.
inline base::json::Json sparseNgAlertItem(std::size_t i) {
  char id[32];
  std::snprintf(id, sizeof id, "6601f2a9c1e4b2%06zu", i);
  return base::json::Json{{"id", id},
                          {"date", "2024-03-01T03:00:00.123456Z"},
                          {"type", 3},
                          {"room", "102"},
                          {"roomset", "Les Acacias"},
                          {"hasVideo", false},
                          {"detection", "ltm"},
                          {"isTest", false}};
}

inline base::json::Json ngAlertsAnswer(std::size_t count) {
  base::json::Json alerts = base::json::Json::array();
  for (std::size_t i = 0; i < count; ++i) alerts.push_back(i % 3 == 2 ? sparseNgAlertItem(i) : fullNgAlertItem(i));
  base::json::Json data{{"alerts", std::move(alerts)}};
  data.update(base::json::Json::parse(R"({
    "pagination":{"page":1,"perPage":200,"totalCount":1234,"totalPages":7,"hasNextPage":true,"hasPrevPage":false},
    "filters":{"org":"org-nord","since":"2024-03-01T00:00:00Z","to":"now"},
    "statistics":{"totalCount":1234,"fallCount":40,"bedExitCount":700,"nbrCount":94,"ltmCount":400,
      "hourlyDistribution":{"0":12,"1":{"fall":2,"be":[1,2.5]},"23":null},
      "typeDistribution":{"fall":40,"bedExit":700,"nested":{"deep":[true,"x"]}}},
    "compact":true,"compact_skipped":12,"compact_reason":"too_many_alerts"})"));
  return base::json::Json{{"data", std::move(data)}, {"status", 200}, {"message", "OK"}, {"code", 0}};
}

}  // namespace tevra::test
