/*
 * Keeps a whole JSON object in memory and answers typed lookups from it, so that only construction
 * and reload() read the file. The getters go through find(). Changes are copy-then-commit: set(),
 * setMany(), remove() and clear() build a complete new object and hand it to commit(), which
 * writes the file first and replaces values_ second. A write that throws therefore leaves values_
 * untouched.
 */
#include "base/storage/preferences_file.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "base/json/json.h"
#include "base/storage/atomic_file.h"
#include "base/storage/errors.h"

namespace base::storage {

using base::json::Json;

PreferencesFile::PreferencesFile(std::filesystem::path path) : path_(std::move(path)), values_(Json::object()) {
  reload();
}

void PreferencesFile::reload() {
  Json loaded = Json::object();
  damage_.reset();
  if (auto text = readFileIfExists(path_)) {
    // Comes before the parse, so that a damaged file is already narrowed when it is renamed.
    narrowToOwnerOnly(path_);
    bool corrupt = false;
    try {
      loaded = base::json::parseJsonLenient(*text);
      corrupt = !loaded.is_object();
    } catch (const base::json::JsonError&) {
      corrupt = true;
    }
    if (corrupt) {
      loaded = Json::object();
      // Keeps the unreadable file for a human; if even that fails (read-only folder) it stays where it is
      // and is replaced by the next successful write.
      auto aside = path_;
      aside += ".corrupt";
      const std::string what =
          "'" + path_.string() + "' (" + std::to_string(text->size()) + " bytes) is not a JSON object";
      if (std::rename(path_.c_str(), aside.c_str()) == 0) {
        damage_ = what + "; moved to '" + aside.string() + "'";
      } else {
        damage_ = what + "; it could not be moved aside (" + std::strerror(errno) + ")";
      }
    }
  }
  // Assigned last: an exception from reading the file leaves the earlier values in place.
  values_ = std::move(loaded);
}

// The pointer leads into values_ and holds only until the next commit() or reload(). A key stored
// as JSON null gives a pointer, not nullptr, so contains() is true for it.
const Json* PreferencesFile::find(std::string_view key) const {
  auto it = values_.find(key);
  return it == values_.end() ? nullptr : &*it;
}

std::optional<std::string> PreferencesFile::getString(std::string_view key) const {
  const Json* v = find(key);
  if (v == nullptr || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

std::optional<std::int64_t> PreferencesFile::getInt(std::string_view key) const {
  const Json* v = find(key);
  if (v == nullptr) return std::nullopt;
  // Tested first because nlohmann's is_number_integer() is also true for unsigned values:
  // 9223372036854775808 (2^63) would wrap to a negative number there, and here gives nullopt.
  if (v->is_number_unsigned()) {
    const auto u = v->get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
    return static_cast<std::int64_t>(u);
  }
  if (v->is_number_integer()) return v->get<std::int64_t>();
  if (v->is_number_float()) {
    const double d = v->get<double>();
    // The upper bound is exclusive since 2^63 is a double but INT64_MAX is not. 3.0 gives 3; 2.5
    // fails the trunc test, and NaN fails the comparisons.
    if (d >= -0x1p63 && d < 0x1p63 && std::trunc(d) == d) return static_cast<std::int64_t>(d);
  }
  return std::nullopt;
}

std::optional<double> PreferencesFile::getDouble(std::string_view key) const {
  const Json* v = find(key);
  if (v == nullptr || !v->is_number()) return std::nullopt;
  return v->get<double>();
}

std::optional<bool> PreferencesFile::getBool(std::string_view key) const {
  const Json* v = find(key);
  if (v == nullptr || !v->is_boolean()) return std::nullopt;
  return v->get<bool>();
}

std::optional<std::vector<std::string>> PreferencesFile::getStringList(std::string_view key) const {
  const Json* v = find(key);
  if (v == nullptr || !v->is_array()) return std::nullopt;
  std::vector<std::string> out;
  out.reserve(v->size());
  for (const auto& e : *v) {
    // One element of another type refuses the whole list; an empty array gives an empty list, not
    // nullopt.
    if (!e.is_string()) return std::nullopt;
    out.push_back(e.get<std::string>());
  }
  return out;
}

std::optional<Json> PreferencesFile::getJson(std::string_view key) const {
  const Json* v = find(key);
  if (v == nullptr) return std::nullopt;
  return *v;
}

bool PreferencesFile::contains(std::string_view key) const { return find(key) != nullptr; }

std::vector<std::string> PreferencesFile::keys() const {
  std::vector<std::string> out;
  out.reserve(values_.size());
  for (const auto& [key, value] : values_.items()) out.push_back(key);
  return out;
}

namespace {

// How deep a value nests (a scalar is 1), without recursing: the value may be deep enough to end a stack.
int depthOf(const Json& value) {
  // An explicit stack of nodes with their depths. {"a":[1]} visits the object at 1, the array at 2
  // and the number at 3, so the result is 3.
  int deepest = 0;
  std::vector<std::pair<const Json*, int>> pending{{&value, 1}};
  while (!pending.empty()) {
    auto [at, depth] = pending.back();
    pending.pop_back();
    deepest = std::max(deepest, depth);
    if (at->is_structured())
      for (const auto& child : *at) pending.emplace_back(&child, depth + 1);
  }
  return deepest;
}

// The reader refuses a file nested past the JSON bound and sets the whole file aside: such a value would cost
// every preference at the next start. (The file's own object is one level.)
void checkDepth(std::string_view key, const Json& value) {
  if (depthOf(value) + 1 > base::json::kMaxJsonDepth)
    throw StorageError("'" + std::string(key) + "' nests deeper than " + std::to_string(base::json::kMaxJsonDepth) +
                       " levels; not stored");
}

// Same type too: 1.0 over 1 is a change (nlohmann's == says they are equal).
bool sameValue(const Json* old, const Json& value) {
  return old != nullptr && old->type() == value.type() && *old == value;
}

}  // namespace

void PreferencesFile::set(std::string_view key, Json value) {
  checkDepth(key, value);
  if (sameValue(find(key), value)) return;
  Json next = values_;
  next[std::string(key)] = std::move(value);
  commit(std::move(next));
}

void PreferencesFile::setMany(std::vector<std::pair<std::string, Json>> values) {
  for (const auto& [key, value] : values) checkDepth(key, value);
  std::optional<Json> next;
  for (auto& [key, value] : values) {
    // Once a copy exists, it is the one compared with, so a repeated key sees its earlier entry.
    // With a = 1 stored, the entries a = 2, a = 1 end at 1; compared with values_, the second
    // would be skipped and 2 would stay.
    const Json* old = next ? (next->contains(key) ? &(*next)[key] : nullptr) : find(key);
    if (sameValue(old, value)) continue;
    if (!next) next = values_;
    (*next)[key] = std::move(value);
  }
  if (next) commit(std::move(*next));
}

bool PreferencesFile::remove(std::string_view key) {
  // An absent key returns before the copy, so nothing is written.
  if (find(key) == nullptr) return false;
  Json next = values_;
  next.erase(std::string(key));
  commit(std::move(next));
  return true;
}

void PreferencesFile::clear() {
  if (values_.empty()) return;
  commit(Json::object());
}

void PreferencesFile::commit(Json next) {
  atomicWrite(path_, base::json::dumpJson(next), 0600);  // throws before anything here changed
  values_ = std::move(next);
}

}  // namespace base::storage
