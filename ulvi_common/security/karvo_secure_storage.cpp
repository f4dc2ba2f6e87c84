#include "ulvi_common/security/karvo_secure_storage.h"

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

#include "base/async/background.h"
#include "base/async/errors.h"
#include "base/sys/clock.h"
#include "base/sys/machine_paths.h"
#include "base/sys/process_runner.h"
#include "ulvi_common/security/encrypted_preferences_store.h"
#include "ulvi_common/security/machine_based_key.h"
#include "ulvi_common/security/plain_preferences_store.h"
#include "ulvi_common/utils/console.h"
#include "ulvi_common/utils/logger.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace ulvi {
namespace {

constexpr std::string_view kPrefix = "KarvoSecureStorage: ";

std::string quotedKey(std::string_view key) { return "\"" + std::string(key) + "\""; }

// Characters, not bytes: UTF-8 continuation bytes do not count.
std::size_t characterCount(std::string_view text) {
  std::size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

// What the worker hands back: the backend and the lines to log once on the loop (the logger is not for workers).
struct Opened {
  std::unique_ptr<SecureStorageBackend> backend;
  std::vector<std::string> progress;
  std::vector<std::string> repairs;
  std::optional<std::string> failure;
};

// Values written to the plain store while the encrypted one could not be used move into the encrypted one (an
// entry it already holds wins), and the file in clear goes. Returns the progress line.
std::string takeOverPlainStore(const std::filesystem::path& file, SecureStorageBackend& encrypted) {
  std::size_t moved = 0;
  {
    PlainPreferencesStore plain(file);
    for (auto& [key, value] : plain.list().pairs) {
      std::optional<std::string> held;
      try {
        held = encrypted.get(key);
      } catch (const std::exception&) {
        // an entry that does not open is replaced
      }
      if (held) continue;
      encrypted.set(key, value);
      ++moved;
    }
  }
  std::filesystem::remove(file);
  return std::string(kPrefix) + "Moved " + std::to_string(moved) + " entries of " +
         std::string(PlainPreferencesStore::kName) + " into " + std::string(encrypted.name()) + " and removed " +
         file.filename().string();
}

Opened openOnWorker(const std::filesystem::path& folder, const std::filesystem::path& machineIdFile,
                    const std::string& hostName, const KarvoSecureStorage::EncryptedOpener& openEncrypted) {
  Opened out;
  try {
    const std::string key = machineBasedKey(machineIdFile, hostName);
    out.progress.push_back(std::string(kPrefix) + "Machine-based key generated (" + std::to_string(key.size()) +
                           " characters, not shown)");
    auto encrypted = openEncrypted(folder, key);
    out.progress.push_back(std::string(kPrefix) + "Using " + std::string(encrypted->name()) +
                           " with the machine-based key");
    const std::string testKey(KarvoSecureStorage::kTestKey);
    encrypted->set(testKey, KarvoSecureStorage::kTestValue);
    const auto readBack = encrypted->get(testKey);
    encrypted->remove(testKey);
    if (readBack != KarvoSecureStorage::kTestValue) {
      throw std::runtime_error("the self-test of " + std::string(encrypted->name()) + " failed");
    }
    out.progress.push_back(std::string(kPrefix) + std::string(encrypted->name()) + " self-test passed");
    out.repairs = encrypted->repairs();
    const auto plainFile = folder / KarvoSecureStorage::kPlainFileName;
    if (std::filesystem::exists(std::filesystem::symlink_status(plainFile))) {
      try {
        out.progress.push_back(takeOverPlainStore(plainFile, *encrypted));
      } catch (const std::exception& e) {
        out.progress.push_back(std::string(kPrefix) + "Could not take over " + plainFile.filename().string() + ": " +
                               e.what());
      }
    }
    out.backend = std::move(encrypted);
  } catch (...) {
    out.failure = base::async::describeError(std::current_exception());
    out.backend = std::make_unique<PlainPreferencesStore>(folder / KarvoSecureStorage::kPlainFileName);
  }
  return out;
}

// The opening's work for a worker: the seams are read here, on the loop; the worker only gets plain values.
std::function<Opened()> openingJob(const std::filesystem::path& folder, const KarvoSecureStorage::Options& options) {
  const auto machineIdFile = base::sys::MachinePaths::current().resolve("/etc/machine-id");
  const std::string hostName = options.hostName();
  return [folder, machineIdFile, hostName, opener = options.openEncrypted] {
    return openOnWorker(folder, machineIdFile, hostName, opener);
  };
}

// Running on the plain store, or having lost the stored logins, is a fault someone must see: printed even with
// smart printing off.
void logLoudly(const std::string& message, const std::string& error, SourceLocation loc = SourceLocation::current()) {
  logger().alwaysError(message, LogError(error), loc);
}

}  // namespace

KarvoSecureStorage::KarvoSecureStorage(Options options) : options_(std::move(options)) {
  folder_ = options_.folder ? *options_.folder
                            : base::sys::MachinePaths::current().xdgDataHome() / "tevra" / "secure_storage";
  if (!options_.processRunner) options_.processRunner = std::make_shared<base::sys::GioProcessRunner>();
  if (!options_.hostName) options_.hostName = systemHostName;
  if (!options_.openEncrypted) {
    options_.openEncrypted = [](const std::filesystem::path& folder, const std::string& key) {
      return std::make_unique<EncryptedPreferencesStore>(folder, key);
    };
  }
}

KarvoSecureStorage::~KarvoSecureStorage() = default;

std::shared_ptr<KarvoSecureStorage> KarvoSecureStorage::shared() {
  // Never destroyed: the logger may save through it while other statics are torn down.
  static auto* storage = new std::shared_ptr<KarvoSecureStorage>(std::make_shared<KarvoSecureStorage>());
  return *storage;
}

KarvoSecureStorage& KarvoSecureStorage::instance() { return *shared(); }

base::async::Task<void> KarvoSecureStorage::init() {
  if (backend_) co_return;
  base::async::Completer<void> pending;
  if (opening_) {
    pending = *opening_;
  } else {
    opening_ = pending;
    openAndSignal(pending).detach();
  }
  // Every caller waits here, the first one included, so they resume in the order they called.
  co_await pending.future();
}

base::async::Task<void> KarvoSecureStorage::openAndSignal(base::async::Completer<void> done) {
  std::exception_ptr error;
  try {
    co_await open();
  } catch (...) {
    error = std::current_exception();
  }
  opening_.reset();
  if (error) {
    done.completeError(error);
  } else {
    done.complete();
  }
}

// What openAhead's worker gave, once it is back on the loop.
struct KarvoSecureStorage::Ahead {
  base::async::Completer<void> done;
  std::optional<Opened> opened;
  std::exception_ptr error;
};

void KarvoSecureStorage::openAhead() {
  if (backend_ || opening_ || ahead_) return;
  auto ahead = std::make_shared<Ahead>();
  ahead_ = ahead;
  // Captures nothing: the coroutine's frame holds its own copies of the arguments.
  auto take = [](std::shared_ptr<Ahead> ahead, std::function<Opened()> job) -> base::async::Task<void> {
    try {
      ahead->opened = co_await base::async::runInBackground(std::move(job));
    } catch (...) {
      ahead->error = std::current_exception();
    }
    ahead->done.complete();
  };
  take(ahead, openingJob(folder_, options_)).detach();
}

base::async::Task<void> KarvoSecureStorage::open() {
  smartPrint(std::string(kPrefix) + "Initializing secure storage for Linux");
  Opened opened;
  if (auto ahead = std::exchange(ahead_, nullptr)) {
    // Taken once: a failure here lets the next init try again with an opening of its own.
    co_await ahead->done.future();
    if (ahead->error) std::rethrow_exception(ahead->error);
    opened = std::move(*ahead->opened);
  } else {
    opened = co_await base::async::runInBackground(openingJob(folder_, options_));
  }
  for (const auto& line : opened.progress) smartPrint(line);
  for (const auto& repair : opened.repairs) {
    logLoudly(std::string(kPrefix) + "Secure storage repaired, the stored logins were lost: " + repair +
                  ". Everyone must log in again.",
              repair);
  }
  if (opened.failure) {
    logLoudly(std::string(kPrefix) + "Secure storage failed, falling back to " + std::string(opened.backend->name()) +
                  ": " + *opened.failure,
              *opened.failure);
    fallbackReason_ = opened.failure;
  }
  backend_ = std::move(opened.backend);
}

base::async::Task<std::optional<std::string>> KarvoSecureStorage::read(std::string key) {
  co_await init();
  smartPrint(std::string(kPrefix) + "Reading key=" + quotedKey(key));
  auto value = backend_->get(key);
  smartPrint(std::string(kPrefix) + "Read key=" + quotedKey(key) + " from " + std::string(backend_->name()) + ": " +
             (value ? "found" : "not found"));
  co_return value;
}

base::async::Task<void> KarvoSecureStorage::write(std::string key, std::string value) {
  co_await init();
  smartPrint(std::string(kPrefix) + "Writing key=" + quotedKey(key) + " (" + std::to_string(characterCount(value)) +
             " chars)");
  if (holds(key, value)) co_return;
  backend_->set(key, value);
  smartPrint(std::string(kPrefix) + "Stored key=" + quotedKey(key) + " in " + std::string(backend_->name()));
  if (backend_->isEncrypted()) scheduleSync();
}

base::async::Task<void> KarvoSecureStorage::writeMany(std::vector<std::pair<std::string, std::string>> values) {
  co_await init();
  std::vector<std::pair<std::string, std::string>> changed;
  for (auto& [key, value] : values) {
    smartPrint(std::string(kPrefix) + "Writing key=" + quotedKey(key) + " (" + std::to_string(characterCount(value)) +
               " chars)");
    if (!holds(key, value)) changed.emplace_back(std::move(key), std::move(value));
  }
  if (changed.empty()) co_return;
  backend_->setMany(changed);
  for (const auto& entry : changed) {
    smartPrint(std::string(kPrefix) + "Stored key=" + quotedKey(entry.first) + " in " + std::string(backend_->name()));
  }
  if (backend_->isEncrypted()) scheduleSync();
}

// The same value again (a kiosk's credentials are saved at every start) is not written again: each write
// rewrites and flushes the whole store file. The backend answers from what its file last took.
bool KarvoSecureStorage::holds(const std::string& key, const std::string& value) {
  std::optional<std::string> held;
  try {
    held = backend_->get(key);
  } catch (const std::exception&) {
    // an entry that does not open is replaced
  }
  if (held != value) return false;
  smartPrint(std::string(kPrefix) + "Key=" + quotedKey(key) + " already holds that value in " +
             std::string(backend_->name()));
  return true;
}

// One `sync` once the writes of a burst are done (a start stores a dozen keys within a few seconds), instead of
// a process after each: the value is already in its file, the sync only hastens it to the disk.
void KarvoSecureStorage::scheduleSync() {
  syncTimer_ = base::async::Scheduler::current().after(kSyncDelay, [this] { flushFileSystem().detach(); });
}

base::async::Task<void> KarvoSecureStorage::flushFileSystem() {
  std::string failure;
  try {
    std::vector<std::string> argv{std::string("sync")};
    const auto result = co_await options_.processRunner->run(std::move(argv));
    if (result.startFailed) {
      failure = result.startError.empty() ? "sync could not be started" : result.startError;
    } else if (result.termSignal != 0) {
      failure = "sync ended by signal " + std::to_string(result.termSignal);
    } else if (result.exitCode != 0) {
      failure = "sync exited with code " + std::to_string(result.exitCode);
    }
  } catch (...) {
    failure = base::async::describeError(std::current_exception());
  }
  if (failure.empty()) {
    smartPrint(std::string(kPrefix) + "Filesystem sync completed");
  } else {
    smartPrint(std::string(kPrefix) + "Filesystem sync failed (non-critical): " + failure);
  }
}

base::async::Task<void> KarvoSecureStorage::deleteKey(std::string key) {
  co_await init();
  smartPrint(std::string(kPrefix) + "Deleting key=" + quotedKey(key));
  backend_->remove(key);
  smartPrint(std::string(kPrefix) + "Deleted key=" + quotedKey(key) + " from " + std::string(backend_->name()));
}

base::async::Task<void> KarvoSecureStorage::deleteAll() {
  co_await init();
  smartPrint(std::string(kPrefix) + "Deleting all data");
  backend_->clear();
  smartPrint(std::string(kPrefix) + "Cleared " + std::string(backend_->name()));
}

base::async::Task<std::map<std::string, std::string>> KarvoSecureStorage::getAllKeysAndValues() {
  co_await init();
  smartPrint(std::string(kPrefix) + "Listing all keys and values");
  const std::string name(backend_->name());
  std::map<std::string, std::string> all;
  SecureStorageBackend::Listing listing;
  if (backend_->isEncrypted()) {
    try {
      listing = backend_->list();
    } catch (const std::exception& e) {
      smartPrint(std::string(kPrefix) + "Failed to list the keys of " + name + ": " + e.what());
    }
  } else {
    listing = backend_->list();
  }
  const char* failed = backend_->isEncrypted() ? "Failed to decrypt key " : "Failed to read key ";
  for (const auto& entry : listing.unreadable) {
    smartPrint(std::string(kPrefix) + failed + quotedKey(entry.id) + ": " + entry.error + " (skipping)");
  }
  for (auto& [key, value] : listing.pairs) all.insert_or_assign(std::move(key), std::move(value));
  smartPrint(std::string(kPrefix) + "Found " + std::to_string(all.size()) + " entries in " + name);
  co_return all;
}

base::async::Task<std::vector<std::string>> KarvoSecureStorage::listKeys() {
  co_await init();
  const SecureStorageBackend::Listing listing = backend_->list();
  std::vector<std::string> keys;
  keys.reserve(listing.pairs.size() + listing.unreadable.size());
  for (const auto& pair : listing.pairs) keys.push_back(pair.first);
  for (const auto& entry : listing.unreadable) keys.push_back(entry.id);
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  co_return keys;
}

}  // namespace ulvi
