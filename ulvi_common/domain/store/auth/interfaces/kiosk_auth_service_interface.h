#pragma once

// Logs the machine's kiosk account in again (stored or provisioned credentials) and starts its syncers.

#include "base/async/task.h"

namespace ulvi {

class KioskAuthServiceInterface {
 public:
  virtual ~KioskAuthServiceInterface() = default;
  virtual base::async::Task<bool> checkAuthentication() = 0;
};

}  // namespace ulvi
