#pragma once

// Small typed settings in one JSON object file (the shared_preferences of the app).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json/json.h"
#include "base/storage/paths.h"

namespace base::storage {

// A JSON object kept in one file, read at construction and rewritten atomically (atomicWrite, file 0600,
// folder 0700) on every change. Getters return nullopt when the key is missing or holds another type.
//
// - A file that is not a JSON object reads as empty; it is renamed to "<name>.corrupt" (replacing an older one)
//   so that nothing is lost, and the next change writes a fresh file. damage() says so, for the owner's log.
// - An existing file that others may read (mode wider than 0600) is narrowed to 0600.
// - A failed write throws StorageError and leaves this object exactly as before the call.
// - A missing file is an empty store; an unreadable one throws StorageError from the constructor.
// Synchronous and not thread-safe: use it from the loop thread, outside hot loops.
class PreferencesFile {
 public:
  using Json = base::json::Json;

  explicit PreferencesFile(std::filesystem::path path = defaultPreferencesPath());

  const std::filesystem::path& path() const noexcept { return path_; }

  std::optional<std::string> getString(std::string_view key) const;
  // Integers, and floating values that are exact integers in range.
  std::optional<std::int64_t> getInt(std::string_view key) const;
  // Any number.
  std::optional<double> getDouble(std::string_view key) const;
  std::optional<bool> getBool(std::string_view key) const;
  // An array whose elements are all strings.
  std::optional<std::vector<std::string>> getStringList(std::string_view key) const;
  // Any value.
  std::optional<Json> getJson(std::string_view key) const;

  bool contains(std::string_view key) const;
  // In file order.
  std::vector<std::string> keys() const;

  // Stores the value (strings, numbers, bools, string lists and any Json convert implicitly).
  // Writing the value a key already holds does not touch the file.
  void set(std::string_view key, Json value);
  // Stores every value with one rewrite of the file (none when each key already holds its value; a key given twice
  // keeps its last). A value refused, or a failed write, throws with nothing stored.
  void setMany(std::vector<std::pair<std::string, Json>> values);
  // Returns whether the key was there.
  bool remove(std::string_view key);
  void clear();

  // Reads the file again (after another process changed it).
  void reload();

  // Set when the last read found a file that is not a JSON object: what was wrong and where it went.
  const std::optional<std::string>& damage() const noexcept { return damage_; }

 private:
  const Json* find(std::string_view key) const;
  void commit(Json next);

  std::filesystem::path path_;
  Json values_;
  std::optional<std::string> damage_;
};

}  // namespace base::storage
