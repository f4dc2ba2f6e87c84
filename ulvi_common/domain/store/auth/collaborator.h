#pragma once

// A collaborator handed to the session store: a fixed instance, a handle resolved on first use, or nothing.
// The registration passes handles: building the store then builds none of its collaborators, whose own
// factories may read the store (the fleet store's does), so the lookup that recursed through them at
// registration happens only when a flow first needs each one, by which time every factory has returned.

#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>

namespace ulvi {

template <class T>
class Collaborator {
 public:
  Collaborator() = default;
  Collaborator(std::nullptr_t) {}
  template <class U>
  requires std::convertible_to<U*, T*> Collaborator(std::shared_ptr<U> instance) : instance_(std::move(instance)) {}

  // `resolve` runs at each use until it gives an instance, which is then kept; `registered` answers without
  // building anything.
  static Collaborator resolvedBy(std::function<std::shared_ptr<T>()> resolve, std::function<bool()> registered) {
    Collaborator c;
    c.resolve_ = std::move(resolve);
    c.registered_ = std::move(registered);
    return c;
  }

  // The instance, or null while there is none.
  std::shared_ptr<T> get() const {
    if (!instance_ && resolve_) {
      instance_ = resolve_();
      if (instance_) resolve_ = nullptr;
    }
    return instance_;
  }
  // Given, or registered where the handle looks (nothing is built).
  bool available() const { return instance_ || (registered_ && registered_()); }

 private:
  mutable std::shared_ptr<T> instance_;
  mutable std::function<std::shared_ptr<T>()> resolve_;
  std::function<bool()> registered_;
};

}  // namespace ulvi
