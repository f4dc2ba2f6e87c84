#pragma once

// The current UI language, sent with a password-reset request.

#include <string>

namespace ulvi {

class LanguageStoreInterface {
 public:
  virtual ~LanguageStoreInterface() = default;
  // Never empty.
  virtual std::string locale() const = 0;
};

}  // namespace ulvi
