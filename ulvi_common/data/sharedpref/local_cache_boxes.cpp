#include "ulvi_common/data/sharedpref/local_cache_boxes.h"

#include "base/storage/box_store.h"

namespace ulvi {

bool BoxStoreCacheBoxes::isBoxOpen(std::string_view name) const { return store_ && store_->isBoxOpen(name); }

void BoxStoreCacheBoxes::clearBox(std::string_view name) {
  if (store_ && store_->isBoxOpen(name)) store_->openBox(name).clear();
}

}  // namespace ulvi
