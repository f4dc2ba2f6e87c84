// The core server's alert rows and their children as observable alerts.
#include "ulvi_common/api/syncer/sp/alert/ulvicore_alert.h"

#include <gtest/gtest.h>

#include "base/json/json.h"
#include "tests/ulvi_common/api/syncer/sp/alert/alert_syncer_fixture.h"

namespace ulvi::syncer::test {
namespace {

using base::json::Json;

class UlviCoreAlertTest : public AlertSyncerTest {};

const wire::DateTime kLastMinuteOf2025 = wire::dateTimeOf({2025, 12, 31, 23, 59, 0, 0}, false);

TEST_F(UlviCoreAlertTest, RowsReadByTheirFallbacks) {
  struct Case {
    const char* name;
    Json row;
    std::function<void(const UlviCoreAlert&)> check;
  };
  const Json base{{"id", "a1"}, {"type", 5}, {"date", "2026-03-02T08:00:00.000Z"}};
  auto with = [&](Json extra) {
    Json row = base;
    row.update(extra);
    return row;
  };
  const Case cases[] = {
      {"an empty id takes the capture id", with({{"id", ""}, {"video", "cap-9"}}),
       [](const UlviCoreAlert& a) {
         EXPECT_EQ(a.id(), "cap-9");
         EXPECT_EQ(a.video(), "cap-9");
         EXPECT_EQ(a.ulvicoreAlertId(), std::nullopt);
         EXPECT_EQ(a.ulvicoreCaptureId(), "cap-9");
       }},
      {"no validation is unconfirmed", base,
       [](const UlviCoreAlert& a) {
         EXPECT_EQ(a.status(), "UN");
         EXPECT_FALSE(a.isValidated());
       }},
      {"a verdict validates", with({{"validation", "TD"}}),
       [](const UlviCoreAlert& a) { EXPECT_TRUE(a.isValidated()); }},
      {"a text TRUE is true", with({{"moderationResult", "TRUE"}}),
       [](const UlviCoreAlert& a) { EXPECT_EQ(a.moderationResult(), true); }},
      {"a text no is false", with({{"moderationResult", "no"}}),
       [](const UlviCoreAlert& a) { EXPECT_EQ(a.moderationResult(), false); }},
      {"a number is false", with({{"moderationResult", 1}}),
       [](const UlviCoreAlert& a) { EXPECT_EQ(a.moderationResult(), false); }},
      {"null is none", with({{"moderationResult", nullptr}}),
       [](const UlviCoreAlert& a) { EXPECT_EQ(a.moderationResult(), std::nullopt); }},
      {"a day-first date is local", with({{"date", "31/12/2025 23:59:00"}}),
       [](const UlviCoreAlert& a) { EXPECT_EQ(a.date(), kLastMinuteOf2025); }},
      {"an unreadable date is the local epoch", with({{"date", "yesterday"}}),
       [](const UlviCoreAlert& a) {
         EXPECT_EQ(a.date(), (wire::DateTime{0, false}));
       }},
      {"empty covering id and group key are none", with({{"coveringAlertId", ""}, {"groupKey", ""}}),
       [](const UlviCoreAlert& a) {
         EXPECT_EQ(a.coveringAlertId(), std::nullopt);
         EXPECT_EQ(a.groupKey(), std::nullopt);
       }},
      {"a recording gives the video flags", with({{"s3MP4", "captures/c.mp4"}}),
       [](const UlviCoreAlert& a) {
         EXPECT_TRUE(a.hasVideo());
         EXPECT_TRUE(a.videoAvailable());
       }},
      {"children keep their own fixed values, a month-first date included",
       with({{"children",
              {{{"id", "c1"},
                {"date", "12/31/2025 23:59:00"},
                {"type", 4},
                {"roomset", "Wing"},
                {"room", "r1"},
                {"organizationLabel", "care"},
                {"video", "cap-c1"},
                {"hasVideo", true},
                {"twilio_list", {{{"to", "+32"}}}}}}}}),
       [](const UlviCoreAlert& a) {
         ASSERT_TRUE(a.children());
         ASSERT_EQ(a.children()->size(), 1u);
         const ObservableAlert& child = *a.children()->front();
         EXPECT_EQ(child.date(), kLastMinuteOf2025);
         EXPECT_EQ(child.video(), "cap-c1");
         EXPECT_TRUE(child.hasVideo());
         EXPECT_EQ(child.twilioList()->size(), 1u);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto alert = UlviCoreAlert::fromJson(c.row, "https://core.test");
    EXPECT_EQ(alert->apiType(), ApiType::ulvicore);
    EXPECT_EQ(alert->instanceUrl(), "https://core.test");
    c.check(*alert);
  }
}

TEST_F(UlviCoreAlertTest, RowsWithAMissingOrMistypedValueDoNotConvert) {
  const Json rows[] = {
      Json{{"id", "a1"}},                                               // no type
      Json{{"id", 7}, {"type", 5}},                                     // a number for a text
      Json{{"id", "a1"}, {"type", 5}, {"hasVideo", "yes"}},             // a text for a bool
      Json{{"id", "a1"}, {"type", 5}, {"children", {{{"id", "c1"}}}}},  // a child without its required values
      Json{{"id", "a1"},
           {"type", 5},
           {"children",
            {{{"id", "c1"},
              {"date", "x"},
              {"type", 4},
              {"roomset", "W"},
              {"room", "r"},
              {"organizationLabel", "o"},
              {"video", "v"},
              {"twiliolist", "not a list"}}}}},
  };
  for (const Json& row : rows) {
    SCOPED_TRACE(row.dump());
    EXPECT_ANY_THROW(UlviCoreAlert::fromJson(row, "https://core.test"));
  }
}

TEST_F(UlviCoreAlertTest, AnUnreadableRowIsSkippedAndTheRestOfThePageMerges) {
  makeCurrent(addOrganization("care", true));
  coreRows = {coreRow(1, 5), Json{{"id", "broken"}, {"date", "2026-03-02T08:00:00Z"}}, coreRow(3, 7)};
  serve();
  auto broker = make(brokerUrl);
  settle(*broker);
  EXPECT_EQ(alerts->alerts().size(), 2u);
  EXPECT_EQ(logged("❌ Error parsing UlviCore alert broken"), 1u);
}

}  // namespace
}  // namespace ulvi::syncer::test
