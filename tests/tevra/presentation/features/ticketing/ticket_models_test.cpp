/*
 * Pins how ticket models are read from JSON: which key wins, what a missing value becomes, and
 * which wrong values throw. The fromJson functions tell absent from wrong: a null or missing key
 * gives the default, while a value of the wrong type throws ReadError. Dates, list elements and a
 * few fields of the creation results are more lenient, and the tests set these exceptions beside
 * the strict rule. Nested models are read through their parents, so a wrong value deep inside
 * fails the whole read.
 */
#include "tevra/presentation/features/ticketing/models/ticket_models.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/json/json.h"
#include "ulvi_common/data/network/wire/read_error.h"

namespace tevra::presentation::features::ticketing {
namespace {

using base::json::Json;
using base::json::parseJsonLenient;

TEST(TicketModels, KeysArePascalCaseFirstNullCountsAsMissingAndFractionsAreTruncated) {
  // With "Id" null the reader goes on to "id" and gets 7; with "Id" 3 it stops there and "id" is
  // not used. 12.9 is cut to 12, not rounded to 13.
  struct Case {
    const char* json;
    std::int64_t id;
  } cases[] = {{R"({"Id":null,"id":7})", 7}, {R"({"Id":3,"id":7})", 3}, {R"({"id":12.9})", 12}, {R"({})", 0}};
  for (const auto& c : cases) EXPECT_EQ(Ticket::fromJson(parseJsonLenient(c.json)).id, c.id) << c.json;

  const Ticket empty = Ticket::fromJson(Json::object());
  // An empty object must equal a default Ticket, so a field's default in the struct and in the
  // reader have to agree.
  EXPECT_EQ(empty, Ticket{});
  EXPECT_EQ(empty.subject, "");
  EXPECT_FALSE(empty.isClosed);
  EXPECT_FALSE(empty.stageId || empty.createDate || empty.kanbanState);

  // Both spellings of a key may be mixed within one object, since the choice is made key by key.
  const Ticket full = Ticket::fromJson(parseJsonLenient(
      R"({"Id":5,"subject":"Wi-Fi","IsClosed":true,"stageName":"New","Priority":2,"WriteDate":"garbage"})"));
  EXPECT_EQ(full.subject, "Wi-Fi");
  EXPECT_TRUE(full.isClosed);
  EXPECT_EQ(full.stageName, "New");
  EXPECT_EQ(full.priority, 2);
  EXPECT_FALSE(full.writeDate);  // a date never fails a read
}

TEST(TicketModels, AValueOfTheWrongTypeFailsTheReadAlsoUnderAKeyThatIsNotKept) {
  // The lambdas drop the result because only the exception matters. The MimeType case lies inside
  // an attachment of a message, and "TeamId" is checked although its value is not stored.
  const std::pair<std::function<void(const Json&)>, const char*> cases[] = {
      {[](const Json& j) { Ticket::fromJson(j); }, R"({"Id":"7"})"},
      {[](const Json& j) { Ticket::fromJson(j); }, R"({"IsClosed":"true"})"},
      {[](const Json& j) { TicketDetail::fromJson(j); }, R"({"Messages":{}})"},
      {[](const Json& j) { TicketDetail::fromJson(j); }, R"({"Subject":3})"},
      {[](const Json& j) { TicketDetail::fromJson(j); }, R"({"TeamId":"x"})"},
      {[](const Json& j) { OpenTicketRef::fromJson(j); }, R"({"StageName":5})"},
      {[](const Json& j) { TicketMessage::fromJson(j); }, R"({"Attachments":[{"MimeType":1}]})"},
      {[](const Json& j) { BluetoothLogAnalysis::fromJson(j); }, R"({"Tags":"a"})"},
  };
  // The JSON is parsed without trouble first, so the ReadError comes from the model's reader.
  for (const auto& [read, json] : cases) EXPECT_THROW(read(parseJsonLenient(json)), ulvi::wire::ReadError) << json;
}

TEST(TicketModels, ListsKeepOnlyObjectElementsAndNestedDefaultsApply) {
  // The same object fills both the detail's own fields and its nested ticket. A list may hold
  // strange elements, which are skipped, but a "Messages" that is no list throws, as the test
  // above shows.
  const TicketDetail detail = TicketDetail::fromJson(parseJsonLenient(
      R"({"Id":4,"DescriptionHtml":"<p>x</p>","Messages":[{"Id":1,"Attachments":[{"Id":9},"y"]},"x",null,{"id":2}]})"));
  EXPECT_EQ(detail.ticket.id, 4);
  EXPECT_EQ(detail.descriptionHtml, "<p>x</p>");
  // Of the four elements the string and the null are skipped, and the two objects keep their
  // order.
  ASSERT_EQ(detail.messages.size(), 2u);
  EXPECT_EQ(detail.messages[0].id, 1);
  EXPECT_EQ(detail.messages[1].id, 2);
  ASSERT_EQ(detail.messages[0].attachments.size(), 1u);
  // The attachment came with an id only, so its name is the default; a follower's default name is
  // empty.
  EXPECT_EQ(detail.messages[0].attachments[0].name, "attachment");
  EXPECT_EQ(TicketFollower::fromJson(Json::object()).name, "");
}

TEST(TicketModels, EnrichedIsTrueOnlyForJsonTrueAndAnAnalysisThatIsNoObjectIsTheDefault) {
  EXPECT_TRUE(CreateTicketFromBtDiagnosticResult::fromJson(parseJsonLenient(R"({"Enriched":true})")).enriched);
  // The string "true" counts as false here and does not throw, unlike "IsClosed" on a ticket.
  EXPECT_FALSE(CreateTicketFromBtDiagnosticResult::fromJson(parseJsonLenient(R"({"Enriched":"true"})")).enriched);
  // Three ways to have no usable analysis: a string, an object whose only value is null, and no
  // key. They must give the same default, with severity "info", and leave the ticket id readable.
  for (const char* json :
       {R"({"TicketId":3,"Analysis":"bad"})", R"({"TicketId":3,"analysis":{"Severity":null}})", R"({"TicketId":3})"}) {
    const auto result = CreateTicketFromBluetoothLogsResult::fromJson(parseJsonLenient(json));
    EXPECT_EQ(result.ticketId, 3) << json;
    EXPECT_EQ(result.analysis, BluetoothLogAnalysis{}) << json;
    EXPECT_EQ(result.analysis.severity, "info") << json;
  }
  // Tags that are not strings do not fail the read as long as "Tags" itself is a list; the summary
  // and severity beside them are kept.
  const auto warned = CreateTicketFromBluetoothLogsResult::fromJson(
      parseJsonLenient(R"({"Analysis":{"Summary":"rssi low","severity":"warn","Tags":[1,"a",null]}})"));
  EXPECT_EQ(warned.analysis.summary, "rssi low");
  EXPECT_EQ(warned.analysis.severity, "warn");
}

TEST(TicketDates, TheIsoSubsetIsReadAndAnythingElseIsAbsent) {
  const auto local = parseTicketDate(Json("2024-03-07 14:05:00"));
  ASSERT_TRUE(local);
  // A date without a zone is marked as not UTC, and its clock fields stay as written.
  EXPECT_FALSE(local->utc);
  const auto fields = ulvi::wire::civilTimeOf(*local);
  EXPECT_EQ(fields.hour, 14);
  EXPECT_EQ(fields.minute, 5);

  const auto zulu = parseTicketDate(Json("2024-03-07T14:05:00Z"));
  ASSERT_TRUE(zulu);
  EXPECT_TRUE(zulu->utc);
  // An offset is converted to UTC: 15:05 at +01:00 is 14:05Z, so the two compare equal.
  EXPECT_EQ(zulu, parseTicketDate(Json("2024-03-07T15:05:00+01:00")));

  // The compact form without separators gives the same value as the long one.
  EXPECT_EQ(parseTicketDate(Json("20240307T140500")), local);
  const auto fraction = parseTicketDate(Json("2024-03-07T14:05:00.1234567Z"));
  ASSERT_TRUE(fraction);
  // The seventh digit is cut off; rounding .1234567 would give 123457.
  EXPECT_EQ(ulvi::wire::civilTimeOf(*fraction).micro, 123456);

  // A number or null gives no date and does not throw, which is why a bad date cannot fail a
  // ticket's read.
  for (const Json& absent : {Json("07/03/2024"), Json("2024-03-07t14:05:00"), Json(""), Json(20240307), Json()}) {
    EXPECT_FALSE(parseTicketDate(absent)) << absent.dump();
  }
}

}  // namespace
}  // namespace tevra::presentation::features::ticketing
