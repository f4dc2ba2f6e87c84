#pragma once

// ObservableMap<K, V>: an insertion-ordered hash map whose reads are tracked and whose
// mutations notify.
// - Order: keys stay in first-insertion order; replacing a value keeps the key's position;
//   erasing and inserting again moves the key to the end.
// - A map of a few keys (most are: one record per server) is searched in order and has no hash
//   index; the index is made once it grows past kLinearKeys.
// - Tracking is per key for lookups (get, at, contains, getOr): a reader depends only on the
//   keys it looked up, present or MISSING (a later insertion of a missing key re-runs it).
//   size(), empty() and keys() depend on the key set; iteration and values() on everything.
// - A write of an equal value (operator== on V) notifies nobody.

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/rx/batch.h"
#include "base/rx/graph.h"

namespace base::rx {

template <class K, class V, class Hash = std::hash<K>, class KeyEqual = std::equal_to<K>>
class ObservableMap {
 public:
  using key_type = K;
  using mapped_type = V;
  using value_type = std::pair<const K, V>;
  using const_iterator = typename std::list<value_type>::const_iterator;

  explicit ObservableMap(std::string name = {}) : dataAtom_(std::move(name)) { keysAtom_.setSilent(true); }
  ObservableMap(std::initializer_list<std::pair<K, V>> init, std::string name = {}) : ObservableMap(std::move(name)) {
    for (const auto& [k, v] : init) insertNew(k, v);
  }
  ObservableMap(const ObservableMap&) = delete;
  ObservableMap& operator=(const ObservableMap&) = delete;

  // ---- tracked lookups (per key) ----
  // The value of `key`, or nullptr. The pointer is valid until the key is erased.
  const V* get(const K& key) const {
    observeKey(key);
    auto it = findEntry(key);
    return it == entries_.end() ? nullptr : &it->second;
  }
  const V* find(const K& key) const { return get(key); }
  // Checked access (std::out_of_range when missing).
  const V& at(const K& key) const {
    if (const V* v = get(key)) return *v;
    throw std::out_of_range("ObservableMap::at: missing key");
  }
  V getOr(const K& key, V fallback) const {
    const V* v = get(key);
    return v ? *v : std::move(fallback);
  }
  std::optional<V> lookup(const K& key) const {
    const V* v = get(key);
    return v ? std::optional<V>(*v) : std::nullopt;
  }
  bool contains(const K& key) const { return get(key) != nullptr; }
  // Presence alone, tracked on the key set: a new value under `key` does not re-run the reader, as it does
  // after contains(); any insertion or removal of a key does. For readers that scan many maps for a key and
  // would otherwise depend on every value.
  bool hasKey(const K& key) const {
    keysAtom_.reportObserved();
    return findEntry(key) != entries_.end();
  }

  // ---- tracked whole-map reads ----
  std::size_t size() const {
    keysAtom_.reportObserved();
    return entries_.size();
  }
  bool empty() const { return size() == 0; }
  std::vector<K> keys() const {
    keysAtom_.reportObserved();
    std::vector<K> out;
    out.reserve(entries_.size());
    for (const auto& e : entries_) out.push_back(e.first);
    return out;
  }
  std::vector<V> values() const {
    dataAtom_.reportObserved();
    std::vector<V> out;
    out.reserve(entries_.size());
    for (const auto& e : entries_) out.push_back(e.second);
    return out;
  }
  const_iterator begin() const {
    dataAtom_.reportObserved();
    return entries_.begin();
  }
  const_iterator end() const {
    dataAtom_.reportObserved();
    return entries_.end();
  }

  // Untracked view, in order.
  const std::list<value_type>& peek() const noexcept { return entries_; }

  // ---- mutations ----
  // Inserts or replaces; true when it notified (false for an equal value).
  bool set(const K& key, V value) {
    auto it = findEntry(key);
    if (it != entries_.end()) {
      V& slot = it->second;
      if (detail::equalValues(slot, value)) return false;
      slot = std::move(value);
      Batch batch;
      keyChanged(key);
      dataAtom_.reportChanged();
      return true;
    }
    insertNew(key, std::move(value));
    Batch batch;
    keyChanged(key);
    keysAtom_.reportChanged();
    dataAtom_.reportChanged();
    return true;
  }
  bool put(const K& key, V value) { return set(key, std::move(value)); }

  // Changes the value of `key` in place (inserting V{} first when missing) and notifies.
  template <class F>
  void update(const K& key, F&& mutate) {
    auto found = findEntry(key);
    const bool inserted = found == entries_.end();
    Iter it = inserted ? insertNew(key, V{}) : found;
    std::forward<F>(mutate)(it->second);
    Batch batch;
    keyChanged(key);
    if (inserted) keysAtom_.reportChanged();
    dataAtom_.reportChanged();
  }

  bool erase(const K& key) {
    auto it = findEntry(key);
    if (it == entries_.end()) return false;
    if (index_) index_->erase(key);
    entries_.erase(it);
    Batch batch;
    keyChanged(key);
    keysAtom_.reportChanged();
    dataAtom_.reportChanged();
    return true;
  }

  void clear() {
    if (entries_.empty()) return;
    auto old = std::move(entries_);
    entries_.clear();
    index_.reset();
    Batch batch;
    for (const auto& e : old) keyChanged(e.first);
    keysAtom_.reportChanged();
    dataAtom_.reportChanged();
  }

  // Replaces the whole content in one batch, in the given order.
  void replaceAll(std::vector<std::pair<K, V>> entries) {
    Batch batch;
    clear();
    for (auto& [k, v] : entries) set(k, std::move(v));
  }

  const std::string& name() const noexcept { return dataAtom_.name(); }
  // Number of keys some reader is watching (for tests and the debug overlay).
  std::size_t watchedKeyCount() const noexcept { return keyAtoms_ ? keyAtoms_->size() : 0; }

 private:
  using Iter = typename std::list<value_type>::iterator;

  struct KeyAtom final : detail::Atom {
    KeyAtom(const ObservableMap* o, const K& k) : owner(o), key(k) { setSilent(true); }
    void onBecomeUnobserved() override {
      const K k = key;
      owner->keyAtoms_->erase(k);  // destroys this
    }
    const ObservableMap* owner;
    K key;
  };

  Iter insertNew(const K& key, V value) {
    auto it = entries_.emplace(entries_.end(), key, std::move(value));
    if (index_) {
      index_->emplace(key, it);
    } else if (entries_.size() > kLinearKeys) {
      index_ = std::make_unique<Index>();
      for (auto e = entries_.begin(); e != entries_.end(); ++e) index_->emplace(e->first, e);
    }
    return it;
  }

  // The index, once made, is kept exact until the map is cleared; erasing below the bound keeps it.
  Iter findEntry(const K& key) const {
    auto& entries = const_cast<std::list<value_type>&>(entries_);
    if (index_) {
      auto it = index_->find(key);
      return it == index_->end() ? entries.end() : it->second;
    }
    const KeyEqual equal;
    for (auto it = entries.begin(); it != entries.end(); ++it)
      if (equal(it->first, key)) return it;
    return entries.end();
  }

  void observeKey(const K& key) const {
    if (!detail::isTracking()) return;
    if (!keyAtoms_) keyAtoms_ = std::make_unique<KeyAtoms>();
    auto it = keyAtoms_->find(key);
    if (it == keyAtoms_->end()) it = keyAtoms_->emplace(key, std::make_unique<KeyAtom>(this, key)).first;
    it->second->reportObserved();
  }

  void keyChanged(const K& key) {
    if (!keyAtoms_) return;
    auto it = keyAtoms_->find(key);
    if (it != keyAtoms_->end()) it->second->reportChanged();
  }

  // Past this many keys a lookup goes through the index. Below it a scan is as fast, and it spares a node,
  // a copy of the key per entry and the bucket array (some 300 bytes for each map of a room).
  static constexpr std::size_t kLinearKeys = 8;

  std::list<value_type> entries_;
  using Index = std::unordered_map<K, Iter, Hash, KeyEqual>;
  using KeyAtoms = std::unordered_map<K, std::unique_ptr<KeyAtom>, Hash, KeyEqual>;
  // Both made when first needed (a hash map is 56 bytes even when empty).
  std::unique_ptr<Index> index_;
  mutable std::unique_ptr<KeyAtoms> keyAtoms_;
  detail::Atom keysAtom_;
  detail::Atom dataAtom_;
};

}  // namespace base::rx
