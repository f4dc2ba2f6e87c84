#pragma once

// Computed<T>: a value derived from cells and other computed values.
// - While observed (by a reaction or another observed computed) it caches and recomputes only
//   after a dependency changed; unobserved, each read outside a batch recomputes (inside a
//   batch it is cached until the batch ends).
// - Dependencies are collected afresh on every run (branches that switch work).
// - A new value equal to the old one (operator==, or `equals`) does not notify dependents.
// - An exception of the derivation reaches the reader, on each read until a dependency changes.
// - Reading itself while computing throws std::logic_error.
// Nothing runs at construction: the first read computes.

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "base/rx/graph.h"

namespace base::rx {

template <class T>
class Computed {
 public:
  using Equals = std::function<bool(const T&, const T&)>;

  explicit Computed(std::function<T()> fn, std::string name = {}, Equals equals = {})
      : node_(std::move(fn), std::move(name), std::move(equals)) {}
  Computed(const Computed&) = delete;
  Computed& operator=(const Computed&) = delete;

  // Tracked read; rethrows the derivation's exception.
  T get() const {
    const bool held = node_.read();
    if (node_.error()) std::rethrow_exception(node_.error());
    if (held) return *node_.value;
    // Unobserved: the value leaves with the read. Kept, it would hold what it refers to alive, and two
    // models whose computed values point at each other would never be freed.
    T out = std::move(*node_.value);
    node_.value.reset();
    return out;
  }
  T operator()() const { return get(); }

  const std::string& name() const noexcept { return node_.name(); }
  // True while something observes it (it then caches).
  bool observed() const noexcept { return node_.observed(); }
  std::size_t dependencyCount() const noexcept { return node_.dependencyCount(); }

 private:
  class Node final : public detail::ComputedNode {
   public:
    Node(std::function<T()> fn, std::string name, Equals equals)
        : ComputedNode(std::move(name)), fn_(std::move(fn)), equals_(std::move(equals)) {}
    std::optional<T> value;

   private:
    bool evaluate(bool force) noexcept override {
      try {
        T next = fn_();
        if (!force && !error_ && value && same(*value, next)) return false;
        value = std::move(next);
        error_ = nullptr;
        return true;
      } catch (...) {
        error_ = std::current_exception();
        value.reset();
        return true;
      }
    }
    void discardValue() noexcept override { value.reset(); }
    bool same(const T& a, const T& b) const { return equals_ ? equals_(a, b) : detail::equalValues(a, b); }

    std::function<T()> fn_;
    Equals equals_;
  };

  mutable Node node_;
};

template <class F, class... Rest>
Computed(F, Rest...) -> Computed<std::decay_t<std::invoke_result_t<F&>>>;

}  // namespace base::rx
