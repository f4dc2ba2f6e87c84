#pragma once

// RelaySessionEventBus: carries the opening and closing of remote support relay sessions from the core-server
// event stream (the only publisher) to the support bridge. A broadcast with no history: listeners hear what
// is emitted after they subscribed, always on a later loop turn, after emit returned.

#include <string>

#include "base/async/broadcast.h"
#include "base/json/json.h"
#include "ulvi_common/api/syncer/sse/filtered_stream.h"

namespace ulvi::sse {

struct RelaySessionEvent {
  static constexpr const char* kSessionOpen = "relay:session_open";
  static constexpr const char* kSessionClose = "relay:session_close";

  // The stream message's type: kSessionOpen or kSessionClose.
  std::string type;
  // A copy of the message's "data" object; an empty object when that was not an object.
  base::json::Json data = base::json::Json::object();

  // From a message's type and "data" value.
  static RelaySessionEvent from(std::string type, const base::json::Json& data);

  // The member as text (a number in decimal), or "" when missing or null.
  std::string sessionId() const { return text("sessionId"); }
  std::string conversationId() const { return text("conversationId"); }
  std::string relayInstanceId() const { return text("relayInstanceId"); }

 private:
  std::string text(const char* key) const;
};

class RelaySessionEventBus {
 public:
  explicit RelaySessionEventBus(base::async::Scheduler& scheduler = base::async::Scheduler::current())
      : events_(scheduler) {}
  RelaySessionEventBus(const RelaySessionEventBus&) = delete;
  RelaySessionEventBus& operator=(const RelaySessionEventBus&) = delete;

  base::async::Broadcast<RelaySessionEvent>& events() { return events_; }
  // A new filtered view at each call.
  FilteredStream<RelaySessionEvent> sessionOpen();
  FilteredStream<RelaySessionEvent> sessionClose();

  // Adds the event unless the bus is closed.
  void emit(RelaySessionEvent event);

 private:
  base::async::Broadcast<RelaySessionEvent> events_;
};

}  // namespace ulvi::sse
