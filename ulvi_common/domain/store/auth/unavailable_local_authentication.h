#pragma once

// The local authentication service of this platform: Linux offers none, so nothing can be checked, nothing is
// enrolled and no prompt authenticates.

#include "ulvi_common/domain/store/auth/interfaces/local_authentication.h"

namespace ulvi {

class UnavailableLocalAuthentication final : public LocalAuthentication {
 public:
  base::async::Task<bool> canCheckBiometrics() override { co_return false; }
  base::async::Task<bool> isDeviceSupported() override { co_return false; }
  base::async::Task<std::vector<std::string>> getAvailableBiometrics() override {
    co_return std::vector<std::string>{};
  }
  base::async::Task<bool> authenticate(std::string) override { co_return false; }
};

}  // namespace ulvi
