#pragma once

#include <string_view>

namespace ulvi {

// The local cache boxes as the full local wipe sees them: whether a box is open, and emptying an open one.
class LocalCacheBoxes {
 public:
  virtual ~LocalCacheBoxes() = default;
  // `name` is lower case.
  virtual bool isBoxOpen(std::string_view name) const = 0;
  // Deletes every entry; the box stays open. May throw.
  virtual void clearBox(std::string_view name) = 0;
};

}  // namespace ulvi
