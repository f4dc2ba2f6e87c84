/*
 * Keeps named boxes of JSON values in one SQLite database, each box a key/value table of its own.
 * A Box method builds its SQL and runs it through BoxStore::healing; Statement and Transaction own
 * the SQLite resources, and their errors leave through fail, which picks the exception type. When
 * that type is DatabaseCorrupt, healing has the damaged files moved aside, an empty database
 * opened with the known tables, and the operation run once more. The boxes share the store's
 * single connection, db_, which is null after a failed opening or repair.
 */
#include "base/storage/box_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

#include "base/storage/atomic_file.h"
#include "base/storage/errors.h"
#include "base/storage/repair_report.h"
#include "base/storage/write_fault.h"

namespace base::storage {

using base::json::Json;

namespace {

// Maps an SQLite result to the kind callers act on. The low byte is the primary code, so extended
// codes fall into the same cases: SQLITE_IOERR_WRITE is 778, and 778 & 0xff is 10, SQLITE_IOERR.
StorageError::Kind kindOf(sqlite3* db, int rc) {
  switch (rc & 0xff) {
    case SQLITE_READONLY:
      return StorageError::Kind::ReadOnly;
    case SQLITE_FULL:
      return StorageError::Kind::Full;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return StorageError::Kind::Corrupt;
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
    case SQLITE_PERM:
      // What the file system said (EROFS, EACCES, ENOSPC, ...).
      return db != nullptr ? StorageError::kindOfErrno(sqlite3_system_errno(db)) : StorageError::Kind::Other;
    default:
      return StorageError::Kind::Other;
  }
}

// SQLite found the database itself damaged (not one value): the store recreates it.
class DatabaseCorrupt final : public StorageError {
 public:
  explicit DatabaseCorrupt(const std::string& what) : StorageError(what, Kind::Corrupt) {}
};

// Corruption gets its own type because healing and the constructor catch only that type; other
// failures reach the caller as plain StorageError and leave the files alone.
[[noreturn]] void fail(sqlite3* db, int rc, const std::string& what, const std::filesystem::path& path) {
  // sqlite3_errmsg never holds our keys or values: they only travel as bound parameters.
  const std::string detail = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  const std::string message = what + " '" + path.string() + "': " + detail;
  const auto kind = kindOf(db, rc);
  if (kind == StorageError::Kind::Corrupt) throw DatabaseCorrupt(message);
  throw StorageError(message, kind);
}

// The test seam's fault for a write of the store, as SQLite would report the file system's.
void refuseInjectedFault(const std::filesystem::path& path, const std::string& what) {
  // Throws plain StorageError, so an injected fault does not set off a repair.
  if (const int error = injectedWriteError(path)) {
    throw StorageError(what + " '" + path.string() + "': " + std::strerror(error), StorageError::kindOfErrno(error));
  }
}

// A repair that failed leaves the store without a database.
void requireOpen(sqlite3* db, const std::filesystem::path& path) {
  // Also not a DatabaseCorrupt: once a repair has failed, later operations report the closed store
  // instead of trying to repair it again.
  if (db == nullptr) throw StorageError("box store '" + path.string() + "' is not open");
}

// A prepared statement, finalized when it goes.
class Statement {
 public:
  // what says what failed, e.g. "cannot write box 'users' in"; the path follows it in messages.
  Statement(sqlite3* db, const std::filesystem::path& path, std::string_view sql, std::string what)
      : db_(db), path_(path), what_(std::move(what)) {
    requireOpen(db, path);
    const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
    // The destructor does not run when a constructor throws, but nothing leaks: SQLite leaves
    // stmt_ null when preparing fails.
    if (rc != SQLITE_OK) fail(db_, rc, what_, path_);
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Indexes start at 1, matching ?1 and ?2 in the SQL. SQLITE_TRANSIENT makes SQLite copy the
  // text, so the caller's string may go before the statement is stepped. Returns the statement so
  // that binds can be chained.
  Statement& bind(int index, std::string_view text) {
    // A null pointer would bind SQL NULL, not the empty string.
    const char* data = text.data() != nullptr ? text.data() : "";
    const int rc = sqlite3_bind_text(stmt_, index, data, static_cast<int>(text.size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK) fail(db_, rc, what_, path_);
    return *this;
  }
  // True while a row is available.
  bool step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    fail(db_, rc, what_, path_);
  }
  void run() { (void)step(); }
  // Ready to step again with new bindings.
  void reset() { sqlite3_reset(stmt_); }
  // The view points into SQLite's memory and ends with the next step, reset or finalize, so
  // callers copy or parse it before then. The length is asked after the text, as column_text may
  // convert the value. SQL NULL gives an empty view.
  std::string_view text(int column) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return p != nullptr ? std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
                        : std::string_view();
  }
  std::int64_t integer(int column) const { return sqlite3_column_int64(stmt_, column); }

 private:
  sqlite3* db_;
  // Only a reference: the path must outlive the statement. Callers pass the store's path_.
  const std::filesystem::path& path_;
  std::string what_;
  sqlite3_stmt* stmt_ = nullptr;
};

void exec(sqlite3* db, const std::filesystem::path& path, const char* sql, const std::string& what) {
  requireOpen(db, path);
  const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) fail(db, rc, what, path);
}

// Rolls back unless committed; SQLite may already have rolled back by itself (on a full disk, for one).
class Transaction {
 public:
  Transaction(sqlite3* db, const std::filesystem::path& path, std::string what)
      : db_(db), path_(path), what_(std::move(what)) {
    // IMMEDIATE takes the write lock here, so a busy or read-only database fails before any row is
    // written rather than midway.
    exec(db_, path_, "BEGIN IMMEDIATE", what_);
  }
  ~Transaction() {
    // Autocommit is off only while a transaction is open, so a ROLLBACK is not sent after SQLite
    // has already ended it. The result is ignored, since a destructor running during an exception
    // must not throw.
    if (!done_ && sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void commit() {
    exec(db_, path_, "COMMIT", what_);
    // Set only after COMMIT succeeded; if it threw, the destructor still rolls back.
    done_ = true;
  }

 private:
  sqlite3* db_;
  const std::filesystem::path& path_;
  std::string what_;
  bool done_ = false;
};

// One unreadable value is reported as Corrupt but not as DatabaseCorrupt, so healing lets it
// through and the rest of the store is kept. The message names the box and the path, not the
// stored text.
Json parseStored(std::string_view text, const std::string& box, const std::filesystem::path& path) {
  try {
    return base::json::parseJsonLenient(text);
  } catch (const base::json::JsonError&) {
    throw StorageError("corrupt value in box '" + box + "' of '" + path.string() + "'", StorageError::Kind::Corrupt);
  }
}

// ---- BoxStore ----

// The database and the files SQLite keeps beside it.
std::vector<std::filesystem::path> databaseFiles(const std::filesystem::path& path) {
  auto wal = path;
  wal += "-wal";
  auto shm = path;
  shm += "-shm";
  return {path, wal, shm};
}

}  // namespace

// A damaged file is replaced at once, while boxes_ is still empty, so recreate has no tables to
// make here. Any other failure to open leaves the constructor as an exception.
BoxStore::BoxStore(std::filesystem::path path) : path_(std::move(path)) {
  ensureDirectory(path_.parent_path());
  try {
    open();
  } catch (const DatabaseCorrupt& e) {
    recreate(e.what());
  }
}

void BoxStore::open() {
  // SQLite would create the file 0644; boxes may hold tokens, so it is made 0600 first
  // (SQLite gives its -wal and -shm files the mode of the database).
  if (::access(path_.c_str(), F_OK) != 0) {
    refuseInjectedFault(path_, "cannot create box store");
    const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
      const int error = errno;
      throw StorageError("cannot create box store '" + path_.string() + "': " + std::strerror(error),
                         StorageError::kindOfErrno(error));
    }
    ::close(fd);
  } else {
    // The -wal and -shm files are often absent, and narrowToOwnerOnly passes over what it cannot
    // stat.
    for (const auto& file : databaseFiles(path_)) narrowToOwnerOnly(file);
  }

  // SQLite usually hands back a connection even when opening fails; it carries the error message
  // and still has to be closed, which is why the check sits inside the try.
  const int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  try {
    if (rc != SQLITE_OK) fail(db_, rc, "cannot open box store", path_);
    sqlite3_extended_result_codes(db_, 1);
    // Waits up to 5000 ms for another connection's lock before giving up with SQLITE_BUSY.
    sqlite3_busy_timeout(db_, 5000);
    // SQLite silently falls back to read-only when it cannot open the file for writing.
    if (sqlite3_db_readonly(db_, "main") == 1) {
      throw StorageError("box store '" + path_.string() + "' is read-only", StorageError::Kind::ReadOnly);
    }
    {
      Statement wal(db_, path_, "PRAGMA journal_mode=WAL", "cannot open box store");
      wal.run();
    }
    // With WAL, NORMAL syncs at checkpoints rather than at each commit: a power cut may lose the
    // latest commits but does not damage the database.
    exec(db_, path_, "PRAGMA synchronous=NORMAL", "cannot open box store");
    // Reads the schema now, so that a damaged file shows at opening rather than at the first box.
    exec(db_, path_, "SELECT count(*) FROM sqlite_schema", "cannot open box store");
    // Takes the write lock once, so that a read-only file system shows now rather than at the first put.
    exec(db_, path_, "BEGIN IMMEDIATE; ROLLBACK;", "cannot write box store");
    refuseInjectedFault(path_, "cannot write box store");
  } catch (...) {
    // The null pointer is what requireOpen tests, and it keeps the destructor or recreate from
    // closing the connection twice.
    sqlite3_close_v2(db_);
    db_ = nullptr;
    throw;
  }
}

// Order matters: the connection is closed before its files are renamed, and the new database is
// opened only when the old names are free. If a step throws, db_ may stay null and the store then
// refuses its operations.
void BoxStore::recreate(const std::string& reason) {
  sqlite3_close_v2(db_);
  db_ = nullptr;
  for (const auto& file : databaseFiles(path_)) {
    auto aside = file;
    aside += ".corrupt";
    // Missing files are skipped. An existing file under the .corrupt name is overwritten by the
    // rename, so at most one copy of each is kept.
    if (::rename(file.c_str(), aside.c_str()) != 0 && errno != ENOENT) {
      const int error = errno;
      throw StorageError("cannot move the corrupt box store '" + file.string() + "' aside: " + std::strerror(error),
                         StorageError::kindOfErrno(error));
    }
  }
  open();
  // Box objects handed out earlier stay valid and expect their tables, so each is made again,
  // empty.
  for (const auto& [name, box] : boxes_) {
    const std::string sql = "CREATE TABLE IF NOT EXISTS " + box->table_ +
                            " (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL) WITHOUT ROWID";
    exec(db_, path_, sql.c_str(), "cannot create box '" + name + "' in");
  }
  reportRepair("the box store '" + path_.string() + "' was corrupt (" + reason + "); it was moved to '" +
               path_.string() + ".corrupt' and recreated empty");
}

// Runs op, and after a repair runs it a second time, so op must be repeatable from the start:
// callers create their statements and transactions inside it. These are gone by the time the
// handler closes the connection. A second DatabaseCorrupt goes to the caller. After a repair a
// read sees an empty table, so get returns nullopt, while a put stores its value in the new
// database.
template <class Op>
auto BoxStore::healing(Op op) -> decltype(op()) {
  try {
    return op();
  } catch (const DatabaseCorrupt& e) {
    recreate(e.what());
  }
  return op();
}

BoxStore::~BoxStore() {
  boxes_.clear();
  sqlite3_close_v2(db_);
}

// Explicit ranges keep the answer independent of the locale. Names go into the SQL as text, since
// identifiers cannot be bound, and this check keeps quotes and spaces out of them.
bool BoxStore::isValidBoxName(std::string_view name) noexcept {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

Box& BoxStore::openBox(std::string_view name) {
  if (!isValidBoxName(name)) {
    throw std::invalid_argument("invalid box name: only 1 to 64 of A-Z, a-z, 0-9 and _ are allowed");
  }
  std::string normalized(name);
  // SQLite ignores the case of ASCII table names, so `Users` and `users` would share a table;
  // folding gives them one Box as well.
  for (char& c : normalized) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (auto it = boxes_.find(normalized); it != boxes_.end()) return *it->second;
  std::unique_ptr<Box> box(new Box(*this, normalized));
  const std::string sql = "CREATE TABLE IF NOT EXISTS " + box->table_ +
                          " (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL) WITHOUT ROWID";
  // The box joins boxes_ only after its table exists, so a failure leaves no entry behind. If a
  // repair happens here, recreate does not know this box yet, and the second run of the command
  // makes its table.
  healing([&] { exec(db_, path_, sql.c_str(), "cannot create box '" + normalized + "' in"); });
  return *boxes_.emplace(normalized, std::move(box)).first->second;
}

// Folds case as openBox does but does not validate: an invalid name is simply not found.
bool BoxStore::isBoxOpen(std::string_view name) const {
  std::string normalized(name);
  for (char& c : normalized) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return boxes_.find(normalized) != boxes_.end();
}

std::string BoxStore::journalMode() const {
  Statement s(db_, path_, "PRAGMA journal_mode", "cannot read box store");
  return s.step() ? std::string(s.text(0)) : std::string();
}

// ---- Box ----

namespace {

std::string reading(const std::string& box) { return "cannot read box '" + box + "' in"; }
std::string writing(const std::string& box) { return "cannot write box '" + box + "' in"; }

}  // namespace

// For `users` the table is "box_users", quotes included. The prefix lets a name start with a digit
// and keeps it clear of the sqlite_ names SQLite reserves.
Box::Box(BoxStore& store, std::string name) : store_(store), name_(std::move(name)), table_("\"box_" + name_ + "\"") {}

// A missing key gives nullopt; a stored JSON null gives a Json value. Although const, a read can
// recreate the whole store through healing.
std::optional<Json> Box::get(std::string_view key) const {
  return store_.healing([&]() -> std::optional<Json> {
    Statement s(store_.db_, store_.path_, "SELECT value FROM " + table_ + " WHERE key = ?1", reading(name_));
    s.bind(1, key);
    if (!s.step()) return std::nullopt;
    return parseStored(s.text(0), name_, store_.path_);
  });
}

bool Box::contains(std::string_view key) const {
  return store_.healing([&] {
    Statement s(store_.db_, store_.path_, "SELECT 1 FROM " + table_ + " WHERE key = ?1", reading(name_));
    s.bind(1, key);
    return s.step();
  });
}

// Inserts the key or, when it exists, overwrites its value in the same statement, so no separate
// lookup is needed.
void Box::put(std::string_view key, const Json& value) {
  return store_.healing([&] {
    refuseInjectedFault(store_.path_, writing(name_));
    const std::string text = base::json::dumpJson(value);
    Statement s(
        store_.db_, store_.path_,
        "INSERT INTO " + table_ + " (key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
        writing(name_));
    s.bind(1, key).bind(2, text);
    s.run();
  });
}

void Box::putAll(const std::map<std::string, Json>& entries) {
  return store_.healing([&] {
    refuseInjectedFault(store_.path_, writing(name_));
    // Without entries no transaction is opened, so the write lock is not taken.
    if (entries.empty()) return;
    // All or nothing: if the third of five entries fails, the first two are rolled back. It is
    // declared before the statement, so on an exception the statement is finalized first and the
    // rollback follows.
    Transaction txn(store_.db_, store_.path_, writing(name_));
    Statement s(
        store_.db_, store_.path_,
        "INSERT INTO " + table_ + " (key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
        writing(name_));
    for (const auto& [key, value] : entries) {
      const std::string text = base::json::dumpJson(value);
      s.bind(1, key).bind(2, text);
      s.run();
      // A stepped statement must be reset before it takes new bindings; without this the second
      // entry's bind would fail.
      s.reset();
    }
    txn.commit();
  });
}

bool Box::remove(std::string_view key) {
  return store_.healing([&] {
    refuseInjectedFault(store_.path_, writing(name_));
    Statement s(store_.db_, store_.path_, "DELETE FROM " + table_ + " WHERE key = ?1", writing(name_));
    s.bind(1, key);
    s.run();
    // Counts the rows of the DELETE just run, so it must be read before another write on this
    // connection. The key is unique, which makes it 0 or 1.
    return sqlite3_changes(store_.db_) > 0;
  });
}

void Box::clear() {
  return store_.healing([&] {
    refuseInjectedFault(store_.path_, writing(name_));
    // Deletes the rows but keeps the table, so the box remains usable.
    Statement s(store_.db_, store_.path_, "DELETE FROM " + table_, writing(name_));
    s.run();
  });
}

// Keys come in byte order, SQLite's default for text: `B` sorts before `a`.
std::vector<std::string> Box::keys() const {
  return store_.healing([&] {
    Statement s(store_.db_, store_.path_, "SELECT key FROM " + table_ + " ORDER BY key", reading(name_));
    std::vector<std::string> out;
    while (s.step()) out.emplace_back(s.text(0));
    return out;
  });
}

// Same order as keys(), so the two line up if nothing is written in between. A single value that
// cannot be parsed makes the whole call throw.
std::vector<Json> Box::values() const {
  return store_.healing([&] {
    Statement s(store_.db_, store_.path_, "SELECT value FROM " + table_ + " ORDER BY key", reading(name_));
    std::vector<Json> out;
    while (s.step()) out.push_back(parseStored(s.text(0), name_, store_.path_));
    return out;
  });
}

std::size_t Box::size() const {
  return store_.healing([&] {
    Statement s(store_.db_, store_.path_, "SELECT count(*) FROM " + table_, reading(name_));
    return s.step() ? static_cast<std::size_t>(s.integer(0)) : 0;
  });
}

}  // namespace base::storage
