#pragma once

// The per-server state of a merging record: one entry per server instance, keyed by the base URL the API
// client was created with (compared as exact text). Values are variants over the twin record types of both
// server generations; the generation is told by the held type, never by the key.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "base/rx/observable_map.h"

namespace ulvi {

// Whether a SourceMap<V> holds its records behind shared pointers, so that an entry written with a record equal
// to one another entry holds takes that one instead of a copy. Said, next to V, by the header that names V: for
// records that are large and that several servers send alike (a room's, from both core servers).
template <class V>
inline constexpr bool kSharesEqualRecords = false;

// How a SourceMap<V> holds each record.
template <class V>
using SourceSlot = std::conditional_t<kSharesEqualRecords<V>, std::shared_ptr<V>, V>;

// Each entry also knows when it last changed, as a count of changes of this map (`changeOrder`): among
// records a model ranks equally, the one that changed last is the one to believe. A record a source no longer
// refreshes must not win over one that is kept up to date just because its source was heard from first.
//
// Held behind shared pointers (kSharesEqualRecords), the map reads as one that holds its records: get() gives
// the record, an iteration gives pairs of key and record. A shared record never changes in place (update()
// copies it first), so sharing changes no entry's value; only the addresses differ, and a record read through
// get() is valid until its entry next changes, not until the key is erased.
template <class V>
class SourceMap : private base::rx::ObservableMap<std::string, SourceSlot<V>> {
  static constexpr bool kShared = kSharesEqualRecords<V>;
  using Slot = SourceSlot<V>;
  using Base = base::rx::ObservableMap<std::string, Slot>;
  using Entries = std::list<std::pair<const std::string, Slot>>;

  // An entry as a pair of key and record, over the shared records.
  class RecordIterator {
   public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = std::pair<const std::string&, const V&>;
    using reference = value_type;
    using difference_type = std::ptrdiff_t;
    struct pointer {
      reference entry;
      const reference* operator->() const { return &entry; }
    };

    RecordIterator() = default;
    explicit RecordIterator(typename Entries::const_iterator at) : at_(at) {}
    reference operator*() const { return {at_->first, *at_->second}; }
    pointer operator->() const { return {**this}; }
    RecordIterator& operator++() {
      ++at_;
      return *this;
    }
    RecordIterator operator++(int) { return RecordIterator(at_++); }
    RecordIterator& operator--() {
      --at_;
      return *this;
    }
    RecordIterator operator--(int) { return RecordIterator(at_--); }
    friend bool operator==(const RecordIterator&, const RecordIterator&) = default;

   private:
    typename Entries::const_iterator at_;
  };

  // The untracked view of the shared records.
  class RecordRange {
   public:
    explicit RecordRange(const Entries& entries) : entries_(&entries) {}
    RecordIterator begin() const { return RecordIterator(entries_->begin()); }
    RecordIterator end() const { return RecordIterator(entries_->end()); }
    std::size_t size() const { return entries_->size(); }
    bool empty() const { return entries_->empty(); }

   private:
    const Entries* entries_;
  };

 public:
  using key_type = std::string;
  using mapped_type = V;
  using const_iterator = std::conditional_t<kShared, RecordIterator, typename Entries::const_iterator>;

  // What the map keeps of each record written through it: a model may hold less than the record it is
  // given (a care unit's rooms, which the rooms' own models hold). Trimmed before the comparison with the
  // held record, so a change only in the trimmed part notifies nobody.
  using Trim = void (*)(V&);

  explicit SourceMap(std::string name = {}) : Base(std::move(name)) {}
  SourceMap(std::string name, Trim trim) : Base(std::move(name)), trim_(trim) {}

  // ---- tracked reads, as ObservableMap's ----
  const V* get(const std::string& key) const { return record(Base::get(key)); }
  const V* find(const std::string& key) const { return get(key); }
  const V& at(const std::string& key) const {
    if (const V* v = get(key)) return *v;
    throw std::out_of_range("SourceMap::at: missing key");
  }
  V getOr(const std::string& key, V fallback) const {
    const V* v = get(key);
    return v ? *v : std::move(fallback);
  }
  std::optional<V> lookup(const std::string& key) const {
    const V* v = get(key);
    return v ? std::optional<V>(*v) : std::nullopt;
  }
  bool contains(const std::string& key) const { return get(key) != nullptr; }
  using Base::empty;
  using Base::hasKey;
  using Base::keys;
  using Base::name;
  using Base::size;
  using Base::watchedKeyCount;
  std::vector<V> values() const {
    if constexpr (kShared) {
      std::vector<V> out;
      for (const auto& entry : *this) out.push_back(entry.second);
      return out;
    } else {
      return Base::values();
    }
  }
  const_iterator begin() const { return const_iterator(Base::begin()); }
  const_iterator end() const { return const_iterator(Base::end()); }
  // Untracked view, in order.
  decltype(auto) peek() const noexcept {
    if constexpr (kShared) {
      return RecordRange(Base::peek());
    } else {
      return (Base::peek());
    }
  }

  // ---- mutations ----
  // The stamp is in place before anyone hears of the change.
  bool set(const std::string& key, V value) {
    base::rx::Batch batch;
    if (trim_) trim_(value);
    bool changed = false;
    if constexpr (kShared) {
      const Slot* held = slot(key);
      if (held && **held == value) return false;
      Slot shared = equalRecord(key, held, value);
      changed = Base::set(key, shared ? std::move(shared) : std::make_shared<V>(std::move(value)));
    } else {
      changed = Base::set(key, std::move(value));
    }
    if (changed) stamp(key);
    return changed;
  }
  bool put(const std::string& key, V value) { return set(key, std::move(value)); }
  // Changes the record of `key` in place (a default record when missing) and notifies; a shared record is
  // copied first, so the other entries keep theirs.
  template <class F>
  void update(const std::string& key, F&& mutate) {
    base::rx::Batch batch;
    Base::update(key, [&](Slot& value) {
      if constexpr (kShared) {
        if (!value) {
          value = std::make_shared<V>();
        } else if (value.use_count() > 1) {
          value = std::make_shared<V>(std::as_const(*value));
        }
        std::forward<F>(mutate)(*value);
        if (trim_) trim_(*value);
        if (Slot shared = equalRecord(key, &value, *value)) value = std::move(shared);
      } else {
        std::forward<F>(mutate)(value);
        if (trim_) trim_(value);
      }
    });
    stamp(key);
  }
  bool erase(const std::string& key) {
    std::erase_if(changedAt_, [&](const auto& stamp) { return *stamp.first == key; });
    return Base::erase(key);
  }
  void clear() {
    changedAt_.clear();
    Base::clear();
  }
  void replaceAll(std::vector<std::pair<std::string, V>> entries) {
    base::rx::Batch batch;
    clear();
    for (auto& [k, v] : entries) set(k, std::move(v));
  }

  // When `key`'s record last changed: higher is later; 0 for a record that was never written through
  // the map's mutators (or is absent). Untracked: read it beside a tracked read of the record.
  std::uint64_t changeOrder(const std::string& key) const {
    for (const auto& [held, order] : changedAt_)
      if (*held == key) return order;
    return 0;
  }

 private:
  static const V* record(const Slot* value) {
    if constexpr (kShared) {
      return value ? value->get() : nullptr;
    } else {
      return value;
    }
  }
  const Slot* slot(const std::string& key) const {
    base::rx::detail::UntrackedScope untracked;
    return Base::get(key);
  }
  // Another entry's record equal to `value`, to hold instead of a copy; null when none is. Entries that share
  // `held` are passed over: for set() that record differs from `value`, and after update() no other holds it.
  Slot equalRecord(const std::string& key, const Slot* held, const V& value) const {
    for (const auto& [other, record] : Base::peek()) {
      if (other == key || (held && record == *held)) continue;
      if (*record == value) return record;
    }
    return nullptr;
  }

  void stamp(const std::string& key) {
    for (auto& [held, order] : changedAt_)
      if (*held == key) {
        order = ++changes_;
        return;
      }
    for (const auto& entry : Base::peek())
      if (entry.first == key) changedAt_.emplace_back(&entry.first, ++changes_);
  }

  // Each stamp names its entry by the map's own key (a list node, in place until the key is erased): a map
  // holds a record per server, and a hash map with a copy of each key cost some 250 bytes a room.
  std::vector<std::pair<const std::string*, std::uint64_t>> changedAt_;
  std::uint64_t changes_ = 0;
  Trim trim_ = nullptr;
};

// Per source key, the child identifiers (oids and migration ids) that source listed for the parent.
using RefMap = base::rx::ObservableMap<std::string, std::vector<std::string>>;

// Per source key, the update code of the last merge from it.
using UcodeMap = base::rx::ObservableMap<std::string, std::int64_t>;

// The first entry (earliest added key); tracked on the whole map.
template <class V>
std::optional<std::pair<std::string, V>> firstEntry(const SourceMap<V>& map) {
  auto it = map.begin();
  if (it == map.end()) return std::nullopt;
  return std::pair<std::string, V>(it->first, it->second);
}

// The entry under `key`, else the first one.
template <class V>
std::optional<std::pair<std::string, V>> entryOrFirst(const SourceMap<V>& map, const std::string& key) {
  if (const V* v = map.get(key)) return std::pair<std::string, V>(key, *v);
  return firstEntry(map);
}

// The same two without a copy: the record in the map, valid until the map next changes (null when empty).
template <class V>
const V* firstRecord(const SourceMap<V>& map) {
  auto it = map.begin();
  return it == map.end() ? nullptr : &it->second;
}
template <class V>
const V* recordOrFirst(const SourceMap<V>& map, const std::string& key) {
  if (const V* v = map.get(key)) return v;
  return firstRecord(map);
}

// The reference list of `key`, empty when absent.
inline std::vector<std::string> refsOf(const RefMap& refs, const std::string& key) {
  const auto* list = refs.get(key);
  return list ? *list : std::vector<std::string>{};
}

inline bool listed(const std::vector<std::string>& refs, const std::optional<std::string>& id) {
  if (!id) return false;
  for (const auto& r : refs)
    if (r == *id) return true;
  return false;
}

// Reference lists looked up by id: each id with the position of the first list that names it. Built once
// from lists of 2,000 ids, it spares a scan of the whole list for every room.
class RefIndex {
 public:
  RefIndex() = default;
  explicit RefIndex(const std::vector<std::string>& refs) { add(refs, 0); }
  // Names the ids of `refs` at `position`, for those not named before.
  void add(const std::vector<std::string>& refs, std::size_t position) {
    for (const auto& r : refs) positions_.emplace(r, position);
  }
  std::optional<std::size_t> find(const std::optional<std::string>& id) const {
    if (!id) return std::nullopt;
    auto it = positions_.find(*id);
    if (it == positions_.end()) return std::nullopt;
    return it->second;
  }
  bool names(const std::string& id) const { return positions_.contains(id); }

 private:
  std::unordered_map<std::string, std::size_t> positions_;
};

template <class T, class... Ts>
const T* holding(const std::variant<Ts...>* v) {
  return v ? std::get_if<T>(v) : nullptr;
}

}  // namespace ulvi
