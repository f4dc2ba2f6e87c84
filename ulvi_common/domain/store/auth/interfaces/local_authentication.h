#pragma once

// The platform's local (biometric) authentication service.

#include <stdexcept>
#include <string>
#include <vector>

#include "base/async/task.h"

namespace ulvi {

// A failure the platform reports (as opposed to a fault of the caller).
class LocalAuthenticationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class LocalAuthentication {
 public:
  virtual ~LocalAuthentication() = default;
  virtual base::async::Task<bool> canCheckBiometrics() = 0;
  virtual base::async::Task<bool> isDeviceSupported() = 0;
  // The kinds of enrolled biometrics ("fingerprint", "face", ...).
  virtual base::async::Task<std::vector<std::string>> getAvailableBiometrics() = 0;
  // Prompts the person with `reason`; whether they were authenticated. Platform failures throw
  // LocalAuthenticationError.
  virtual base::async::Task<bool> authenticate(std::string reason) = 0;
};

}  // namespace ulvi
