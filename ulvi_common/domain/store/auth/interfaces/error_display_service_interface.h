#pragma once

// The application-wide error presenter: generic errors by kind and server errors by code.

#include <cstdint>
#include <string>

namespace ulvi {

class ErrorDisplayServiceInterface {
 public:
  virtual ~ErrorDisplayServiceInterface() = default;
  // "network", "timeout" or "server" (anything else: the unknown error).
  virtual void showGenericError(const std::string& kind) = 0;
  // The message of the code's translation key.
  virtual void showApiError(std::int64_t code) = 0;
};

}  // namespace ulvi
