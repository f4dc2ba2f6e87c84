#pragma once

#include "base/async/task.h"

namespace tevra::services::desktop {

// A developer start-up flow (signing in by itself after start) that this build never runs: maybeRun only
// logs its gates and that it skips.
class DevAutoFlowService {
 public:
  static DevAutoFlowService& instance();

  base::async::Task<void> maybeRun();
  bool hasRun() const { return hasRun_; }

 private:
  bool hasRun_ = false;
};

}  // namespace tevra::services::desktop
