/*
 * Keeps a list of owner and close-function pairs. Owners are compared by address only, and
 * registering one owner twice adds a second entry.
 */
#include "ulvi_common/core/extensions/overlay_manager.h"

#include <algorithm>

namespace ulvi {

OverlayManager& OverlayManager::instance() {
  static OverlayManager manager;
  return manager;
}

void OverlayManager::registerCloseCallback(const void* owner, std::function<void()> close) {
  callbacks_.emplace_back(owner, std::move(close));
}

void OverlayManager::unregisterCloseCallback(const void* owner) {
  auto it = std::find_if(callbacks_.begin(), callbacks_.end(), [owner](const auto& c) { return c.first == owner; });
  if (it != callbacks_.end()) callbacks_.erase(it);
}

void OverlayManager::closeAllOverlays() {
  const auto copy = callbacks_;
  // A function still runs if an earlier one unregistered it, because the copy holds it.
  for (const auto& c : copy)
    if (c.second) c.second();
}

}  // namespace ulvi
