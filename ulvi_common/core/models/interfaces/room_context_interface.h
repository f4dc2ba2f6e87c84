#pragma once

// What a room reads of the fleet store beyond the organization list: the organization being shown and the
// current minute. The live fleet store implements it and is registered in the service locator under this
// type. Both reads are tracked.

#include <memory>

#include "ulvi_common/data/network/wire/date_time.h"

namespace ulvi {

class ObservableOrganization;

class RoomContextInterface {
 public:
  virtual ~RoomContextInterface() = default;
  virtual std::shared_ptr<ObservableOrganization> currentOrganization() const = 0;
  // Local wall-clock time, refreshed at each full minute (seconds as read then); changes once a minute.
  virtual wire::DateTime currentMinute() const = 0;
};

}  // namespace ulvi
