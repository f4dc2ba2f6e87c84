// The core server's alert rows and their children as observable alerts.
#include "ulvi_common/api/syncer/sp/alert/ulvicore_alert.h"

#include <gtest/gtest.h>

#include "base/json/json.h"
#include "tests/ulvi_common/api/syncer/sp/alert/alert_syncer_fixture.h"
#include "tests/ulvi_common/data/network/apis/ulvi_api/records/ulvicore/reports/ng_alerts_fixture.h"

namespace ulvi::syncer::test {
namespace {

using base::json::Json;

// Covers two routes from a core report to alerts: fromJson over the JSON map of one row, and
// decodeUlviCoreReportPage over a page's raw text followed by fromRow. Tables of small rows pin
// the fallbacks and failures of the first route, which then serves as the reference the second is
// compared with, row by row. The base fixture's captured log is part of that comparison, because
// fromJson prints its date errors while the page decoder returns them. The last test runs a whole
// sync against the loopback server.
class UlviCoreAlertTest : public AlertSyncerTest {};

// The false marks a time without a zone, read as local. Both "31/12/2025 23:59:00" on a row and
// "12/31/2025 23:59:00" on a child must give this value.
const wire::DateTime kLastMinuteOf2025 = wire::dateTimeOf({2025, 12, 31, 23, 59, 0, 0}, false);

TEST_F(UlviCoreAlertTest, RowsReadByTheirFallbacks) {
  struct Case {
    const char* name;
    Json row;
    std::function<void(const UlviCoreAlert&)> check;
  };
  // Enough for a row to convert, so each case shows the effect of just the keys it adds or
  // replaces.
  const Json base{{"id", "a1"}, {"type", 5}, {"date", "2026-03-02T08:00:00.000Z"}};
  // Works on a copy, so cases do not affect each other. update replaces keys already there: the
  // first case gives id "", video "cap-9", and type and date as in base.
  auto with = [&](Json extra) {
    Json row = base;
    row.update(extra);
    return row;
  };
  const Case cases[] = {
      {"an empty id takes the capture id", with({{"id", ""}, {"video", "cap-9"}}),
       [](const UlviCoreAlert& a) {
         // id() falls back to the capture id, but ulvicoreAlertId() stays empty, so code that
         // needs the server's own alert id can still tell that there was none.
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
      {"an unreadable date is the local epoch, and undated", with({{"date", "yesterday"}}),
       [](const UlviCoreAlert& a) {
         // date() has a value even when nothing could be read, so a caller must ask isUndated() to
         // tell this placeholder from a real date.
         EXPECT_EQ(a.date(), (wire::DateTime{0, false}));
         EXPECT_TRUE(a.isUndated());
       }},
      {"no date is the local epoch, and undated", Json{{"id", "a1"}, {"type", 5}},
       [](const UlviCoreAlert& a) {
         EXPECT_EQ(a.date(), (wire::DateTime{0, false}));
         EXPECT_TRUE(a.isUndated());
       }},
      {"a readable date is a date", base, [](const UlviCoreAlert& a) { EXPECT_FALSE(a.isUndated()); }},
      {"empty covering id and group key are none", with({{"coveringAlertId", ""}, {"groupKey", ""}}),
       [](const UlviCoreAlert& a) {
         EXPECT_EQ(a.coveringAlertId(), std::nullopt);
         EXPECT_EQ(a.groupKey(), std::nullopt);
       }},
      {"a recording gives the video flags", with({{"s3MP4", "captures/c.mp4"}}),
       [](const UlviCoreAlert& a) {
         // The row has no hasVideo key; the recording's path alone turns both flags on.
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
         // The child's date is written month first, while the row case above is day first; the two
         // orders are not interchangeable between rows and children.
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
  // The first row shows that type is required, whereas the table above shows that a missing date
  // is not.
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
    // A failed conversion throws and hands back no partly filled alert. The kind of exception is
    // left open here; its message is compared in the page test below.
    EXPECT_ANY_THROW(UlviCoreAlert::fromJson(row, "https://core.test"));
  }
}

// Everything the conversion sets, children included.
std::string shown(const ObservableAlert& a) {
  std::string text = a.toString() + "\nvideo: " + a.video() + "\nroomOid: " + a.roomOid().value_or("-") +
                     "\ncovering: " + a.coveringAlertId().value_or("-") +
                     "\nvalidated: " + (a.isValidated() ? "yes" : "no");
  // Children are held as ObservableAlert, so the cast decides whether there is an externalID to
  // show; an alert of another type just goes without that line.
  if (const auto* core = dynamic_cast<const UlviCoreAlert*>(&a)) text += "\nexternalID: " + core->externalID();
  // The recursion puts every level of children into the text, so one string comparison covers the
  // whole tree.
  if (a.children())
    for (const auto& child : *a.children()) text += "\nchild: " + shown(*child);
  return text;
}

// A page's text decoded on a worker gives the rows that the JSON map of each row gives: the same alerts, the
// same failures, the same date errors.
TEST_F(UlviCoreAlertTest, APageDecodedFromItsTextGivesTheAlertsOfItsRowsAsMaps) {
  const Json child{
      {"id", "c1"},   {"date", "12/31/2025 23:59:00"}, {"type", 4},      {"roomset", "W"},
      {"room", "r1"}, {"organizationLabel", "care"},   {"video", "cap"}, {"twilioList", {{{"to", "+32"}}}}};
  // Keeps the valid "twilioList" and adds a text under the other spelling, so a good value under
  // one key does not hide a bad one under the other.
  Json badChild = child;
  badChild["twiliolist"] = "no";
  // Some rows give one value under two spellings, such as a6 with an empty "s3mp4" beside "s3MP4".
  // The type of a8 is the largest signed 64-bit integer, so a narrower or floating-point read
  // would change it.
  const std::vector<Json> rows = {
      tevra::test::fullNgAlertItem(1),
      tevra::test::sparseNgAlertItem(2),
      Json{{"id", ""}, {"video", "cap-9"}, {"type", 5}, {"date", "31/12/2025 23:59:00"}},
      Json{{"id", "a4"}, {"type", 5}, {"date", "yesterday"}, {"alertHandlingCreatedAt", "later"}},
      Json{{"id", "a5"}, {"type", 5}, {"date", 42}, {"moderationResult", "TRUE"}, {"clientHiddenAt", 7}},
      Json{{"id", "a6"}, {"type", 5}, {"s3mp4", ""}, {"s3MP4", "c.mp4"}, {"hasvideo", false}, {"roomset_oid", "o"}},
      Json{{"id", "a7"}, {"type", 5}, {"children", {child, child}}, {"twilio_list", {1, {{"to", "x"}}}}},
      Json{{"id", "a8"}, {"type", 9223372036854775807LL}, {"fallid", "f"}, {"roomOid", "r"}, {"isTest", true}},
      // Rows that do not convert.
      Json{{"id", "b1"}},
      Json{{"id", 7}, {"type", 5}},
      Json{{"id", "b3"}, {"type", 5}, {"hasVideo", "yes"}, {"date", "never"}},
      Json{{"id", "b4"}, {"type", 5}, {"children", {{{"id", "c1"}}}}},
      Json{{"id", "b5"}, {"type", 5}, {"children", {badChild}}},
      Json{{"id", "b6"}, {"type", "5"}},
      Json("not a row"),
  };
  // The page is put together as text because a Json object cannot hold the same key twice, which
  // the row added at the end needs.
  std::string text = R"({"data":{"alerts":[)";
  for (std::size_t i = 0; i < rows.size(); ++i) text += (i ? "," : "") + rows[i].dump();
  // A key given twice keeps its last value, null included, as in a JSON map.
  text += R"(,{"id":"d1","type":1,"type":5,"room":"x","room":null,"id":"d2"}]}})";
  // The reference comes from the same text rather than from rows, so it includes the added row,
  // which reads here as id "d2", type 5 and a null room. The 15 rows above thus become 16.
  const Json asMap = Json::parse(text);
  const auto page = decodeUlviCoreReportPage(text);
  ASSERT_TRUE(page);
  ASSERT_EQ(page->rows.size(), rows.size() + 1);
  for (std::size_t i = 0; i < page->rows.size(); ++i) {
    const Json& row = asMap["data"]["alerts"][i];
    SCOPED_TRACE(row.dump());
    const auto& decoded = page->rows[i];
    // Taken just before fromJson, which prints its date errors as it goes. The page was decoded
    // before the loop, so the difference counts this row's errors alone.
    const std::size_t logsBefore = logged("Error parsing");
    std::string error;
    std::shared_ptr<UlviCoreAlert> expected;
    try {
      expected = UlviCoreAlert::fromJson(row, "https://core.test");
    } catch (const std::exception& e) {
      error = e.what();
    }
    EXPECT_EQ(decoded.dateErrors.size(), logged("Error parsing") - logsBefore);
    // At least once rather than exactly once, since an earlier row may have printed the same line.
    for (const std::string& line : decoded.dateErrors) EXPECT_GE(logged(line), 1u);
    // A row that does not convert keeps its place in the page, with its error and no row, so index
    // i means the same row on both sides. The message must match what fromJson threw.
    if (!expected) {
      EXPECT_FALSE(decoded.row);
      EXPECT_EQ(decoded.error, error);
      continue;
    }
    ASSERT_TRUE(decoded.row);
    // This is the id as sent, before any fallback: the row with id "" and video "cap-9" has ""
    // here, while its alert's id() is "cap-9".
    EXPECT_EQ(decoded.id, row["id"].get<std::string>());
    EXPECT_EQ(shown(*UlviCoreAlert::fromRow(*decoded.row, "https://core.test")), shown(*expected));
  }
}

// What the full fetch reads of a page besides its rows, and the texts that give no page.
TEST_F(UlviCoreAlertTest, APageDecodedFromItsTextKeepsWhatTheFetchReads) {
  struct Case {
    const char* text;
    // Whether a page comes back at all. Valid JSON is not enough: "[1]" gives none, while an
    // object whose alerts are unusable still gives a page that says so through the next two
    // fields.
    bool page;
    bool list;
    const char* alertsType;
    // Empty means not known, which differs from a total of 0; 1.5 is not rounded but counts as not
    // known.
    std::optional<std::int64_t> total;
    std::optional<bool> next;
    bool compact;
    std::int64_t skipped;
    std::optional<std::string> reason;
  };
  // Values of the wrong type do not fail the page, they fall back: hasNextPage "no" to none,
  // compact 1 to false, compact_skipped "3" to 0. A compact_reason that is a text is kept as it
  // is, and an object is kept as its JSON text.
  const Case cases[] = {
      {"not json", false, false, "", {}, {}, false, 0, {}},
      {"[1]", false, false, "", {}, {}, false, 0, {}},
      {R"({"data":{"alerts":null}})", true, false, "null", {}, {}, false, 0, {}},
      {R"({"data":{"alerts":{}}})", true, false, "object", {}, {}, false, 0, {}},
      {R"({"data":[]})", true, false, "null", {}, {}, false, 0, {}},
      {R"({"data":{"alerts":[],"pagination":{"totalCount":12,"hasNextPage":false},"compact":true,)"
       R"("compact_skipped":3,"compact_reason":{"why":1}}})",
       true, true, "array", 12, false, true, 3, R"({"why":1})"},
      {R"({"data":{"alerts":[],"pagination":{"totalCount":1.5,"hasNextPage":"no"},"compact":1,)"
       R"("compact_skipped":"3","compact_reason":"full"}})",
       true, true, "array", std::nullopt, std::nullopt, false, 0, "full"},
      // The last "data" counts; a number beyond 64 bits, which simdjson refuses, still reads.
      {R"({"data":{"alerts":7},"data":{"alerts":[{"id":"a","type":1,"n":123456789012345678901234567890}]}})",
       true,
       true,
       "array",
       {},
       {},
       false,
       0,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto page = decodeUlviCoreReportPage(c.text);
    ASSERT_EQ(page.has_value(), c.page);
    if (!page) continue;
    EXPECT_EQ(page->alertsIsList, c.list);
    EXPECT_EQ(page->alertsType, c.alertsType);
    EXPECT_EQ(page->totalCount, c.total);
    EXPECT_EQ(page->hasNextPage, c.next);
    EXPECT_EQ(page->compact, c.compact);
    EXPECT_EQ(page->compactSkipped, c.skipped);
    EXPECT_EQ(page->compactReason, c.reason);
    // The length is that of the whole text in bytes, not the number of rows: {"data":[]} gives 11.
    EXPECT_EQ(page->length, static_cast<std::int64_t>(std::string_view(c.text).size()));
  }
  // Index 7 is the case with "data" given twice, so a case added before it moves this index. Its
  // one row must come from the second "data", since the first has the number 7 for its alerts.
  const auto last = decodeUlviCoreReportPage(cases[7].text);
  ASSERT_EQ(last->rows.size(), 1u);
  EXPECT_EQ(last->rows[0].id, "a");
  const Json answer = tevra::test::ngAlertsAnswer(3);
  const auto withStatistics = decodeUlviCoreReportPage(answer.dump());
  ASSERT_TRUE(withStatistics && withStatistics->statistics);
  EXPECT_EQ(*withStatistics->statistics, answer["data"]["statistics"]);
}

TEST_F(UlviCoreAlertTest, AnUnreadableRowIsSkippedAndTheRestOfThePageMerges) {
  makeCurrent(addOrganization("care", true));
  // The middle row has an id and a date but no type, so it cannot convert; three rows are served
  // and two alerts are held.
  coreRows = {coreRow(1, 5), Json{{"id", "broken"}, {"date", "2026-03-02T08:00:00Z"}}, coreRow(3, 7)};
  serve();
  auto broker = make(brokerUrl);
  settle(*broker);
  EXPECT_EQ(alerts->alerts().size(), 2u);
  // The line names the row's id, and it appears once, so the row that failed was not tried again
  // during the sync.
  EXPECT_EQ(logged("❌ Error parsing UlviCore alert broken"), 1u);
}

}  // namespace
}  // namespace ulvi::syncer::test
