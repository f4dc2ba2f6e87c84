#include "ulvi_common/api/syncer/sse/relay_session_event_bus.h"

namespace ulvi::sse {

RelaySessionEvent RelaySessionEvent::from(std::string type, const base::json::Json& data) {
  RelaySessionEvent event;
  event.type = std::move(type);
  if (data.is_object()) event.data = data;
  return event;
}

std::string RelaySessionEvent::text(const char* key) const {
  if (!data.is_object()) return {};
  auto it = data.find(key);
  if (it == data.end() || it->is_null()) return {};
  if (it->is_string()) return it->get<std::string>();
  return it->dump();
}

FilteredStream<RelaySessionEvent> RelaySessionEventBus::sessionOpen() {
  return FilteredStream<RelaySessionEvent>(
      events_, [](const RelaySessionEvent& e) { return e.type == RelaySessionEvent::kSessionOpen; });
}

FilteredStream<RelaySessionEvent> RelaySessionEventBus::sessionClose() {
  return FilteredStream<RelaySessionEvent>(
      events_, [](const RelaySessionEvent& e) { return e.type == RelaySessionEvent::kSessionClose; });
}

void RelaySessionEventBus::emit(RelaySessionEvent event) {
  if (events_.isClosed()) return;
  events_.add(std::move(event));
}

}  // namespace ulvi::sse
