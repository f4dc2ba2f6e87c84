#pragma once

// The secure storage's encrypted store: every entry sealed with AES-256-GCM under a key derived from the
// machine-based key and a random installation secret.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/crypto/secure_bytes.h"
#include "ulvi_common/security/secure_storage_backend.h"

namespace base::storage {
class PreferencesFile;
}

namespace ulvi {

// Layout in its folder (0700):
// - "installation_secret": 32 random bytes, mode 0600, created on first use. Without it the machine identity
//   alone opens nothing.
// - "secure_storage.json": a JSON object, rewritten atomically (mode 0600), that maps an entry id to a sealed
//   entry. The id is HMAC-SHA256 of the key (hex) under a derived name key, so keys are not in clear either;
//   the entry is Base64 of version(1) || nonce(12) || ciphertext || tag(16), where the ciphertext holds
//   keyLength(4, big-endian) || key || value and the version byte and id are authenticated with it (an entry
//   moved under another id fails to open). Keys: HKDF-SHA256 over secret || machine key, one info per use.
class EncryptedPreferencesStore final : public SecureStorageBackend {
 public:
  static constexpr std::string_view kName = "EncryptedPreferencesStore";
  static constexpr std::string_view kStoreFileName = "secure_storage.json";
  static constexpr std::string_view kSecretFileName = "installation_secret";
  static constexpr std::size_t kSecretSize = 32;
  static constexpr std::uint8_t kFormatVersion = 1;

  // Whether a file is this program's own (default: owned by the effective user). A secret someone else owns may
  // have been planted to be known. A seam, since tests cannot give a file away.
  using OwnerCheck = std::function<bool(const std::filesystem::path&)>;
  static bool ownedByThisUser(const std::filesystem::path& file);

  // Opens (or creates) the store in `folder` under the 16-character machine-based key. A damaged installation
  // secret (empty, truncated, not a plain file, owned or writable by someone else) is moved aside as
  // "installation_secret.corrupt" together with the store file ("secure_storage.json.corrupt", useless without
  // it), and a new secret is made: the store stays encrypted and starts empty. An unreadable store file is
  // moved aside too. Both are reported by repairs(). Throws StorageError only when the folder cannot be had or
  // written.
  EncryptedPreferencesStore(const std::filesystem::path& folder, std::string_view machineKey,
                            OwnerCheck ownedByUs = {});
  ~EncryptedPreferencesStore() override;

  std::string_view name() const override { return kName; }
  bool isEncrypted() const override { return true; }
  // Throws StorageError (kind Corrupt) when the entry of `key` does not open.
  std::optional<std::string> get(std::string_view key) override;
  void set(std::string_view key, std::string_view value) override;
  void setMany(const std::vector<std::pair<std::string, std::string>>& values) override;
  void remove(std::string_view key) override;
  void clear() override;
  // Entries that do not open (written under another machine key or secret, or damaged) are listed by id.
  Listing list() override;
  std::vector<std::string> repairs() const override { return repairs_; }

 private:
  std::string entryId(std::string_view key) const;
  std::string sealEntry(const std::string& id, std::string_view key, std::string_view value) const;
  std::pair<std::string, std::string> openEntry(const std::string& id, std::string_view text) const;

  base::crypto::SecureBytes valueKey_;
  base::crypto::SecureBytes nameKey_;
  std::unique_ptr<base::storage::PreferencesFile> file_;
  std::vector<std::string> repairs_;
};

}  // namespace ulvi
