#pragma once

// Batches and actions: writes inside them notify at once (computed values read inside see
// them), but reactions wait until the outermost batch ends, and run at most once each, in
// creation order. A batch that ends by an exception still publishes what it changed; the
// exception goes on.

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "base/rx/graph.h"

namespace base::rx {

// RAII batch: `{ Batch b; a.set(1); b2.set(2); }` runs the reactions once, at the closing brace.
class Batch {
 public:
  Batch() noexcept { detail::startBatch(); }
  ~Batch() { detail::endBatch(); }
  Batch(const Batch&) = delete;
  Batch& operator=(const Batch&) = delete;
};

// Runs `fn` now as a named action: a batch whose reads are untracked (an action called from
// a reaction adds no dependency). Returns what `fn` returns. A coroutine's action covers its
// synchronous start only (up to the first suspension).
template <class F>
decltype(auto) action(std::string_view name, F&& fn) {
  detail::ActionScope scope(name);
  return std::invoke(std::forward<F>(fn));
}

// The same, anonymous or named.
template <class F>
decltype(auto) runInAction(F&& fn) {
  detail::ActionScope scope({});
  return std::invoke(std::forward<F>(fn));
}
template <class F>
decltype(auto) runInAction(std::string_view name, F&& fn) {
  detail::ActionScope scope(name);
  return std::invoke(std::forward<F>(fn));
}

// Wraps `fn` so that each call runs as the action `name` (for callbacks: button handlers, ...).
template <class F>
[[nodiscard]] auto makeAction(std::string name, F fn) {
  return [name = std::move(name), fn = std::move(fn)](auto&&... args) mutable -> decltype(auto) {
    detail::ActionScope scope(name);
    return std::invoke(fn, std::forward<decltype(args)>(args)...);
  };
}

// Runs `fn` without recording dependencies: what it reads does not re-run the caller.
template <class F>
decltype(auto) untracked(F&& fn) {
  detail::UntrackedScope scope;
  return std::invoke(std::forward<F>(fn));
}

}  // namespace base::rx
