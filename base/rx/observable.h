#pragma once

// Observable<T>: a cell. get() inside a computed value or reaction makes it depend on the cell;
// set() of a different value (operator==) notifies. With Notify::Always every write notifies
// (values that have no operator== always notify).

#include <concepts>
#include <string>
#include <utility>

#include "base/rx/graph.h"

namespace base::rx {

enum class Notify {
  OnChange,  // a write of an equal value is ignored
  Always,    // every write notifies
};

template <class T>
class Observable {
 public:
  Observable() requires std::default_initializable<T> : value_() {}
  explicit Observable(T initial, std::string name = {}, Notify notify = Notify::OnChange)
      : atom_(std::move(name)), value_(std::move(initial)), notify_(notify) {}
  Observable(const Observable&) = delete;
  Observable& operator=(const Observable&) = delete;

  // Tracked read. The reference stays valid for the cell's life (writes assign into it).
  const T& get() const {
    atom_.reportObserved();
    return value_;
  }
  const T& operator()() const { return get(); }
  // Untracked read.
  const T& peek() const noexcept { return value_; }

  // Writes `v`; true when it notified.
  bool set(T v) {
    if (notify_ == Notify::OnChange && detail::equalValues(value_, v)) return false;
    value_ = std::move(v);
    atom_.reportChanged();
    return true;
  }
  Observable& operator=(T v) {
    set(std::move(v));
    return *this;
  }

  // Changes the value in place and notifies (whatever the policy).
  template <class F>
  void update(F&& mutate) {
    std::forward<F>(mutate)(value_);
    atom_.reportChanged();
  }

  const std::string& name() const noexcept { return atom_.name(); }
  void setName(std::string name) { atom_.setName(std::move(name)); }
  Notify notifyPolicy() const noexcept { return notify_; }
  // True while a computed value or reaction depends on the cell.
  bool observed() const noexcept { return atom_.observed(); }

 private:
  detail::Atom atom_;
  T value_;
  Notify notify_ = Notify::OnChange;
};

}  // namespace base::rx
