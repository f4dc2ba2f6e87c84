#pragma once

#include <sigc++/connection.h>

#include <memory>
#include <utility>
#include <vector>

#include "base/async/scheduler.h"
#include "base/rx/reaction.h"

namespace ui {

// True while the view that handed it out lives; checked after every await in a view.
class AliveToken {
 public:
  AliveToken() = default;
  explicit AliveToken(std::weak_ptr<const int> alive) : alive_(std::move(alive)) {}
  explicit operator bool() const { return !alive_.expired(); }

 private:
  std::weak_ptr<const int> alive_;
};

// Everything a view holds on to: signal connections, timers and its "mounted" flag. It releases all
// of it first thing in its destructor, so it is the last member of every view.
class Scope {
 public:
  Scope() = default;
  ~Scope() { release(); }
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

  // Connects `slot` to `signal` (a gtkmm signal proxy or a sigc signal) for the life of the scope.
  template <class Signal, class Slot>
  void connect(Signal&& signal, Slot&& slot) {
    connections_.push_back(signal.connect(std::forward<Slot>(slot)));
  }
  void keep(sigc::connection c) { connections_.push_back(std::move(c)); }
  void keep(base::async::TimerHandle h) { timers_.push_back(std::move(h)); }
  void keep(base::rx::Disposer d) { disposers_.push_back(std::move(d)); }

  // Runs `effect` with the value of `expr` now and whenever it changes, for the life of the scope.
  template <class Expr, class Effect>
  void react(Expr expr, Effect effect) {
    disposers_.push_back(base::rx::reaction(std::move(expr), std::move(effect), {.fireImmediately = true}));
  }

  AliveToken token() const { return AliveToken(alive_); }
  bool mounted() const { return alive_ != nullptr; }

  // Disconnects and cancels everything; the tokens report the view gone.
  void release();

 private:
  std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);
  std::vector<sigc::connection> connections_;
  std::vector<base::async::TimerHandle> timers_;
  std::vector<base::rx::Disposer> disposers_;
};

}  // namespace ui
