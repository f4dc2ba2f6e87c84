#pragma once

// The per-server state of a merging record: one entry per server instance, keyed by the base URL the API
// client was created with (compared as exact text). Values are variants over the twin record types of both
// server generations; the generation is told by the held type, never by the key.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/rx/observable_map.h"

namespace ulvi {

template <class V>
using SourceMap = base::rx::ObservableMap<std::string, V>;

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

template <class T, class... Ts>
const T* holding(const std::variant<Ts...>* v) {
  return v ? std::get_if<T>(v) : nullptr;
}

}  // namespace ulvi
