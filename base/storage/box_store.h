#pragma once

// Key-value boxes (string keys, JSON values) in one SQLite database.
#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/json.h"
#include "base/storage/paths.h"

struct sqlite3;

namespace base::storage {

class BoxStore;

// One box: a table of the store. Every operation is one SQLite transaction, so a failure (read-only or full
// file system) throws StorageError and leaves the box as it was. Keys and values only ever reach SQLite as bound
// parameters; values are stored as JSON text. keys() and values() are in key order (bytewise).
// References stay valid as long as the BoxStore.
class Box {
 public:
  using Json = base::json::Json;

  Box(const Box&) = delete;
  Box& operator=(const Box&) = delete;

  // As normalized by openBox (lowercase).
  const std::string& name() const noexcept { return name_; }

  std::optional<Json> get(std::string_view key) const;
  bool contains(std::string_view key) const;
  void put(std::string_view key, const Json& value);
  // All in one transaction: either every entry is stored or none.
  void putAll(const std::map<std::string, Json>& entries);
  // Returns whether the key was there.
  bool remove(std::string_view key);
  void clear();
  std::vector<std::string> keys() const;
  std::vector<Json> values() const;
  std::size_t size() const;

 private:
  friend class BoxStore;
  Box(BoxStore& store, std::string name);

  BoxStore& store_;
  std::string name_;
  std::string table_;  // quoted identifier, built only from a checked name
};

// The database of boxes. Opening creates missing folders (0700) and the file (0600), narrows an existing file
// (and its -wal and -shm files) left wider than 0600, turns WAL on (falling back to SQLite's default journal where
// the file system cannot do WAL) and checks that it can write: on a read-only file system or without write
// permission the constructor throws StorageError with readOnly(), so that the app can go on without its caches.
// Boxes are caches: a database SQLite finds corrupt (at opening, or in any later operation) is moved aside as
// "<name>.corrupt" (with its -wal and -shm files), recreated empty with the boxes opened so far, and reported
// through reportRepair; the operation that met it then runs on the empty store.
// Synchronous and not thread-safe: use it from the loop thread, outside hot loops.
class BoxStore {
 public:
  explicit BoxStore(std::filesystem::path path = defaultBoxStorePath());
  ~BoxStore();
  BoxStore(const BoxStore&) = delete;
  BoxStore& operator=(const BoxStore&) = delete;

  // The box of that name, created when missing. Names are 1 to 64 characters of [A-Za-z0-9_] and are
  // case-insensitive ("Users" and "users" are the same box); any other name throws std::invalid_argument.
  Box& openBox(std::string_view name);
  // Whether openBox has opened that box in this store (names compared without regard to case).
  bool isBoxOpen(std::string_view name) const;

  static bool isValidBoxName(std::string_view name) noexcept;

  const std::filesystem::path& path() const noexcept { return path_; }
  // "wal" normally.
  std::string journalMode() const;

 private:
  friend class Box;

  void open();
  // Closes the database, moves its files aside and opens a fresh one with the boxes opened so far.
  void recreate(const std::string& reason);
  // Runs op; when SQLite reports the database corrupt, recreates it and runs op once more.
  template <class Op>
  auto healing(Op op) -> decltype(op());

  std::filesystem::path path_;
  sqlite3* db_ = nullptr;
  std::map<std::string, std::unique_ptr<Box>, std::less<>> boxes_;
};

}  // namespace base::storage
