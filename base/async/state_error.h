#pragma once

#include <stdexcept>
#include <string>

namespace base::async {

// An operation called when the object's state does not allow it. Its text is "Bad state: " + message.
class StateError : public std::logic_error {
 public:
  explicit StateError(const std::string& message) : std::logic_error("Bad state: " + message), message_(message) {}
  const std::string& message() const { return message_; }

 private:
  std::string message_;
};

}  // namespace base::async
