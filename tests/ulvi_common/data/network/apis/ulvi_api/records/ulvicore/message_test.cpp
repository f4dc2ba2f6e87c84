#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/message.h"

#include <gtest/gtest.h>

#include "base/json/json.h"
#include "tests/ulvi_common/data/support/wire_checks.h"

namespace ulvicore {
namespace {

using tevra::test::expectReadFails;
using tevra::test::expectRoundTrip;
using tevra::test::json;

TEST(MessageTest, MessagesAnswerRoundTrips) {
  expectRoundTrip<ULVIResponseGetMessagesResponse>(json(R"({"data":{"Messages":[
      {"id":"m1","messageCode":"LOW_BATTERY","category":"device","severity":2.7,"organizationLabel":"org",
       "title":"t","content":"c","createdAt":"2024-03-01T10:00:00Z","effectiveAt":"2024-03-01T10:00:00.5Z",
       "expiresAt":"2024-04-01T00:00:00+02:00","isResolved":false,"resolvedAt":null,"scope":"room",
       "scopeEntityType":"room","scopeEntityId":"r1","actionType":"open","actionData":"{}",
       "dismissOnAction":true,"isDynamic":true,"counterValue":3,"unwatchedAlertIds":["a1","a2"],
       "impressionCount":1,"firstImpressionAt":"2024-03-01T11:00:00Z","lastImpressionAt":"2024-03-01T11:00:00Z",
       "clickedAt":"2024-03-01T11:05:00","dismissedAt":null},
      {}]},"status":200})"));
}

TEST(MessageTest, ListsReadAsEmptyAndAreAlwaysWritten) {
  for (const char* given : {"{}", R"({"Messages":null})", R"({"messages":[{"id":"m1"}]})"}) {
    const auto read = GetMessagesResponse::fromJson(json(given));
    EXPECT_TRUE(read.messages.empty()) << given;
    EXPECT_EQ(read.toString(), R"({"Messages":[]})") << given;
  }
  const auto empty = MessageDto::fromJson(json("{}"));
  EXPECT_EQ(empty.toString(), R"({"unwatchedAlertIds":[]})");
  EXPECT_EQ(MessageDto::fromJson(json(R"({"severity":2.7})")).severity, 2);
  expectReadFails<MessageDto>(json(R"({"unwatchedAlertIds":["a1",7]})"), "unwatchedAlertIds[1]");
  expectReadFails<GetMessagesResponse>(json(R"({"Messages":[{"id":"m1","severity":"high"}]})"), "Messages[0].severity");
}

TEST(MessageTest, SmallAnswersAndNestedTexts) {
  const auto click = MessageClickResponse::fromJson(json(R"({"clickedAt":"2024-03-01T12:00:00+01:00"})"));
  EXPECT_EQ(click.toString(), R"({"clickedAt":"2024-03-01T11:00:00.000Z"})");
  EXPECT_EQ(MessageImpressionResponse::fromJson(json(R"({"impressionCount":3.0})")).toString(),
            R"({"impressionCount":3})");

  const auto text = MultilingualText::fromJson(json(R"({"sp":"hola","es":"hola","en":"hello"})"));
  EXPECT_EQ(text.toString(), R"({"en":"hello","sp":"hola"})");
  // Swapped languages are different texts, and hash differently.
  const MultilingualText fr{.fr = "x"}, nl{.nl = "x"};
  EXPECT_FALSE(fr == nl);
  EXPECT_NE(fr.hashCode(), nl.hashCode());

  EXPECT_EQ(ItemAction::fromJson(json(R"({"type":"open","label":"l","url":"u"})")).toString(), "{}");
  EXPECT_EQ(ItemAction::fromJson(json(R"({"Url":"u","Type":"open","Label":"l"})")).toString(),
            R"({"Type":"open","Label":"l","Url":"u"})");
}

}  // namespace
}  // namespace ulvicore
