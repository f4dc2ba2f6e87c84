/*
 * Pins how chat conversations, messages and the reply to a sent message move between JSON and
 * typed values. The tests decode literal text, read numeric codes through enum accessors and
 * compare encoded text exactly, so key order and left-out keys count. Missing required keys and
 * wrong types raise wire::ReadError, while an unknown status or sender code reads as a default
 * enum value.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json/json.h"
#include "ulvi_common/data/network/wire/read_error.h"
#include "ulvi_common/domain/entity/chat/chat_conversation.h"
#include "ulvi_common/domain/entity/chat/chat_message.h"
#include "ulvi_common/domain/entity/chat/send_message_response.h"

using namespace ulvi;
using base::json::Json;

TEST(ChatConversation, RoundTripKeepsKeyOrderAndOmitsWhatWasMissing) {
  // updatedAt, closedAt and the two read times hold single letters, so the round trip passes only
  // if times are kept as plain text and not parsed.
  const char* full = R"({"id":"c1","organizationLabel":"org","userId":"u1","userDisplayName":"Ann","agentId":"a1",)"
                     R"("agentDisplayName":"Bob","status":2,"subject":"Help","createdAt":"2025-03-01T10:00:00Z",)"
                     R"("updatedAt":"x","closedAt":"y","rating":5,"ratingComment":"ok","customerLastReadAt":"z",)"
                     R"("agentLastReadAt":"w","unreadForCustomer":1,"unreadForAgent":0})";
  const auto conversation = ChatConversation::fromJson(Json::parse(full));
  EXPECT_EQ(conversation.toJson().dump(), full);
  EXPECT_EQ(conversation.statusEnum(), ConversationStatus::agentActive);

  // Decoded from another order, with nulls, an unknown key and a fractional rating.
  const auto sparse = ChatConversation::fromJson(
      Json::parse(R"({"userId":"u1","rating":4.6,"subject":null,"extra":true,"organizationLabel":"org","id":"c2"})"));
  // The keys come out in the class's own order, not the input's. The absent status is written as
  // 0, the null subject and the unknown key vanish, and the rating 4.6 is cut to 4, not rounded to
  // 5.
  EXPECT_EQ(sparse.toJson().dump(), R"({"id":"c2","organizationLabel":"org","userId":"u1","status":0,"rating":4})");
  EXPECT_EQ(sparse.statusEnum(), ConversationStatus::active);
  EXPECT_EQ(ChatConversation::fromJson(Json::parse(R"({"id":"c","organizationLabel":"o","userId":"u","status":7})"))
                .statusEnum(),
            ConversationStatus::active);
  EXPECT_EQ(toString(ConversationStatus::waitingAgent), "ConversationStatus.waitingAgent");

  // In turn: id absent, id null, status as a string, and an optional agentId of the wrong type.
  // Optional means that a key may be absent or null, not that it may hold another type.
  for (const char* bad :
       {R"({"organizationLabel":"o","userId":"u"})", R"({"id":null,"organizationLabel":"o","userId":"u"})",
        R"({"id":"c","organizationLabel":"o","userId":"u","status":"1"})",
        R"({"id":"c","organizationLabel":"o","userId":"u","agentId":3})"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW((void)ChatConversation::fromJson(Json::parse(bad)), wire::ReadError);
  }
}

TEST(ChatMessage, RoundTripAndSenderTypes) {
  const char* full = R"({"id":"m1","conversationId":"c1","senderType":1,"senderId":"bot","content":"Hello",)"
                     R"("metadata":"{\"k\":1}","createdAt":"2025-03-01T10:00:00Z"})";
  const auto message = ChatMessage::fromJson(Json::parse(full));
  EXPECT_EQ(message.toJson().dump(), full);
  EXPECT_EQ(message.senderTypeEnum(), MessageSenderType::bot);

  struct Case {
    // Held as Json so that the table can mix 2.0 with integers; a whole floating-point code is
    // accepted.
    Json senderType;
    MessageSenderType expected;
  };
  for (const Case& c : std::vector<Case>{{2.0, MessageSenderType::agent},
                                         {0, MessageSenderType::customer},
                                         {3, MessageSenderType::customer},
                                         {-1, MessageSenderType::customer}}) {
    SCOPED_TRACE(c.senderType.dump());
    const auto m = ChatMessage::fromJson(
        Json{{"id", "m"}, {"conversationId", "c"}, {"senderType", c.senderType}, {"content", ""}});
    EXPECT_EQ(m.senderTypeEnum(), c.expected);
    // Empty content is still a value and is written, while the absent senderId, metadata and
    // createdAt leave no key behind.
    EXPECT_EQ(m.toJson().dump(),
              R"({"id":"m","conversationId":"c","senderType":)" + std::to_string(m.senderType) + R"(,"content":""})");
  }
  // content may be empty but not absent, and senderType has no default, unlike a conversation's
  // status.
  EXPECT_THROW(ChatMessage::fromJson(Json::parse(R"({"id":"m","conversationId":"c","senderType":1})")),
               wire::ReadError);
  EXPECT_THROW(ChatMessage::fromJson(Json::parse(R"({"id":"m","conversationId":"c","content":"x"})")), wire::ReadError);
}

TEST(SendMessageResponse, MessagesOnlyFromObjects) {
  const auto onlyCustomer = SendMessageResponse::fromJson(Json::parse(
      R"({"customerMessage":{"id":"m1","conversationId":"c1","senderType":0,"content":"Hi"},"botMessage":null})"));
  ASSERT_TRUE(onlyCustomer.customerMessage.has_value());
  EXPECT_EQ(onlyCustomer.customerMessage->content, "Hi");
  EXPECT_FALSE(onlyCustomer.botMessage.has_value());
  // A botMessage that is no object counts as absent. One that is an object is decoded strictly, so
  // the message with only an id, below, fails the whole response.
  EXPECT_FALSE(SendMessageResponse::fromJson(Json::parse(R"({"botMessage":"later"})")).botMessage.has_value());
  EXPECT_EQ(SendMessageResponse::fromJson(onlyCustomer.toJson()), onlyCustomer);
  EXPECT_THROW(SendMessageResponse::fromJson(Json::parse(R"({"botMessage":{"id":"m2"}})")), wire::ReadError);
}
