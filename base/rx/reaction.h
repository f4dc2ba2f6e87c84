#pragma once

// Reactions: the side-effect end of the graph.
// - reaction(expr, effect, options): tracks `expr`; runs `effect(value)`,
//   `effect(value, previous)` (previous: std::optional, empty on the very first run) or
//   `effect()` when the value changes. Not at set-up unless fireImmediately. With a delay, changes within the
//   window are coalesced and the effect sees the latest value (timer on options.scheduler,
//   default Scheduler::current() at set-up). `equals` replaces operator== (rx::neverEqual: the
//   effect runs on every change of a dependency).
// - autorun(fn): runs fn at once, tracked, and again whenever what it read changes.
// - when(predicate, effect): runs effect once when predicate becomes true (at once if it is
//   already) and then disposes itself.
// Effects run as actions (batched, untracked). All run after the outermost batch, each at
// most once per batch, in creation order. An exception of an expression or an effect goes to
// base::async::reportUnhandledError; the other reactions go on.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "base/async/scheduler.h"
#include "base/rx/disposer.h"
#include "base/rx/graph.h"

namespace base::rx {

// "Never equal": every re-evaluation counts as a change.
inline constexpr auto neverEqual = [](const auto&, const auto&) { return false; };

template <class T>
struct ReactionOptions {
  bool fireImmediately = false;
  async::Millis delay{0};
  std::function<bool(const T&, const T&)> equals = {};  // empty: operator==
  std::string name = {};
  async::Scheduler* scheduler = nullptr;  // for delay; nullptr: Scheduler::current() at set-up
  // Each run after the first on a later turn (a timer of `delay`, 0 for the next turn), off the turn that
  // changed what it reads: the changes of that turn read once, apart from it.
  bool later = false;
};

struct AutorunOptions {
  std::string name = {};
};

namespace detail {

template <class T, class Expr, class Effect>
class ReactionImpl final : public ReactionNode {
 public:
  ReactionImpl(Expr expr, Effect effect, ReactionOptions<T> options)
      : ReactionNode(std::move(options.name)),
        expr_(std::move(expr)),
        effect_(std::move(effect)),
        equals_(std::move(options.equals)),
        delay_(options.delay),
        fireImmediately_(options.fireImmediately) {
    if (delay_ > async::Millis(0) || options.later)
      scheduler_ = options.scheduler ? options.scheduler : &async::Scheduler::current();
  }

 private:
  void onInvalidate() override {
    if (first_ || !scheduler_) {
      run();
    } else if (!timerPending()) {
      startTimer(*scheduler_, delay_);
    }
  }
  void onTimer() override { run(); }

  void run() {
    const bool first = std::exchange(first_, false);
    bool changed = false;
    std::optional<T> previous;
    track([&] {
      T next = expr_();
      changed = !value_ || !same(*value_, next);
      previous = std::move(value_);
      value_.emplace(std::move(next));
    });
    if (first ? !fireImmediately_ : !changed) return;
    ActionScope scope(name());
    if constexpr (std::is_invocable_v<Effect&, const T&, const std::optional<T>&>) {
      effect_(*value_, previous);
    } else if constexpr (std::is_invocable_v<Effect&, const T&>) {
      effect_(*value_);
    } else {
      static_assert(std::is_invocable_v<Effect&>,
                    "effect must take (), (const T&) or (const T&, const std::optional<T>&)");
      effect_();
    }
  }

  bool same(const T& a, const T& b) const { return equals_ ? equals_(a, b) : equalValues(a, b); }

  Expr expr_;
  Effect effect_;
  std::function<bool(const T&, const T&)> equals_;
  std::optional<T> value_;
  async::Millis delay_;
  async::Scheduler* scheduler_ = nullptr;
  bool fireImmediately_;
  bool first_ = true;
};

template <class F>
class AutorunImpl final : public ReactionNode {
 public:
  AutorunImpl(F fn, std::string name) : ReactionNode(std::move(name)), fn_(std::move(fn)) {}

 private:
  void onInvalidate() override {
    track([this] { fn_(); });
  }
  F fn_;
};

template <class Predicate, class Effect>
class WhenImpl final : public ReactionNode {
 public:
  WhenImpl(Predicate predicate, Effect effect, std::string name)
      : ReactionNode(std::move(name)), predicate_(std::move(predicate)), effect_(std::move(effect)) {}

 private:
  void onInvalidate() override {
    bool done = false;
    track([&] { done = static_cast<bool>(predicate_()); });
    if (!done) return;
    dispose();  // first, so that the effect can change what the predicate reads
    ActionScope scope(name());
    effect_();
  }
  Predicate predicate_;
  Effect effect_;
};

inline Disposer start(std::shared_ptr<ReactionNode> node) {
  node->schedule();
  return Disposer(std::move(node));
}

}  // namespace detail

template <class Expr, class Effect, class T = std::decay_t<std::invoke_result_t<Expr&>>>
Disposer reaction(Expr expr, Effect effect, ReactionOptions<T> options = {}) {
  static_assert(!std::is_void_v<T>, "the expression of a reaction must return a value");
  return detail::start(
      std::make_shared<detail::ReactionImpl<T, Expr, Effect>>(std::move(expr), std::move(effect), std::move(options)));
}

template <class F>
Disposer autorun(F fn, AutorunOptions options = {}) {
  return detail::start(std::make_shared<detail::AutorunImpl<F>>(std::move(fn), std::move(options.name)));
}

template <class Predicate, class Effect>
Disposer when(Predicate predicate, Effect effect, std::string name = {}) {
  return detail::start(
      std::make_shared<detail::WhenImpl<Predicate, Effect>>(std::move(predicate), std::move(effect), std::move(name)));
}

}  // namespace base::rx
