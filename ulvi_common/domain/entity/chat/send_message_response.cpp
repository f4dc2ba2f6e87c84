#include "ulvi_common/domain/entity/chat/send_message_response.h"

#include "ulvi_common/domain/entity/json_table.h"

namespace ulvi {

namespace {

using S = SendMessageResponse;

const JsonTable<S>& sendMessageResponseTable() {
  static const JsonTable<S> t("SendMessageResponse", JsonAbsent::omit,
                              {{{"customerMessage"}, &S::customerMessage, codec::entityIfObject<ChatMessage>()},
                               {{"botMessage"}, &S::botMessage, codec::entityIfObject<ChatMessage>()}});
  return t;
}

}  // namespace

S S::fromJson(const Json& json) { return sendMessageResponseTable().read(json); }

Json S::toJson() const { return sendMessageResponseTable().write(*this); }

}  // namespace ulvi
