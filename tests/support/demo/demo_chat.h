#pragma once

// The demonstration's support chat, as the broker's chat API serves it (REST only: GET /api/chat/sseurl answers
// 404, so clients stay on their polling). Conversations belong to the account that opened them; a message
// keeps the user context it came with, and in an active conversation the bot answers at once with a scripted
// Markdown text (bold, inline code, a link to "/insights/statistics", a raw <script> and an image), so a client
// shows what a real answer holds. Ids count up from "conv-1" and "msg-1"; dates are the server's clock.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json/json.h"

namespace tevra::demo {

struct DemoChatMessage {
  std::string id;
  std::string conversationId;
  int senderType = 0;  // 0 customer, 1 bot, 2 agent
  std::string content;
  std::optional<std::string> userContext;
  std::int64_t createdAt = 0;
};

struct DemoChatConversation {
  std::string id;
  std::string organizationLabel;
  std::string userId;
  std::string userDisplayName;
  int status = 0;  // 0 active, 1 waiting for an agent, 2 agent active, 3 closed
  std::optional<std::string> subject;
  std::int64_t createdAt = 0;
  std::int64_t updatedAt = 0;
  std::optional<int> rating;
  std::optional<std::string> ratingComment;
  std::vector<DemoChatMessage> messages;
};

class DemoChat {
 public:
  static constexpr const char* kBotAnswer =
      "Pour consulter vos statistiques, ouvrez **Statistiques** dans le menu ou suivez "
      "[ce lien](/insights/statistics). La commande `tevractl status` montre l'état du capteur. "
      "<script>alert('demo-bot')</script> ![graphique des alertes](https://karvo.demo.example/chart.png)";

  base::json::Json conversationsOf(const std::string& userId) const;
  base::json::Json create(const std::string& organizationLabel, const std::string& userId, const std::string& name,
                          std::optional<std::string> subject, std::int64_t now);
  // None: no such conversation of this user.
  std::optional<base::json::Json> messages(const std::string& userId, const std::string& id) const;
  // {"customerMessage": …, "botMessage": …}; the bot answers only while the conversation is active.
  std::optional<base::json::Json> send(const std::string& userId, const std::string& id, const std::string& content,
                                       std::optional<std::string> userContext, std::int64_t now);
  // "read", "typing", "request-agent", "close", "rate" (rating 1 to 5, comment or null); the conversation after.
  std::optional<base::json::Json> act(const std::string& userId, const std::string& id, const std::string& action,
                                      const base::json::Json& body, std::int64_t now);

  const DemoChatConversation* find(const std::string& id) const;
  // For the demonstration's other voices (the orientation bot): a conversation by id, and a message appended.
  DemoChatConversation* conversation(const std::string& id);
  void post(DemoChatConversation& c, int senderType, std::string content, std::int64_t at);

 private:
  DemoChatConversation* mine(const std::string& userId, const std::string& id);
  std::vector<DemoChatConversation> conversations_;
  std::int64_t nextConversation_ = 0;
  std::int64_t nextMessage_ = 0;
};

}  // namespace tevra::demo
