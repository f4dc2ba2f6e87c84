#pragma once

// The seam between mDNS discovery and the machine's mDNS resolver: start, and the two lookups a pass makes.
// Each lookup gives every record that answered within the client's answer window.

#include <cstdint>
#include <string>
#include <vector>

#include "base/async/task.h"

namespace tevra::services::discovery {

struct MdnsServiceRecord {
  // The host name the service runs on, as advertised ("host.local").
  std::string target;
  std::int64_t port = 0;
};

class MdnsClient {
 public:
  virtual ~MdnsClient() = default;
  // Throws when the resolver cannot be reached.
  virtual base::async::Task<void> start() = 0;
  // Pointer records (type 12) of a service type: the instance names. Throws on a failed lookup.
  virtual base::async::Task<std::vector<std::string>> lookupPointers(std::string name) = 0;
  // Service records (type 33) of an instance name. Throws on a failed lookup.
  virtual base::async::Task<std::vector<MdnsServiceRecord>> lookupServices(std::string name) = 0;
};

}  // namespace tevra::services::discovery
