#pragma once

#include "base/async/task.h"

namespace ulvi {

// The place where a proxy for unreachable core-server URLs would be switched in. Disabled: it only
// says so and changes no URL.
class UlvicoreProxyFallbackService {
 public:
  static base::async::Task<void> checkAndApplyFallback();
};

}  // namespace ulvi
