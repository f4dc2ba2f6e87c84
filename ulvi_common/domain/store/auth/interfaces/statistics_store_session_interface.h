#pragma once

// The statistics refresh that a login starts.

#include "base/async/task.h"

namespace ulvi {

class StatisticsStoreSessionInterface {
 public:
  virtual ~StatisticsStoreSessionInterface() = default;
  virtual base::async::Task<void> refresh() = 0;
};

}  // namespace ulvi
