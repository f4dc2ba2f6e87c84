#include "tests/support/demo/demo_support.h"

#include <algorithm>
#include <utility>

#include "base/crypto/encoding.h"
#include "tests/support/demo/demo_query.h"
#include "tests/support/net/fake_server.h"

namespace tevra::demo {

using base::json::Json;
using test::RecordedRequest;
using test::Reply;

namespace {

Reply supportFailure(int status, const std::string& message) {
  return Reply::json(Json{{"error", message}, {"status", status}}.dump(), status);
}

Json supportBody(const RecordedRequest& req) {
  Json body = Json::parse(req.body.empty() ? std::string("{}") : req.body, nullptr, false);
  return body.is_object() ? body : Json::object();
}

// "/prefix/<id>/<action>" → {id, action} (action "" when there is none).
std::pair<std::string, std::string> supportSplit(const std::string& path, const std::string& prefix) {
  const std::string rest = path.substr(prefix.size());
  const auto slash = rest.find('/');
  if (slash == std::string::npos) return {rest, ""};
  return {rest.substr(0, slash), rest.substr(slash + 1)};
}

}  // namespace

DemoSupport::DemoSupport(Hooks hooks) : hooks_(std::move(hooks)) {}
DemoSupport::~DemoSupport() {
  for (auto& c : chatStreams_)
    if (c.stream) c.stream->close();
}

const DemoSupportSession* DemoSupport::session(const std::string& id) const {
  for (const auto& s : sessions_)
    if (s.id == id) return &s;
  return nullptr;
}

DemoSupportSession* DemoSupport::find(const std::string& id) {
  for (auto& s : sessions_)
    if (s.id == id) return &s;
  return nullptr;
}

const DemoRelay* DemoSupport::relayFor(const std::string& roomId) const {
  const DemoRelay* best = nullptr;
  for (const auto& [id, relay] : relays_)
    for (const auto& [room, rssi] : relay.sensors)
      if (room == roomId && (!best || relay.lastSeen > best->lastSeen)) best = &relay;
  return best;
}

bool DemoSupport::hasOpenSessionFor(const std::string& username) const {
  for (const auto& s : sessions_) {
    if (!s.open) continue;
    auto r = relays_.find(s.relayId);
    if (r != relays_.end() && r->second.username == username) return true;
  }
  return false;
}

void DemoSupport::deliver(DemoSupportSession& s) {
  auto relay = relays_.find(s.relayId);
  if (relay == relays_.end()) return;
  std::erase_if(chatStreams_, [](const ChatStream& c) { return !c.stream || !c.stream->open(); });
  bool delivered = false;
  for (auto& c : chatStreams_) {
    if (c.username != relay->second.username) continue;
    for (const auto& content : s.pendingInput) {
      const Json event = {{"type", "chat:message"},
                          {"data",
                           {{"conversationId", s.conversationId},
                            {"senderType", 2},
                            {"content", content},
                            {"metadata", Json{{"kind", "stdin"}}.dump()}}}};
      c.stream->send("data: " + event.dump() + "\n\n");
    }
    delivered = true;
  }
  if (delivered) s.pendingInput.clear();
}

Json DemoSupport::openEvent(const DemoSupportSession& s) {
  return Json{{"type", "relay:session_open"},
              {"data",
               {{"sessionId", s.id},
                {"conversationId", s.conversationId},
                {"relayInstanceId", s.relayId},
                {"roomId", s.roomId}}}};
}

std::vector<Json> DemoSupport::unclaimedOpens(const std::string& username) const {
  std::vector<Json> out;
  for (const auto& s : sessions_) {
    if (!s.open || s.claimed) continue;
    auto r = relays_.find(s.relayId);
    if (r != relays_.end() && r->second.username == username) out.push_back(openEvent(s));
  }
  return out;
}

Json DemoSupport::view(const DemoSupportSession& s) const {
  return Json{{"id", s.id},
              {"conversationId", s.conversationId},
              {"relayInstanceId", s.relayId},
              {"roomId", s.roomId},
              {"open", s.open},
              {"output", s.output},
              {"exited", s.exited},
              {"closeReason", s.closeReason ? Json(*s.closeReason) : Json()}};
}

void DemoSupport::route(test::FakeServer& broker, test::FakeServer& control) {
  broker.route("POST", "/api/support/relay/heartbeat", [this](const RecordedRequest& req) {
    const Json body = supportBody(req);
    const std::string id = body.value("relayInstanceId", "");
    if (id.empty() || !body.contains("sensors") || !body["sensors"].is_array())
      return supportFailure(400, "a heartbeat needs relayInstanceId and sensors");
    DemoRelay& relay = relays_[id];
    relay.id = id;
    relay.username = hooks_.userOf(req).value_or("");
    relay.lastSeen = hooks_.now();
    relay.sensors.clear();
    for (const auto& s : body["sensors"]) {
      if (!s.is_object() || !s.contains("roomId") || !s["roomId"].is_string()) continue;
      std::optional<std::int64_t> rssi;
      if (s.contains("rssi") && s["rssi"].is_number_integer()) rssi = s["rssi"].get<std::int64_t>();
      relay.sensors.emplace_back(s["roomId"].get<std::string>(), rssi);
    }
    const auto heard =
        std::count_if(relay.sensors.begin(), relay.sensors.end(), [](const auto& s) { return s.second; });
    hooks_.log("support relay " + id + " heartbeat: " + std::to_string(relay.sensors.size()) + " sensors, " +
               std::to_string(heard) + " heard over Bluetooth");
    return Reply::json("{}");
  });
  broker.route("GET", "/api/support/session/active-for-relay", [this](const RecordedRequest& req) {
    const std::string id = queryValue(req.query, "relayInstanceId");
    hooks_.log("support probe for relay " + id);
    for (const auto& s : sessions_)
      if (s.open && s.relayId == id)
        return Reply::json(
            Json{{"id", s.id}, {"conversationId", s.conversationId}, {"roomId", s.roomId}, {"organizationLabel", ""}}
                .dump());
    return Reply::text("", 204);
  });
  broker.route("POST", "/api/support/session/*", [this](const RecordedRequest& req) {
    auto [id, action] = supportSplit(req.path, "/api/support/session/");
    DemoSupportSession* s = find(id);
    if (!s) return supportFailure(404, "no such session");
    s->claimed = true;
    const Json body = supportBody(req);
    if (action == "io") {
      const std::string kind = body.value("kind", "");
      std::string bytes;
      try {
        const auto decoded = base::crypto::base64Decode(body.value("contentBase64", ""));
        bytes.assign(decoded.begin(), decoded.end());
      } catch (const std::exception&) {
        return supportFailure(400, "contentBase64 is not Base64");
      }
      if (kind == "stdout") {
        s->output += bytes;
        hooks_.log("support session " + id + " output: " + std::to_string(bytes.size()) + " bytes");
      } else if (kind == "exit") {
        s->exited = true;
        hooks_.log("support session " + id + " exit record");
      } else {
        return supportFailure(400, "unknown record kind");
      }
      return Reply::json("{}");
    }
    if (action == "close") {
      s->open = false;
      s->closeReason = body.value("reason", "unknown");
      hooks_.log("support session " + id + " closed by the relay (" + *s->closeReason + ")");
      return Reply::json("{}");
    }
    return supportFailure(404, "no such route");
  });
  // The chat's stream URL: a token only for a user whose relay carries an open session (the chat screens keep
  // their polling otherwise, as before).
  broker.route("GET", "/api/chat/sseurl", [this](const RecordedRequest& req) {
    auto user = hooks_.userOf(req);
    if (!user || !hasOpenSessionFor(*user)) return supportFailure(404, "no chat stream on the demonstration server");
    hooks_.log("support chat stream token for " + *user);
    for (auto& s : sessions_) {
      auto r = relays_.find(s.relayId);
      if (s.open && r != relays_.end() && r->second.username == *user) s.claimed = true;
    }
    const std::string token = "chat-st-" + std::to_string(++next_);
    chatTokens_[token] = *user;
    return Reply::json(Json{{"url", token}}.dump());
  });
  broker.stream("GET", "/api/chat/sse/*",
                [this](const RecordedRequest& req, std::shared_ptr<test::ServerStream> stream) {
                  const std::string token = req.path.substr(std::string("/api/chat/sse/").size());
                  auto it = chatTokens_.find(token);
                  if (it == chatTokens_.end()) {
                    stream->close();
                    return;
                  }
                  hooks_.log("support chat stream opened for " + it->second);
                  chatStreams_.push_back({it->second, std::move(stream)});
                  chatTokens_.erase(it);
                  chatStreams_.back().stream->send("data: {\"type\":\"idle\"}\n\n");
                  for (auto& s : sessions_)
                    if (s.open) deliver(s);
                });

  control.route("POST", "/support/sessions", [this](const RecordedRequest& req) {
    const std::string roomId = supportBody(req).value("roomId", "");
    if (roomId.empty()) return supportFailure(400, "a session needs its roomId");
    const DemoRelay* relay = relayFor(roomId);
    if (!relay) return supportFailure(409, "no relay reported room " + roomId);
    for (const auto& s : sessions_)
      if (s.open && s.relayId == relay->id)
        return supportFailure(409, "relay " + relay->id + " already carries " + s.id);
    DemoSupportSession s;
    s.id = "support-" + std::to_string(++next_);
    s.conversationId = "support-conv-" + std::to_string(next_);
    s.relayId = relay->id;
    s.roomId = roomId;
    sessions_.push_back(s);
    hooks_.log("support session " + s.id + " opened for room " + roomId + " on relay " + relay->id);
    hooks_.publishToUser(relay->username, openEvent(s));
    return Reply::json(view(s).dump(), 201);
  });
  control.route("GET", "/support/relays", [this](const RecordedRequest&) {
    Json list = Json::array();
    for (const auto& [id, relay] : relays_) {
      Json sensors = Json::array();
      for (const auto& [room, rssi] : relay.sensors)
        sensors.push_back(Json{{"roomId", room}, {"rssi", rssi ? Json(*rssi) : Json()}});
      list.push_back(Json{{"id", id}, {"username", relay.username}, {"sensors", sensors}});
    }
    return Reply::json(list.dump());
  });
  control.route("*", "/support/sessions/*", [this](const RecordedRequest& req) {
    auto [id, action] = supportSplit(req.path, "/support/sessions/");
    DemoSupportSession* s = find(id);
    if (!s) return supportFailure(404, "no such session");
    if (req.method == "GET" && action.empty()) return Reply::json(view(*s).dump());
    if (req.method == "POST" && action == "input") {
      if (!s->open) return supportFailure(409, "the session is closed");
      const Json body = supportBody(req);
      if (!body.contains("text") || !body["text"].is_string()) return supportFailure(400, "input needs its text");
      // A line, as the agent's terminal sends it on Enter.
      std::string text = body["text"].get<std::string>();
      if (text.empty() || text.back() != '\n') text += '\n';
      s->pendingInput.push_back(base::crypto::base64Encode(text));
      deliver(*s);
      return Reply::json(view(*s).dump());
    }
    if (req.method == "DELETE" && action.empty()) {
      if (s->open) {
        s->open = false;
        s->closeReason = "agent_closed";
        auto relay = relays_.find(s->relayId);
        hooks_.publishToUser(
            relay == relays_.end() ? std::string() : relay->second.username,
            Json{{"type", "relay:session_close"}, {"data", {{"sessionId", s->id}, {"reason", "agent_closed"}}}});
        hooks_.log("support session " + id + " closed by the agent");
      }
      return Reply::json(view(*s).dump());
    }
    return supportFailure(405, "GET, POST input or DELETE");
  });
}

}  // namespace tevra::demo
