#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/json/json_fwd.h"

namespace ulvi {

// Who wrote a chat message, from its integer code (any unknown code reads as the customer).
enum class MessageSenderType { customer, bot, agent };

std::string toString(MessageSenderType value);

// One message of a support conversation.
struct ChatMessage {
  std::string id{};
  std::string conversationId{};
  std::int64_t senderType = 0;
  std::optional<std::string> senderId{};
  std::string content{};
  std::optional<std::string> metadata{};
  std::optional<std::string> createdAt{};  // as the server sent it

  // "id", "conversationId", "senderType" and "content" are required; numbers lose any fraction. Throws
  // wire::ReadError when a required key is missing or a value has the wrong type.
  static ChatMessage fromJson(const base::json::Json& json);
  // Present fields only.
  base::json::Json toJson() const;

  MessageSenderType senderTypeEnum() const;

  friend bool operator==(const ChatMessage&, const ChatMessage&) = default;
};

}  // namespace ulvi
