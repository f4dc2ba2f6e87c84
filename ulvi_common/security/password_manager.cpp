#include "ulvi_common/security/password_manager.h"

#include <exception>

#include "base/async/errors.h"
#include "base/crypto/aes_gcm.h"
#include "base/crypto/encoding.h"
#include "base/crypto/errors.h"
#include "base/crypto/random.h"
#include "ulvi_common/security/karvo_secure_storage.h"
#include "ulvi_common/utils/key_value_secret_store.h"

namespace ulvi {
namespace {

using base::crypto::ByteView;

const base::crypto::Bytes& header() {
  static const base::crypto::Bytes h{PasswordManager::kFormatVersion};
  return h;
}

}  // namespace

PasswordManager::PasswordManager(KeyValueSecretStore& storage) : storage_(storage) {}

PasswordManager& PasswordManager::instance() {
  static auto* manager = new PasswordManager(KarvoSecureStorage::instance());
  return *manager;
}

base::async::Task<void> PasswordManager::initializeEncryption() {
  if (key_) co_return;
  if (loading_) {
    auto pending = *loading_;
    co_await pending.future();
    co_return;
  }
  base::async::Completer<void> done;
  loading_ = done;
  std::exception_ptr error;
  try {
    co_await loadOrCreateKey();
  } catch (...) {
    error = std::make_exception_ptr(CredentialEncryptionError("Failed to initialize encryption: " +
                                                              base::async::describeError(std::current_exception())));
  }
  loading_.reset();
  if (error) {
    done.completeError(error);
    std::rethrow_exception(error);
  }
  done.complete();
}

base::async::Task<void> PasswordManager::loadOrCreateKey() {
  if (auto stored = co_await storage_.read(std::string(kKeyStorageKey))) {
    const auto bytes = base::crypto::base64Decode(*stored);
    base::crypto::SecureBytes key(bytes.begin(), bytes.end());
    base::crypto::detail::cleanse(stored->data(), stored->size());
    // A damaged key is reported, never replaced: a new one would silently orphan every stored password.
    if (key.size() != base::crypto::kAesGcmKeySize) {
      throw base::crypto::CryptoError("the stored key has " + std::to_string(key.size()) + " bytes");
    }
    key_ = std::move(key);
    co_return;
  }
  auto key = base::crypto::randomSecret(base::crypto::kAesGcmKeySize);
  std::string encoded = base::crypto::base64Encode(key);
  co_await storage_.write(std::string(kKeyStorageKey), encoded);
  base::crypto::detail::cleanse(encoded.data(), encoded.size());
  key_ = std::move(key);
}

base::async::Task<bool> PasswordManager::isEncryptionReady() {
  try {
    co_await initializeEncryption();
  } catch (...) {
    co_return false;
  }
  co_return key_.has_value();
}

base::async::Task<std::string> PasswordManager::encryptPassword(std::string password) {
  std::string result;
  std::exception_ptr error;
  try {
    co_await initializeEncryption();
    base::crypto::Bytes out = header();
    const auto sealed = base::crypto::seal(*key_, password, header());
    out.insert(out.end(), sealed.begin(), sealed.end());
    result = base::crypto::base64Encode(out);
  } catch (...) {
    error = std::current_exception();
  }
  base::crypto::detail::cleanse(password.data(), password.size());
  if (error) {
    throw CredentialEncryptionError("Failed to encrypt password: " + base::async::describeError(error));
  }
  co_return result;
}

base::async::Task<std::string> PasswordManager::decryptPassword(std::string encrypted) {
  try {
    co_await initializeEncryption();
    const auto bytes = base::crypto::base64Decode(encrypted);
    if (bytes.empty()) throw base::crypto::CryptoError("empty text");
    if (bytes[0] != kFormatVersion)
      throw base::crypto::CryptoError("unknown format version " + std::to_string(bytes[0]));
    const auto plain = base::crypto::open(*key_, ByteView(bytes).subview(1), header());
    co_return std::string(plain.begin(), plain.end());
  } catch (...) {
    throw CredentialEncryptionError("Failed to decrypt password: " +
                                    base::async::describeError(std::current_exception()));
  }
}

bool PasswordManager::isValidEncryptedString(std::string_view text) {
  try {
    (void)base::crypto::base64Decode(text);
    return true;
  } catch (const base::crypto::CryptoError&) {
    return false;
  }
}

}  // namespace ulvi
