#pragma once

#include <chrono>

namespace ulvi {

// The state of one session's connection to one server, shown only by the debug overlay ("Connected",
// "Last Status", "Connection Time"); no decision reads it.
struct ConnectionMetadata {
  std::chrono::system_clock::time_point connectionTime;
  bool isConnected = false;
  // Every record the token store makes holds 200.
  int lastStatus = 200;

  ConnectionMetadata withConnected(bool connected) const { return {connectionTime, connected, lastStatus}; }
  bool operator==(const ConnectionMetadata&) const = default;
};

}  // namespace ulvi
