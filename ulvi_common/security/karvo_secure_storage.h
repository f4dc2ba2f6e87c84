#pragma once

// The application's store of small secrets and settings that survive a restart: tokens, credentials, the
// login history, the credential key, selections and the logger's switches.
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/async/completer.h"
#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "ulvi_common/security/secure_storage_backend.h"
#include "ulvi_common/utils/key_value_secret_store.h"

namespace base::sys {
class ProcessRunner;
}

namespace ulvi {

// Text values under text keys, kept in the encrypted store (keyed by this machine and an installation
// secret), or, when that cannot be opened or fails its self-test (a folder that cannot be written), in the plain
// store for the rest of the process. A damaged secret does not lead there: the encrypted store sets it aside and
// starts empty, which is logged as lost logins. Every start tries the encrypted store first; once it opens, what
// the plain store holds moves into it and the plain file is removed.
// Every operation first opens the store (once, however many callers wait). On the encrypted store writes are
// followed by `sync`, one for each burst (kSyncDelay after the last write), whose failure is logged and does not
// fail the write. Log lines show keys and value
// lengths, never values. An object must outlive the operations started on it (the process one is never destroyed).
class KarvoSecureStorage final : public KeyValueSecretStore {
 public:
  // Opens the encrypted store in `folder` under the 16-character machine-based key.
  using EncryptedOpener =
      std::function<std::unique_ptr<SecureStorageBackend>(const std::filesystem::path& folder, const std::string& key)>;

  struct Options {
    // Where both stores live; default <XDG data home>/tevra/secure_storage (MachinePaths).
    std::optional<std::filesystem::path> folder;
    // Runs `sync`; default a GioProcessRunner.
    std::shared_ptr<base::sys::ProcessRunner> processRunner;
    // The fallback source of the machine key; default the system's host name.
    std::function<std::string()> hostName;
    // Default: EncryptedPreferencesStore. Called on a worker thread.
    EncryptedOpener openEncrypted;
  };

  static constexpr std::string_view kPlainFileName = "plain_storage.json";
  static constexpr std::chrono::milliseconds kSyncDelay{1000};
  static constexpr std::string_view kTestKey = "_test_key";
  static constexpr std::string_view kTestValue = "_test_value";

  explicit KarvoSecureStorage(Options options = {});
  ~KarvoSecureStorage() override;
  KarvoSecureStorage(const KarvoSecureStorage&) = delete;
  KarvoSecureStorage& operator=(const KarvoSecureStorage&) = delete;

  // The process-wide storage, created on first use with the default options and never destroyed.
  static KarvoSecureStorage& instance();
  // The same, for holders such as the logger.
  static std::shared_ptr<KarvoSecureStorage> shared();

  // Starts the opening's work (the machine key, the encrypted store, its self-test) on a worker now, for the first
  // init to take up as its own: the program's entry calls it before the start-up's first steps, so that the store
  // is open by the time the language step reads it. Logs nothing; init logs the opening as it always does. Does
  // nothing once an opening has started.
  void openAhead();
  // Opens the backend; does nothing once opened. Concurrent callers share one opening. Throws only when not even
  // the plain store can be read; a later call then tries again.
  base::async::Task<void> init();
  // The value under `key`, or none. Throws when the stored entry cannot be read.
  base::async::Task<std::optional<std::string>> read(std::string key) override;
  base::async::Task<void> write(std::string key, std::string value) override;
  // Writes the keys a caller stores together with one rewrite of the store file, after which every value is
  // stored; a refused write stores none of them. A key that already holds its value is left as it is.
  base::async::Task<void> writeMany(std::vector<std::pair<std::string, std::string>> values);
  base::async::Task<void> deleteKey(std::string key);
  base::async::Task<void> deleteAll();
  // Every key with a text value, for diagnostics; entries that cannot be read are logged and skipped.
  base::async::Task<std::map<std::string, std::string>> getAllKeysAndValues();
  // Every stored key, sorted, those whose entry cannot be read included; no value leaves the store. Throws when
  // the store cannot be listed, so that an answer of none means the store is empty.
  base::async::Task<std::vector<std::string>> listKeys();

  bool isInitialized() const { return backend_ != nullptr; }
  // For the debug overlay: the store in use ("" before init), and why the plain fallback is used.
  std::string_view backendName() const { return backend_ ? backend_->name() : std::string_view(); }
  bool isUsingPlainFallback() const { return fallbackReason_.has_value(); }
  const std::optional<std::string>& fallbackReason() const { return fallbackReason_; }
  const std::filesystem::path& folder() const { return folder_; }

 private:
  base::async::Task<void> openAndSignal(base::async::Completer<void> done);
  base::async::Task<void> open();
  base::async::Task<void> flushFileSystem();
  bool holds(const std::string& key, const std::string& value);
  void scheduleSync();

  Options options_;
  std::filesystem::path folder_;
  std::unique_ptr<SecureStorageBackend> backend_;
  std::optional<std::string> fallbackReason_;
  std::optional<base::async::Completer<void>> opening_;
  struct Ahead;
  std::shared_ptr<Ahead> ahead_;
  base::async::TimerHandle syncTimer_;
};

}  // namespace ulvi
