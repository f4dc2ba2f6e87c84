#pragma once

// StreamReconnectEventBus: an event stream that ended and opened again says so here (the stream's base URL),
// and the fleet pollers answer with a full poll at once. The streams do not replay what happened while they
// were away, so without it a fall raised during an outage waited for the next full poll. A broadcast with no
// history; listeners hear events on a later loop turn.

#include <string>

#include "base/async/broadcast.h"

namespace ulvi::sse {

class StreamReconnectEventBus {
 public:
  explicit StreamReconnectEventBus(base::async::Scheduler& scheduler = base::async::Scheduler::current())
      : events_(scheduler) {}
  StreamReconnectEventBus(const StreamReconnectEventBus&) = delete;
  StreamReconnectEventBus& operator=(const StreamReconnectEventBus&) = delete;

  base::async::Broadcast<std::string>& stream() { return events_; }
  void emit(std::string streamBaseUrl) {
    if (!events_.isClosed()) events_.add(std::move(streamBaseUrl));
  }

 private:
  base::async::Broadcast<std::string> events_;
};

}  // namespace ulvi::sse
