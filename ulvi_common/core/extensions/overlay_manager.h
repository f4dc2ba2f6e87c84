#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace ulvi {

// The close functions of the open pop-over overlays (drop-down lists), so that one call closes them all:
// on inactivity, on a change of the login state and on a tap outside. Each function is registered under
// its owner, which is what unregistering compares.
class OverlayManager {
 public:
  static OverlayManager& instance();

  void registerCloseCallback(const void* owner, std::function<void()> close);
  // Removes the first registration of `owner`.
  void unregisterCloseCallback(const void* owner);
  // Calls every registered function once, in registration order, over a copy taken first: a function
  // may unregister itself or others.
  void closeAllOverlays();
  std::size_t size() const { return callbacks_.size(); }

 private:
  std::vector<std::pair<const void*, std::function<void()>>> callbacks_;
};

}  // namespace ulvi
