#pragma once

#include <stdexcept>
#include <string>

namespace ulvi {

// A value that must be known at this point is not (for example no edition yet).
class NullValueError : public std::runtime_error {
 public:
  explicit NullValueError(const std::string& what = "Null check operator used on a null value")
      : std::runtime_error(what) {}
};

}  // namespace ulvi
