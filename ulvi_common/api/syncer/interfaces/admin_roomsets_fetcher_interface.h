#pragma once

// What the stock hydrator needs of the core-server fleet short-polling syncer: the load of every roomset of an
// organization (stock ones included) into the organization held by the fleet store.

#include <string>

#include "base/async/task.h"

namespace ulvi::syncer {

class AdminRoomsetsFetcherInterface {
 public:
  enum class Outcome {
    answered,  // the server answered, whatever its status (a 403 or 404 included)
    noAnswer,  // nothing was asked (no label, no user token) or no answer came (transport error)
  };
  virtual ~AdminRoomsetsFetcherInterface() = default;
  // Never raises.
  virtual base::async::Task<Outcome> fetchAdminAllRoomsets(std::string organizationLabel) = 0;
};

}  // namespace ulvi::syncer
