/*
 * Stores key/value pairs in a preferences file so that neither keys nor values can be read there.
 * The constructor settles the installation secret first, then derives the two keys from it and
 * opens the file; the other methods rely on that order. Lookups and writes turn a key into its id
 * and pass values through sealEntry or openEntry. An id cannot be turned back into a key, so
 * list() recovers the key from inside the sealed entry. get() throws for an entry that does not
 * open, while list() records it and goes on.
 */
#include "ulvi_common/security/encrypted_preferences_store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "base/crypto/aes_gcm.h"
#include "base/crypto/digest.h"
#include "base/crypto/encoding.h"
#include "base/crypto/errors.h"
#include "base/crypto/kdf.h"
#include "base/crypto/random.h"
#include "base/storage/atomic_file.h"
#include "base/storage/errors.h"
#include "base/storage/preferences_file.h"

namespace ulvi {
namespace {

using base::crypto::ByteView;
using base::crypto::CryptoError;
using base::crypto::SecureBytes;
using base::storage::StorageError;

// These strings are inputs of the derived keys. With another salt or name info, existing entries
// are no longer found under their ids; with another value info they are found but do not open.
constexpr std::string_view kKdfSalt = "tevra secure storage";
constexpr std::string_view kValueInfo = "entry values v1";
constexpr std::string_view kNameInfo = "entry names v1";
// Must match the four bytes sealEntry writes from a 32-bit length.
constexpr std::size_t kLengthSize = 4;

// Sets exactly `mode`, so a stricter mode is changed as well as a wider one.
void narrowMode(const std::filesystem::path& path, mode_t mode) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    // Saved at once, since building the message may change errno.
    const int error = errno;
    throw StorageError("cannot inspect " + path.string() + ": " + std::strerror(error),
                       StorageError::kindOfErrno(error));
  }
  // The mask drops the file type bits: a directory's 040700 compares equal to 0700.
  if ((st.st_mode & 07777) == mode) return;
  if (::chmod(path.c_str(), mode) != 0) {
    const int error = errno;
    throw StorageError("cannot restrict " + path.string() + ": " + std::strerror(error),
                       StorageError::kindOfErrno(error));
  }
}

// Renames `path` to "<path>.corrupt" (replacing an older one); false when there was nothing to move.
bool moveAside(const std::filesystem::path& path) {
  // `+=` extends the file name itself, where `/` would name a child of it.
  auto aside = path;
  aside += ".corrupt";
  if (::rename(path.c_str(), aside.c_str()) == 0) return true;
  const int error = errno;
  if (error == ENOENT) return false;
  throw StorageError("cannot move " + path.string() + " aside: " + std::strerror(error),
                     StorageError::kindOfErrno(error));
}

// Why the secret at `path` cannot be used, or nothing when it can; `secret` gets its bytes.
std::optional<std::string> checkSecret(const std::filesystem::path& path, const struct stat& st,
                                       const EncryptedPreferencesStore::OwnerCheck& ownedByUs, SecureBytes& secret) {
  // The status comes from lstat, so a symbolic link is refused here even when it points to a plain
  // file. The type is checked before reading, so a pipe or device is not opened.
  if (!S_ISREG(st.st_mode)) return "is not a plain file";
  if (!ownedByUs(path)) return "belongs to another user";
  // Anyone who may write it may have planted a secret they know, as with another owner.
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return "is writable by other users";
  // The file can disappear between the caller's lstat and this read.
  auto content = base::storage::readFileIfExists(path);
  if (!content) return "vanished while being read";
  secret.assign(content->begin(), content->end());
  // The ordinary string is wiped as soon as its bytes are in `secret`.
  base::crypto::detail::cleanse(content->data(), content->size());
  if (secret.empty()) return "is empty";
  // A 31-byte file reports "is truncated (31 of 32 bytes)". `secret` keeps the wrong bytes then,
  // and the caller overwrites it.
  if (secret.size() != EncryptedPreferencesStore::kSecretSize) {
    return (secret.size() < EncryptedPreferencesStore::kSecretSize ? "is truncated (" : "has the wrong size (") +
           std::to_string(secret.size()) + " of " + std::to_string(EncryptedPreferencesStore::kSecretSize) + " bytes)";
  }
  return std::nullopt;
}

// The secret is written before it is returned, so nothing gets sealed under one that failed to
// reach its file.
SecureBytes makeSecret(const std::filesystem::path& path) {
  SecureBytes secret = base::crypto::randomSecret(EncryptedPreferencesStore::kSecretSize);
  base::storage::atomicWrite(path, ByteView(secret).asString(), 0600);
  return secret;
}

// Reserving the final size first keeps the appends from reallocating and copying secret bytes.
SecureBytes concat(ByteView a, ByteView b) {
  SecureBytes out;
  out.reserve(a.size() + b.size());
  out.insert(out.end(), a.begin(), a.end());
  out.insert(out.end(), b.begin(), b.end());
  return out;
}

// Sealing and opening must build identical bytes here. The version byte sits outside the
// ciphertext, so this is what binds it to the tag.
base::crypto::Bytes aadOf(const std::string& id) {
  base::crypto::Bytes aad{EncryptedPreferencesStore::kFormatVersion};
  aad.insert(aad.end(), id.begin(), id.end());
  return aad;
}

}  // namespace

// A file that cannot be inspected counts as not owned; for a link, the link's own owner counts.
bool EncryptedPreferencesStore::ownedByThisUser(const std::filesystem::path& file) {
  struct stat st {};
  return ::lstat(file.c_str(), &st) == 0 && st.st_uid == ::geteuid();
}

EncryptedPreferencesStore::EncryptedPreferencesStore(const std::filesystem::path& folder, std::string_view machineKey,
                                                     OwnerCheck ownedByUs) {
  // An empty std::function would throw when called.
  if (!ownedByUs) ownedByUs = ownedByThisUser;
  base::storage::ensureDirectory(folder);
  // An existing folder may have a wider mode, so it is narrowed before a secret is put in it.
  narrowMode(folder, 0700);
  const auto secretPath = folder / kSecretFileName;
  const auto storePath = folder / kStoreFileName;
  SecureBytes secret;
  struct stat st {};
  // lstat also sees a dangling link, which goes to checkSecret instead of passing for a first use.
  // Errors other than ENOENT throw, so a secret that merely cannot be inspected is not replaced.
  if (::lstat(secretPath.c_str(), &st) != 0) {
    const int error = errno;
    if (error != ENOENT) {
      throw StorageError("cannot inspect " + secretPath.string() + ": " + std::strerror(error),
                         StorageError::kindOfErrno(error));
    }
    secret = makeSecret(secretPath);
  } else if (auto damage = checkSecret(secretPath, st, ownedByUs, secret)) {
    // Values sealed under the old secret cannot be read any more; a new secret keeps the store encrypted.
    moveAside(secretPath);
    // False when no store file existed yet; this changes only the report.
    const bool storeMoved = moveAside(storePath);
    repairs_.push_back("the installation secret " + secretPath.string() + " " + *damage + "; moved to " +
                       secretPath.filename().string() + ".corrupt" +
                       (storeMoved ? " with " + storePath.filename().string() + " (moved to " +
                                         storePath.filename().string() + ".corrupt)"
                                   : std::string()) +
                       "; a new secret was made");
    secret = makeSecret(secretPath);
  } else {
    // A secret others could read, say mode 0644, is still accepted: its mode is narrowed and the
    // stored values stay readable.
    narrowMode(secretPath, 0600);
  }
  // The secret has a fixed length, so the boundary between the two parts is unambiguous.
  const SecureBytes ikm = concat(secret, machineKey);
  valueKey_ = base::crypto::hkdfSha256(ikm, kKdfSalt, kValueInfo, base::crypto::kAesGcmKeySize);
  nameKey_ = base::crypto::hkdfSha256(ikm, kKdfSalt, kNameInfo, base::crypto::kSha256Size);
  // Opened only after a store sealed under a discarded secret has been moved away.
  file_ = std::make_unique<base::storage::PreferencesFile>(storePath);
  if (const auto& damage = file_->damage()) repairs_.push_back("the encrypted store " + *damage);
}

EncryptedPreferencesStore::~EncryptedPreferencesStore() = default;

// The same key gives the same id under one nameKey_, which lets an entry be found or replaced
// without decrypting any. The 32-byte HMAC becomes 64 hex digits.
std::string EncryptedPreferencesStore::entryId(std::string_view key) const {
  return base::crypto::hexEncode(base::crypto::hmacSha256(nameKey_, key));
}

std::string EncryptedPreferencesStore::sealEntry(const std::string& id, std::string_view key,
                                                 std::string_view value) const {
  SecureBytes plain;
  plain.reserve(kLengthSize + key.size() + value.size());
  // Key and value follow each other without a separator, so the length marks the split: "ab" with
  // "xyz" becomes 00 00 00 02, then "abxyz", 9 bytes.
  const auto length = static_cast<std::uint32_t>(key.size());
  for (int shift = 24; shift >= 0; shift -= 8) plain.push_back(static_cast<std::uint8_t>(length >> shift));
  plain.insert(plain.end(), key.begin(), key.end());
  plain.insert(plain.end(), value.begin(), value.end());
  base::crypto::Bytes out{kFormatVersion};
  const auto sealed = base::crypto::seal(valueKey_, plain, aadOf(id));
  out.insert(out.end(), sealed.begin(), sealed.end());
  return base::crypto::base64Encode(out);
}

std::pair<std::string, std::string> EncryptedPreferencesStore::openEntry(const std::string& id,
                                                                         std::string_view text) const {
  const auto bytes = base::crypto::base64Decode(text);
  if (bytes.empty()) throw CryptoError("empty entry");
  if (bytes[0] != kFormatVersion) throw CryptoError("unknown entry version " + std::to_string(bytes[0]));
  // The version byte is skipped as it is not ciphertext; aadOf supplies the same value, already
  // compared above.
  const SecureBytes plain = base::crypto::open(valueKey_, ByteView(bytes).subview(1), aadOf(id));
  if (plain.size() < kLengthSize) throw CryptoError("entry too short");
  std::uint32_t length = 0;
  for (std::size_t i = 0; i < kLengthSize; ++i) length = (length << 8) | plain[i];
  // Subtracting cannot wrap after the size check above, whereas adding 4 to `length` could with a
  // 32-bit size_t. A 9-byte plaintext allows lengths up to 5, where 5 means an empty value.
  if (length > plain.size() - kLengthSize) throw CryptoError("entry key length out of range");
  const auto* data = reinterpret_cast<const char*>(plain.data());
  return {std::string(data + kLengthSize, length),
          std::string(data + kLengthSize + length, plain.size() - kLengthSize - length)};
}

std::optional<std::string> EncryptedPreferencesStore::get(std::string_view key) {
  const std::string id = entryId(key);
  const auto text = file_->getString(id);
  if (!text) {
    // An id that is present but yields no text is damage; reporting it as absent would hide that.
    if (file_->contains(id))
      throw StorageError("the entry of key \"" + std::string(key) + "\" is damaged", StorageError::Kind::Corrupt);
    return std::nullopt;
  }
  try {
    auto [storedKey, value] = openEntry(id, *text);
    // The sealed key is the final word on whose entry this is, beyond the match of ids.
    if (storedKey != key) throw CryptoError("the entry belongs to another key");
    return std::move(value);
  } catch (const CryptoError& e) {
    throw StorageError("cannot decrypt the value of key \"" + std::string(key) + "\": " + e.what(),
                       StorageError::Kind::Corrupt);
  }
}

void EncryptedPreferencesStore::set(std::string_view key, std::string_view value) {
  const std::string id = entryId(key);
  // The id serves both as the name in the file and as associated data, so the two must be the same
  // string.
  file_->set(id, sealEntry(id, key, value));
}

// Sealing finishes for the whole batch before the file is touched, so a failure while sealing
// stores none of it. The file then gets a single call.
void EncryptedPreferencesStore::setMany(const std::vector<std::pair<std::string, std::string>>& values) {
  std::vector<std::pair<std::string, base::json::Json>> sealed;
  sealed.reserve(values.size());
  for (const auto& [key, value] : values) {
    std::string id = entryId(key);
    std::string entry = sealEntry(id, key, value);
    // The id is moved only now because sealEntry needed it above.
    sealed.emplace_back(std::move(id), std::move(entry));
  }
  file_->setMany(std::move(sealed));
}

// Needs just the id, so an entry that no longer opens can still be removed.
void EncryptedPreferencesStore::remove(std::string_view key) { file_->remove(entryId(key)); }

// The secret and derived keys stay, so later writes continue under them.
void EncryptedPreferencesStore::clear() { file_->clear(); }

SecureStorageBackend::Listing EncryptedPreferencesStore::list() {
  Listing out;
  for (auto& id : file_->keys()) {
    // Caught per entry, so one damaged entry does not hide the rest.
    try {
      const auto text = file_->getString(id);
      if (!text) throw CryptoError("not a sealed entry");
      auto entry = openEntry(id, *text);
      // get() looks under the id computed from the key, so an entry filed elsewhere would be
      // listed but never found by it.
      if (entryId(entry.first) != id) throw CryptoError("the entry is filed under another id");
      out.pairs.push_back(std::move(entry));
    } catch (const std::exception& e) {
      out.unreadable.push_back({std::move(id), e.what()});
    }
  }
  return out;
}

}  // namespace ulvi
