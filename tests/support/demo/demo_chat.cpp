#include "tests/support/demo/demo_chat.h"

#include <algorithm>

#include "tests/support/demo/demo_wire.h"
#include "ulvi_common/data/network/wire/date_time.h"

namespace tevra::demo {

using base::json::Json;

namespace {

std::string isoAt(std::int64_t micros) { return ulvi::wire::formatDateTime(utc(micros)); }

Json messageJson(const DemoChatMessage& m) {
  return Json{{"id", m.id},
              {"conversationId", m.conversationId},
              {"senderType", m.senderType},
              {"content", m.content},
              {"createdAt", isoAt(m.createdAt)}};
}

Json conversationJson(const DemoChatConversation& c) {
  Json out{{"id", c.id},
           {"organizationLabel", c.organizationLabel},
           {"userId", c.userId},
           {"userDisplayName", c.userDisplayName},
           {"status", c.status},
           {"createdAt", isoAt(c.createdAt)},
           {"updatedAt", isoAt(c.updatedAt)},
           {"unreadForCustomer", 0}};
  out["subject"] = c.subject ? Json(*c.subject) : Json(nullptr);
  if (c.rating) out["rating"] = *c.rating;
  if (c.ratingComment) out["ratingComment"] = *c.ratingComment;
  return out;
}

}  // namespace

Json DemoChat::conversationsOf(const std::string& userId) const {
  Json out = Json::array();
  for (auto it = conversations_.rbegin(); it != conversations_.rend(); ++it)
    if (it->userId == userId) out.push_back(conversationJson(*it));
  return out;
}

Json DemoChat::create(const std::string& organizationLabel, const std::string& userId, const std::string& name,
                      std::optional<std::string> subject, std::int64_t now) {
  DemoChatConversation c;
  c.id = "conv-" + std::to_string(++nextConversation_);
  c.organizationLabel = organizationLabel;
  c.userId = userId;
  c.userDisplayName = name;
  c.subject = std::move(subject);
  c.createdAt = c.updatedAt = now;
  conversations_.push_back(std::move(c));
  return conversationJson(conversations_.back());
}

std::optional<Json> DemoChat::messages(const std::string& userId, const std::string& id) const {
  const auto* c = const_cast<DemoChat*>(this)->mine(userId, id);
  if (!c) return std::nullopt;
  Json out = Json::array();
  for (const auto& m : c->messages) out.push_back(messageJson(m));
  return out;
}

std::optional<Json> DemoChat::send(const std::string& userId, const std::string& id, const std::string& content,
                                   std::optional<std::string> userContext, std::int64_t now) {
  auto* c = mine(userId, id);
  if (!c) return std::nullopt;
  DemoChatMessage customer{.id = "msg-" + std::to_string(++nextMessage_),
                           .conversationId = c->id,
                           .senderType = 0,
                           .content = content,
                           .userContext = std::move(userContext),
                           .createdAt = now};
  c->messages.push_back(customer);
  if (!c->subject) c->subject = content.substr(0, 60);
  c->updatedAt = now;
  Json out{{"customerMessage", messageJson(customer)}};
  if (c->status == 0) {
    DemoChatMessage bot{.id = "msg-" + std::to_string(++nextMessage_),
                        .conversationId = c->id,
                        .senderType = 1,
                        .content = kBotAnswer,
                        .userContext = std::nullopt,
                        .createdAt = now};
    c->messages.push_back(bot);
    out["botMessage"] = messageJson(bot);
  }
  return out;
}

std::optional<Json> DemoChat::act(const std::string& userId, const std::string& id, const std::string& action,
                                  const Json& body, std::int64_t now) {
  auto* c = mine(userId, id);
  if (!c) return std::nullopt;
  if (action == "request-agent") {
    c->status = 1;
  } else if (action == "close") {
    c->status = 3;
  } else if (action == "rate") {
    const int rating = body.is_object() ? body.value("rating", 0) : 0;
    if (rating < 1 || rating > 5) return std::nullopt;
    c->rating = rating;
    c->ratingComment.reset();
    if (body.contains("comment") && body["comment"].is_string()) c->ratingComment = body["comment"].get<std::string>();
  } else if (action != "read" && action != "typing") {
    return std::nullopt;
  }
  c->updatedAt = now;
  return conversationJson(*c);
}

const DemoChatConversation* DemoChat::find(const std::string& id) const {
  for (const auto& c : conversations_)
    if (c.id == id) return &c;
  return nullptr;
}

DemoChatConversation* DemoChat::conversation(const std::string& id) {
  for (auto& c : conversations_)
    if (c.id == id) return &c;
  return nullptr;
}

void DemoChat::post(DemoChatConversation& c, int senderType, std::string content, std::int64_t at) {
  c.messages.push_back(DemoChatMessage{.id = "msg-" + std::to_string(++nextMessage_),
                                       .conversationId = c.id,
                                       .senderType = senderType,
                                       .content = std::move(content),
                                       .userContext = std::nullopt,
                                       .createdAt = at});
  c.updatedAt = std::max(c.updatedAt, at);
}

DemoChatConversation* DemoChat::mine(const std::string& userId, const std::string& id) {
  for (auto& c : conversations_)
    if (c.id == id && c.userId == userId) return &c;
  return nullptr;
}

}  // namespace tevra::demo
