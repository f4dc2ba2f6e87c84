#pragma once

// The demonstration's support relay, as the broker serves it: relays report the rooms they see (heartbeat), the
// agent (played through the control endpoint) opens a session on a relay that reported the room, types into it
// and reads what the sensor's shell printed; the relay learns of sessions from its user's core event stream and
// reads the agent's input as "stdin" support chat messages on its chat stream.
//
// Broker: POST /api/support/relay/heartbeat, GET /api/support/session/active-for-relay (204 or the open session),
// POST /api/support/session/{id}/io and /close, GET /api/chat/sseurl (a token while a session of the caller's
// relay is open, else the chat's usual 404) and the stream /api/chat/sse/{token}.
// Control: POST /support/sessions {roomId} (409 with the reason when no relay reported the room),
// POST /support/sessions/{id}/input {text}, GET /support/sessions/{id} (the output decoded, whether the "exit"
// record came, the close reason), DELETE /support/sessions/{id}.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/json/json.h"

namespace tevra::test {
class FakeServer;
class ServerStream;
struct RecordedRequest;
}  // namespace tevra::test

namespace tevra::demo {

struct DemoRelay {
  std::string id;
  std::string username;  // of the heartbeat's bearer; "" when anonymous
  std::vector<std::pair<std::string, std::optional<std::int64_t>>> sensors;  // roomId, rssi
  std::int64_t lastSeen = 0;
};

struct DemoSupportSession {
  std::string id;
  std::string conversationId;
  std::string relayId;
  std::string roomId;
  bool open = true;
  std::string output;  // decoded stdout records
  bool exited = false;
  std::optional<std::string> closeReason;
  std::vector<std::string> pendingInput;  // Base64, until a chat stream of the relay's user is there
  bool claimed = false;                   // the relay took it up (its chat stream or a record came)
};

class DemoSupport {
 public:
  struct Hooks {
    // The username of a request's bearer, or none.
    std::function<std::optional<std::string>(const test::RecordedRequest&)> userOf;
    // Puts one message on every core event stream of a user.
    std::function<void(const std::string& username, const base::json::Json& message)> publishToUser;
    std::function<void(const std::string&)> log;
    std::function<std::int64_t()> now;
  };

  explicit DemoSupport(Hooks hooks);
  ~DemoSupport();
  // The broker's routes (after the chat's, whose stream URL they take over) and the control endpoint's.
  void route(test::FakeServer& broker, test::FakeServer& control);

  const std::map<std::string, DemoRelay>& relays() const { return relays_; }
  // The session openings a user's relay has not taken up yet (no chat stream, no record since), for a core
  // stream of the user that opens now: one sent while the client was between two streams is not lost.
  std::vector<base::json::Json> unclaimedOpens(const std::string& username) const;
  const DemoSupportSession* session(const std::string& id) const;

 private:
  struct ChatStream {
    std::string username;
    std::shared_ptr<test::ServerStream> stream;
  };
  DemoSupportSession* find(const std::string& id);
  const DemoRelay* relayFor(const std::string& roomId) const;
  bool hasOpenSessionFor(const std::string& username) const;
  void deliver(DemoSupportSession& s);
  base::json::Json view(const DemoSupportSession& s) const;
  static base::json::Json openEvent(const DemoSupportSession& s);

  Hooks hooks_;
  std::map<std::string, DemoRelay> relays_;
  std::vector<DemoSupportSession> sessions_;
  std::map<std::string, std::string> chatTokens_;  // token -> username
  std::vector<ChatStream> chatStreams_;
  int next_ = 0;
};

}  // namespace tevra::demo
