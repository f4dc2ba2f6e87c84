#pragma once

// Logs the machine's kiosk account in again (stored or provisioned credentials) and starts its syncers.

#include "base/async/task.h"

namespace ulvi {

class KioskAuthServiceInterface {
 public:
  virtual ~KioskAuthServiceInterface() = default;
  virtual base::async::Task<bool> checkAuthentication() = 0;
  // Like checkAuthentication, but while a check runs (its credentials or its syncers' first load) this waits
  // for that check and gives its result, instead of answering at once: for a caller that would take the quick
  // "not authenticated yet" for a refusal. By default a plain check.
  virtual base::async::Task<bool> checkOrAwaitAuthentication() { return checkAuthentication(); }
};

}  // namespace ulvi
