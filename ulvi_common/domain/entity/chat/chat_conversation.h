#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/json/json_fwd.h"

namespace ulvi {

// The state of a support conversation, from its integer code (any unknown code reads as active).
enum class ConversationStatus { active, waitingAgent, agentActive, closed };

std::string toString(ConversationStatus value);

// One support chat conversation: first with the assistant (bot), then, on request, with a human agent.
// Times are kept as the texts the server sent.
struct ChatConversation {
  std::string id{};
  std::string organizationLabel{};
  std::string userId{};
  std::optional<std::string> userDisplayName{};
  std::optional<std::string> agentId{};
  std::optional<std::string> agentDisplayName{};
  std::int64_t status = 0;
  std::optional<std::string> subject{};
  std::optional<std::string> createdAt{};
  std::optional<std::string> updatedAt{};
  std::optional<std::string> closedAt{};
  std::optional<std::int64_t> rating{};
  std::optional<std::string> ratingComment{};
  std::optional<std::string> customerLastReadAt{};
  std::optional<std::string> agentLastReadAt{};
  std::optional<std::int64_t> unreadForCustomer{};
  std::optional<std::int64_t> unreadForAgent{};

  // "id", "organizationLabel" and "userId" are required; numbers lose any fraction; a missing status is 0.
  // Throws wire::ReadError when a required key is missing or a value has the wrong type.
  static ChatConversation fromJson(const base::json::Json& json);
  // Present fields only; the status always.
  base::json::Json toJson() const;

  ConversationStatus statusEnum() const;

  friend bool operator==(const ChatConversation&, const ChatConversation&) = default;
};

}  // namespace ulvi
