#include "ulvi_common/domain/entity/chat/chat_conversation.h"

#include "ulvi_common/domain/entity/json_table.h"

namespace ulvi {

namespace {

using C = ChatConversation;

const JsonTable<C>& chatConversationTable() {
  static const JsonTable<C> t("ChatConversation", JsonAbsent::omit,
                              {{{"id"}, &C::id, jsonRequired},
                               {{"organizationLabel"}, &C::organizationLabel, jsonRequired},
                               {{"userId"}, &C::userId, jsonRequired},
                               {{"userDisplayName"}, &C::userDisplayName},
                               {{"agentId"}, &C::agentId},
                               {{"agentDisplayName"}, &C::agentDisplayName},
                               {{"status"}, &C::status},
                               {{"subject"}, &C::subject},
                               {{"createdAt"}, &C::createdAt},
                               {{"updatedAt"}, &C::updatedAt},
                               {{"closedAt"}, &C::closedAt},
                               {{"rating"}, &C::rating},
                               {{"ratingComment"}, &C::ratingComment},
                               {{"customerLastReadAt"}, &C::customerLastReadAt},
                               {{"agentLastReadAt"}, &C::agentLastReadAt},
                               {{"unreadForCustomer"}, &C::unreadForCustomer},
                               {{"unreadForAgent"}, &C::unreadForAgent}});
  return t;
}

}  // namespace

std::string toString(ConversationStatus value) {
  switch (value) {
    case ConversationStatus::active:
      return "ConversationStatus.active";
    case ConversationStatus::waitingAgent:
      return "ConversationStatus.waitingAgent";
    case ConversationStatus::agentActive:
      return "ConversationStatus.agentActive";
    case ConversationStatus::closed:
      break;
  }
  return "ConversationStatus.closed";
}

C C::fromJson(const Json& json) { return chatConversationTable().read(json); }

Json C::toJson() const { return chatConversationTable().write(*this); }

ConversationStatus C::statusEnum() const {
  switch (status) {
    case 1:
      return ConversationStatus::waitingAgent;
    case 2:
      return ConversationStatus::agentActive;
    case 3:
      return ConversationStatus::closed;
    default:
      return ConversationStatus::active;
  }
}

}  // namespace ulvi
