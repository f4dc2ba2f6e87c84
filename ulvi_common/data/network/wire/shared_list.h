#pragma once

// An immutable list of records held behind one shared pointer, for the large nested lists (the rooms of a
// roomset, the stays of a room, the images of an alert): copying or merging the record that holds it copies
// a pointer, never the elements. As a record member it reads, writes, compares and hashes exactly like a
// std::vector of the same records (record_definition.h has its ops). Light: no nlohmann header.
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace ulvi::wire {

template <class T>
class SharedList {
 public:
  using value_type = T;
  using const_iterator = typename std::vector<T>::const_iterator;
  using iterator = const_iterator;

  SharedList() = default;  // empty, without an allocation
  // Implicit, so that records take a vector or a braced list: Roomset{.roomList = {room1, room2}}.
  SharedList(std::vector<T> items)  // NOLINT(google-explicit-constructor)
      : items_(items.empty() ? nullptr : std::make_shared<std::vector<T>>(std::move(items))) {}
  SharedList(std::initializer_list<T> items) : SharedList(std::vector<T>(items)) {}

  const std::vector<T>& items() const { return items_ ? *items_ : none(); }
  const_iterator begin() const { return items().begin(); }
  const_iterator end() const { return items().end(); }
  std::size_t size() const { return items_ ? items_->size() : 0; }
  bool empty() const { return size() == 0; }
  const T& operator[](std::size_t i) const { return (*items_)[i]; }
  const T& front() const { return items_->front(); }
  const T& back() const { return items_->back(); }

  // The elements, moved out when this list is their only holder, else copied; the list is left empty. For a
  // decoded answer whose records go into the store: nothing else holds them, and a copy of each is wasted.
  std::vector<T> release() {
    auto held = std::exchange(items_, nullptr);
    if (!held) return {};
    if (held.use_count() == 1) return std::move(*held);
    return *held;
  }

  // The same elements in memory, not just equal ones: what a copy that keeps the list gives.
  bool sharesWith(const SharedList& other) const { return items_ == other.items_; }

  // Deep, element by element in order; a shared list is equal to itself without a visit.
  friend bool operator==(const SharedList& a, const SharedList& b) {
    return a.items_ == b.items_ || a.items() == b.items();
  }

 private:
  static const std::vector<T>& none() {
    static const std::vector<T> none;
    return none;
  }

  // Never changed through a list: the elements are only read, or moved out by the list's sole holder.
  std::shared_ptr<std::vector<T>> items_;  // null when empty
};

}  // namespace ulvi::wire
