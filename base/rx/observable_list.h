#pragma once

// ObservableList<T>: a vector whose reads are tracked (one dependency for the whole list)
// and whose mutations notify. Writes of equal content (set, replaceAll) do not notify.

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/rx/batch.h"
#include "base/rx/graph.h"

namespace base::rx {

template <class T>
class ObservableList {
 public:
  using value_type = T;
  using const_iterator = typename std::vector<T>::const_iterator;

  explicit ObservableList(std::string name = {}) : atom_(std::move(name)) {}
  explicit ObservableList(std::vector<T> items, std::string name = {})
      : atom_(std::move(name)), items_(std::move(items)) {}
  ObservableList(std::initializer_list<T> items, std::string name = {}) : atom_(std::move(name)), items_(items) {}
  ObservableList(const ObservableList&) = delete;
  ObservableList& operator=(const ObservableList&) = delete;

  // ---- tracked reads ----
  std::size_t size() const { return observe().size(); }
  bool empty() const { return observe().empty(); }
  // Checked access (std::out_of_range).
  const T& at(std::size_t i) const { return observe().at(i); }
  const T& operator[](std::size_t i) const { return observe()[i]; }
  const T& front() const { return observe().front(); }
  const T& back() const { return observe().back(); }
  const_iterator begin() const { return observe().begin(); }
  const_iterator end() const { return observe().end(); }
  // The whole content (the reference stays valid; its elements move on mutation).
  const std::vector<T>& items() const { return observe(); }
  std::vector<T> toVector() const { return observe(); }
  bool contains(const T& v) const {
    const auto& items = observe();
    return std::find(items.begin(), items.end(), v) != items.end();
  }
  // Index of the first element equal to `v`, or -1.
  std::ptrdiff_t indexOf(const T& v) const {
    const auto& items = observe();
    auto it = std::find(items.begin(), items.end(), v);
    return it == items.end() ? -1 : it - items.begin();
  }
  // Untracked view.
  const std::vector<T>& peek() const noexcept { return items_; }

  // ---- mutations ----
  void push_back(T v) {
    items_.push_back(std::move(v));
    changed();
  }
  void add(T v) { push_back(std::move(v)); }
  template <class... A>
  T& emplace_back(A&&... args) {
    T& ref = items_.emplace_back(std::forward<A>(args)...);
    changed();
    return ref;
  }
  template <class Range>
  void addAll(const Range& range) {
    auto before = items_.size();
    items_.insert(items_.end(), std::begin(range), std::end(range));
    if (items_.size() != before) changed();
  }
  void insert(std::size_t index, T v) {
    if (index > items_.size()) throw std::out_of_range("ObservableList::insert");
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), std::move(v));
    changed();
  }
  // Replaces element `index`; true when it notified.
  bool set(std::size_t index, T v) {
    T& slot = items_.at(index);
    if (detail::equalValues(slot, v)) return false;
    slot = std::move(v);
    changed();
    return true;
  }
  // Changes element `index` in place and notifies.
  template <class F>
  void update(std::size_t index, F&& mutate) {
    std::forward<F>(mutate)(items_.at(index));
    changed();
  }
  void removeAt(std::size_t index) {
    if (index >= items_.size()) throw std::out_of_range("ObservableList::removeAt");
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
    changed();
  }
  // Removes the first element equal to `v`; true if there was one.
  bool remove(const T& v) {
    auto it = std::find(items_.begin(), items_.end(), v);
    if (it == items_.end()) return false;
    items_.erase(it);
    changed();
    return true;
  }
  // Removes every element matching `pred`; returns how many.
  template <class Pred>
  std::size_t removeWhere(Pred pred) {
    auto it = std::remove_if(items_.begin(), items_.end(), pred);
    auto n = static_cast<std::size_t>(items_.end() - it);
    items_.erase(it, items_.end());
    if (n) changed();
    return n;
  }
  void clear() {
    if (items_.empty()) return;
    items_.clear();
    changed();
  }
  // Replaces the whole content; notifies once, and not at all when the content is equal.
  void replaceAll(std::vector<T> items) {
    if constexpr (std::equality_comparable<T>) {
      if (items_ == items) return;
    }
    items_ = std::move(items);
    changed();
  }

  const std::string& name() const noexcept { return atom_.name(); }
  bool observed() const noexcept { return atom_.observed(); }

 private:
  const std::vector<T>& observe() const {
    atom_.reportObserved();
    return items_;
  }
  void changed() { atom_.reportChanged(); }

  detail::Atom atom_;
  std::vector<T> items_;
};

}  // namespace base::rx
