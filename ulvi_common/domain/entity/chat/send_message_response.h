#pragma once

#include <optional>

#include "base/json/json_fwd.h"
#include "ulvi_common/domain/entity/chat/chat_message.h"

namespace ulvi {

// The answer to a message the user sent: the stored message and the assistant's immediate reply.
struct SendMessageResponse {
  std::optional<ChatMessage> customerMessage{};
  std::optional<ChatMessage> botMessage{};

  // Each message is read only when its key holds an object. Throws wire::ReadError when a message fails.
  static SendMessageResponse fromJson(const base::json::Json& json);
  base::json::Json toJson() const;

  friend bool operator==(const SendMessageResponse&, const SendMessageResponse&) = default;
};

}  // namespace ulvi
