#pragma once

// The per-server state of a merging record: one entry per server instance, keyed by the base URL the API
// client was created with (compared as exact text). Values are variants over the twin record types of both
// server generations; the generation is told by the held type, never by the key.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "base/rx/observable_map.h"

namespace ulvi {

// Each entry also knows when it last changed, as a count of changes of this map (`changeOrder`): among
// records a model ranks equally, the one that changed last is the one to believe. A record a source no longer
// refreshes must not win over one that is kept up to date just because its source was heard from first.
template <class V>
class SourceMap : public base::rx::ObservableMap<std::string, V> {
  using Base = base::rx::ObservableMap<std::string, V>;

 public:
  // What the map keeps of each record written through it: a model may hold less than the record it is
  // given (a care unit's rooms, which the rooms' own models hold). Trimmed before the comparison with the
  // held record, so a change only in the trimmed part notifies nobody.
  using Trim = void (*)(V&);

  using Base::Base;
  SourceMap(std::string name, Trim trim) : Base(std::move(name)), trim_(trim) {}

  // The stamp is in place before anyone hears of the change.
  bool set(const std::string& key, V value) {
    base::rx::Batch batch;
    if (trim_) trim_(value);
    const bool changed = Base::set(key, std::move(value));
    if (changed) stamp(key);
    return changed;
  }
  bool put(const std::string& key, V value) { return set(key, std::move(value)); }
  template <class F>
  void update(const std::string& key, F&& mutate) {
    base::rx::Batch batch;
    Base::update(key, [&](V& value) {
      std::forward<F>(mutate)(value);
      if (trim_) trim_(value);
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
  void stamp(const std::string& key) {
    for (auto& [held, order] : changedAt_)
      if (*held == key) {
        order = ++changes_;
        return;
      }
    for (const auto& entry : this->peek())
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
