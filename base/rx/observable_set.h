#pragma once

// ObservableSet<T>: an insertion-ordered hash set whose reads are tracked (one dependency for
// the whole set, so a reader of a missing element re-runs when it is added) and whose
// mutations notify. Adding an element already there, or erasing a missing one, notifies nobody.

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <list>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/rx/batch.h"
#include "base/rx/graph.h"

namespace base::rx {

template <class T, class Hash = std::hash<T>, class Equal = std::equal_to<T>>
class ObservableSet {
 public:
  using value_type = T;
  using const_iterator = typename std::list<T>::const_iterator;

  explicit ObservableSet(std::string name = {}) : atom_(std::move(name)) {}
  ObservableSet(std::initializer_list<T> init, std::string name = {}) : atom_(std::move(name)) {
    for (const auto& v : init) insertNew(v);
  }
  ObservableSet(const ObservableSet&) = delete;
  ObservableSet& operator=(const ObservableSet&) = delete;

  // ---- tracked reads ----
  bool contains(const T& v) const {
    atom_.reportObserved();
    return index_.count(v) != 0;
  }
  std::size_t size() const {
    atom_.reportObserved();
    return items_.size();
  }
  bool empty() const { return size() == 0; }
  const_iterator begin() const {
    atom_.reportObserved();
    return items_.begin();
  }
  const_iterator end() const {
    atom_.reportObserved();
    return items_.end();
  }
  std::vector<T> values() const {
    atom_.reportObserved();
    return std::vector<T>(items_.begin(), items_.end());
  }
  const std::list<T>& peek() const noexcept { return items_; }

  // ---- mutations ----
  // Adds `v` at the end; true when it was not there.
  bool insert(T v) {
    if (index_.count(v)) return false;
    insertNew(std::move(v));
    atom_.reportChanged();
    return true;
  }
  bool add(T v) { return insert(std::move(v)); }
  bool erase(const T& v) {
    auto it = index_.find(v);
    if (it == index_.end()) return false;
    items_.erase(it->second);
    index_.erase(it);
    atom_.reportChanged();
    return true;
  }
  bool remove(const T& v) { return erase(v); }
  void clear() {
    if (items_.empty()) return;
    index_.clear();
    items_.clear();
    atom_.reportChanged();
  }
  // Replaces the content (first occurrence order); notifies once, and not when it is equal.
  void replaceAll(const std::vector<T>& values) {
    std::list<T> items;
    std::unordered_map<T, typename std::list<T>::iterator, Hash, Equal> index;
    for (const auto& v : values) {
      if (index.count(v)) continue;
      index.emplace(v, items.insert(items.end(), v));
    }
    if (sameOrder(items)) return;
    items_ = std::move(items);
    index_ = std::move(index);
    atom_.reportChanged();
  }

  const std::string& name() const noexcept { return atom_.name(); }
  bool observed() const noexcept { return atom_.observed(); }

 private:
  void insertNew(T v) {
    auto it = items_.insert(items_.end(), std::move(v));
    index_.emplace(*it, it);
  }
  bool sameOrder(const std::list<T>& other) const {
    if (other.size() != items_.size()) return false;
    Equal eq;
    auto a = items_.begin();
    for (auto b = other.begin(); b != other.end(); ++a, ++b) {
      if (!eq(*a, *b)) return false;
    }
    return true;
  }

  detail::Atom atom_;
  std::list<T> items_;
  std::unordered_map<T, typename std::list<T>::iterator, Hash, Equal> index_;
};

}  // namespace base::rx
