#pragma once

// The current interface language, as the session (a password-reset request), the chat and the message
// requests read it.

#include <string>

namespace ulvi {

class LanguageStoreInterface {
 public:
  virtual ~LanguageStoreInterface() = default;
  // Never empty.
  virtual std::string locale() const = 0;
};

}  // namespace ulvi
