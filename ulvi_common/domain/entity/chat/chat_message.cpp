#include "ulvi_common/domain/entity/chat/chat_message.h"

#include "ulvi_common/domain/entity/json_table.h"

namespace ulvi {

namespace {

using M = ChatMessage;

const JsonTable<M>& chatMessageTable() {
  static const JsonTable<M> t("ChatMessage", JsonAbsent::omit,
                              {{{"id"}, &M::id, jsonRequired},
                               {{"conversationId"}, &M::conversationId, jsonRequired},
                               {{"senderType"}, &M::senderType, jsonRequired},
                               {{"senderId"}, &M::senderId},
                               {{"content"}, &M::content, jsonRequired},
                               {{"metadata"}, &M::metadata},
                               {{"createdAt"}, &M::createdAt}});
  return t;
}

}  // namespace

std::string toString(MessageSenderType value) {
  switch (value) {
    case MessageSenderType::customer:
      return "MessageSenderType.customer";
    case MessageSenderType::bot:
      return "MessageSenderType.bot";
    case MessageSenderType::agent:
      break;
  }
  return "MessageSenderType.agent";
}

M M::fromJson(const Json& json) { return chatMessageTable().read(json); }

Json M::toJson() const { return chatMessageTable().write(*this); }

MessageSenderType M::senderTypeEnum() const {
  if (senderType == 1) return MessageSenderType::bot;
  if (senderType == 2) return MessageSenderType::agent;
  return MessageSenderType::customer;
}

}  // namespace ulvi
