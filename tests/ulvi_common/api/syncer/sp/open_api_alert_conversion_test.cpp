#include "ulvi_common/api/syncer/sp/open_api_alert_conversion.h"

#include <gtest/gtest.h>

#include "base/json/json.h"
#include "tests/ulvi_common/api/syncer/sp/alert_sync_fixture.h"
#include "ulvi_common/core/models/observables/model_time.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/ng_alert.h"

namespace ulvi::sp::test {
namespace {

using base::json::Json;

class OpenApiAlertConversionTest : public AlertSyncTest {
 protected:
  const OpenApiAlertContext context{"https://open.example.com", "org-a", nullptr};

  static openapi::NGAlert record(std::string id, wire::DateTime date, std::int64_t type, std::string fallId) {
    openapi::NGAlert r;
    r.id = std::move(id);
    r.date = date;
    r.type = type;
    r.fallid = std::move(fallId);
    return r;
  }
};

TEST_F(OpenApiAlertConversionTest, AFallGroupIsBuiltFromItsStrongestEarliestRecord) {
  auto exit1000 = record("e", at(10, 0), 4, "F");
  auto fall1002 = record("f1", at(10, 2), 5, "F");
  auto fall1005 = record("f2", at(10, 5), 5, "F");
  fall1005.hasVideo = true;
  auto single = record("s", at(9, 0), 5, "");
  single.validation = "FA";
  single.detection = "TD";
  const auto alerts = groupAlertsByFallId({fall1005, single, exit1000, fall1002}, context);

  ASSERT_EQ(alerts.size(), 2u);
  const auto& parent = *alerts[0];
  EXPECT_EQ(parent.id(), "f1");
  EXPECT_EQ(parent.type(), AlertType::fall);
  EXPECT_EQ(parent.date(), at(10, 0));
  ASSERT_TRUE(parent.children());
  ASSERT_EQ(parent.children()->size(), 2u);
  EXPECT_EQ((*parent.children())[0]->id(), "e");
  EXPECT_EQ((*parent.children())[1]->id(), "f2");
  EXPECT_TRUE(parent.hasVideo());
  EXPECT_TRUE(parent.videoAvailable());
  EXPECT_EQ(parent.apiType(), ApiType::openAPI);
  EXPECT_EQ(parent.instanceUrl(), "https://open.example.com");
  EXPECT_EQ(parent.organizationLabel(), "org-a");

  EXPECT_EQ(alerts[1]->id(), "s");
  EXPECT_EQ(alerts[1]->status(), "FA");  // a validation is taken as given
  EXPECT_EQ(alerts[1]->children(), AlertList{});
}

TEST_F(OpenApiAlertConversionTest, EqualStrengthsKeepTheEarliestAndTheParentsIdIsNoChild) {
  const auto weak = groupAlertsByFallId({record("b", at(10, 5), 9, "F"), record("a", at(10, 0), 9, "F")}, context);
  ASSERT_EQ(weak.size(), 1u);
  EXPECT_EQ(weak[0]->id(), "a");
  EXPECT_EQ(weak[0]->type(), AlertType::unknown);

  auto withVideo = record("same", at(10, 0), 5, "G");
  withVideo.hasVideo = true;
  withVideo.videoAvailable = false;
  auto childVideo = record("same", at(10, 1), 4, "G");
  childVideo.hasVideo = true;
  const auto same = groupAlertsByFallId({withVideo, childVideo}, context);
  ASSERT_EQ(same.size(), 1u);
  EXPECT_EQ(same[0]->children(), AlertList{});
  EXPECT_TRUE(same[0]->hasVideo());
  EXPECT_FALSE(same[0]->videoAvailable());  // a parent with video keeps its own availability
}

TEST_F(OpenApiAlertConversionTest, AMapConvertsItsValuesByTheirKeys) {
  const Json row = Json::parse(R"({
    "id": "a1", "date": "2026-03-02T10:00:00.000Z", "type": 5, "room": "101", "roomset": "East",
    "roomsetOid": "rs1", "organizationlabel": "org-b", "istest": true, "twiliolist": [{"to": "x"}],
    "fallid": "F", "moderationResult": false, "handled_by": "ann", "handled_code": "42",
    "handledDate": "2026-03-02T10:05:00Z", "taken_in_charge_at": "not a date", "endedAt": null,
    "detection": "ND", "hasVideo": true, "videoAvailable": true})");
  const auto alert = createObservableAlertFromOpenApiMap(row, context);
  EXPECT_EQ(alert->id(), "a1");
  EXPECT_EQ(alert->date(), at(10, 0));
  EXPECT_EQ(alert->type(), AlertType::fall);
  EXPECT_EQ(alert->room(), "101");
  EXPECT_EQ(alert->roomset(), "East");
  EXPECT_EQ(alert->roomsetOid(), "rs1");
  EXPECT_EQ(alert->organizationLabel(), "org-b");
  EXPECT_TRUE(alert->isTest());
  ASSERT_TRUE(alert->twilioList());
  EXPECT_EQ(alert->twilioList()->size(), 1u);
  EXPECT_EQ(alert->fallId(), "F");
  EXPECT_EQ(alert->moderationResult(), false);
  EXPECT_EQ(alert->handledBy(), "ann");
  EXPECT_EQ(alert->handledCode(), 42);
  EXPECT_EQ(alert->alertHandlingCreatedAt(), at(10, 5));
  EXPECT_EQ(alert->takenInChargeAt(), std::nullopt);  // unreadable secondary dates are none
  EXPECT_EQ(alert->endedAt(), std::nullopt);
  EXPECT_EQ(alert->status(), "No Detection");
  EXPECT_TRUE(alert->hasVideo());
  EXPECT_TRUE(alert->videoAvailable());

  const auto bare = createObservableAlertFromOpenApiMap(Json::parse(R"({"type": 99, "handledCode": 4.5})"), context);
  EXPECT_EQ(bare->type(), AlertType::unknown);
  EXPECT_EQ(bare->handledCode(), std::nullopt);
  EXPECT_EQ(bare->status(), "Unknown");
  EXPECT_EQ(bare->organizationLabel(), "org-a");
  EXPECT_EQ(bare->room(), std::nullopt);
  EXPECT_EQ(instantOf(bare->date()), clock_.now());  // no date: now
}

TEST_F(OpenApiAlertConversionTest, DetectionCodesMapExactly) {
  const std::vector<std::pair<std::optional<std::string>, std::string>> table = {
      {"TD", "True Detection"}, {"True Detection", "True Detection"},
      {"FA", "False Alert"},    {"False Alert", "False Alert"},
      {"ND", "No Detection"},   {"No Detection", "No Detection"},
      {"UN", "Unconfirmed"},    {"Unconfirmed", "Unconfirmed"},
      {"nd", "Unknown"},        {"", "Unknown"},
      {std::nullopt, "Unknown"}};
  for (const auto& [detection, status] : table) EXPECT_EQ(mapDetectionToStatus(detection), status);
}

TEST_F(OpenApiAlertConversionTest, ABatchSkipsTheRowsThatDoNotReadAndConvertsTheRest) {
  const Json rows = Json::parse(R"([
    {"id": "good1", "date": "2026-03-02T10:00:00Z", "type": 4},
    {"id": "badDate", "date": "yesterday", "type": 4},
    {"id": "badType", "date": "2026-03-02T10:00:00Z", "type": "5"},
    {"id": 7, "date": "2026-03-02T10:00:00Z"},
    "not an alert",
    {"id": "good2", "validation": "False Alert", "detection": "TD"}])");
  const auto alerts = convertOpenApiAlertMaps(rows, context);
  ASSERT_EQ(alerts.size(), 2u);
  EXPECT_EQ(alerts[0]->id(), "good1");
  EXPECT_EQ(alerts[1]->id(), "good2");
  EXPECT_EQ(alerts[1]->status(), "False Alert");  // validation wins over detection

  const auto lines = takeAlertLines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_NE(lines[0].find("badDate"), std::string::npos);
  EXPECT_NE(lines[1].find("badType"), std::string::npos);
  EXPECT_NE(lines[2].find("alert 7 "), std::string::npos);
  EXPECT_NE(lines[3].find("(no id)"), std::string::npos);
  EXPECT_TRUE(convertOpenApiAlertMaps(Json::object(), context).empty());
}

}  // namespace
}  // namespace ulvi::sp::test
