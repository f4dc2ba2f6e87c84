#pragma once

#include <memory>
#include <string_view>

namespace base::storage {
class BoxStore;
}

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

// The boxes of the process's box store.
class BoxStoreCacheBoxes : public LocalCacheBoxes {
 public:
  explicit BoxStoreCacheBoxes(std::shared_ptr<base::storage::BoxStore> store) : store_(std::move(store)) {}
  bool isBoxOpen(std::string_view name) const override;
  void clearBox(std::string_view name) override;

 private:
  std::shared_ptr<base::storage::BoxStore> store_;
};

}  // namespace ulvi
