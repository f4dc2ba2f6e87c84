/*
 * Generates a 2048-bit RSA key in memory, hands out its private half as PEM text or as a file, and
 * encrypts short texts that only this key can decrypt. The key is made once in the constructor and
 * only read afterwards. Each OpenSSL failure becomes a runtime_error, and the OpenSSL objects are
 * released by hand before it is thrown.
 */
#include "tests/support/demo/demo_kiosk_key.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <vector>

#include "base/crypto/encoding.h"

namespace tevra::demo {

struct KioskKey::Impl {
  EVP_PKEY* key = nullptr;
  // Freeing null does nothing, so this also holds when generation failed.
  ~Impl() { EVP_PKEY_free(key); }
};

namespace {
[[noreturn]] void fail(const char* what) { throw std::runtime_error(std::string("kiosk key: ") + what); }
}  // namespace

KioskKey::KioskKey() : impl_(std::make_unique<Impl>()) {
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_RSA, nullptr);
  if (!ctx) fail("no context");
  const bool ok = EVP_PKEY_keygen_init(ctx) > 0 && EVP_PKEY_CTX_set_rsa_keygen_bits(ctx, 2048) > 0 &&
                  EVP_PKEY_keygen(ctx, &impl_->key) > 0;
  // Freed before the check, as fail() throws and would skip it.
  EVP_PKEY_CTX_free(ctx);
  if (!ok) fail("generation failed");
}

// Defined here, where Impl is complete, as unique_ptr needs to delete it.
KioskKey::~KioskKey() = default;

std::string KioskKey::privatePem() const {
  BIO* bio = BIO_new(BIO_s_mem());
  if (!bio) fail("no buffer");
  // The traditional form of an RSA key is PKCS#1 ("BEGIN RSA PRIVATE KEY").
  if (PEM_write_bio_PrivateKey_traditional(bio, impl_->key, nullptr, nullptr, 0, nullptr, nullptr) <= 0) {
    BIO_free(bio);
    fail("cannot write PEM");
  }
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio, &data);
  // The data belongs to the BIO, so it is copied out before the BIO is freed.
  std::string out(data, static_cast<std::size_t>(size));
  BIO_free(bio);
  return out;
}

void KioskKey::writePrivatePem(const std::string& path) const {
  namespace fs = std::filesystem;
  const fs::path p(path);
  if (p.has_parent_path()) {
    fs::create_directories(p.parent_path());
    // Applies to a directory that already existed too: its mode is replaced by owner-only access.
    fs::permissions(p.parent_path(), fs::perms::owner_all, fs::perm_options::replace);
  }
  const std::string pem = privatePem();
  // Created 0600 from the start: the key is never readable by others, not even briefly.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) fail("cannot create the key file");
  ::fchmod(fd, 0600);
  std::size_t done = 0;
  // write() may take only part of the data, so it goes on from where it stopped.
  while (done < pem.size()) {
    const ssize_t n = ::write(fd, pem.data() + done, pem.size() - done);
    if (n <= 0) {
      ::close(fd);
      fail("cannot write the key file");
    }
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

std::string KioskKey::encryptToBase64(std::string_view plaintext) const {
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(impl_->key, nullptr);
  if (!ctx) fail("no context");
  std::vector<unsigned char> out;
  std::size_t size = 0;
  const auto* in = reinterpret_cast<const unsigned char*>(plaintext.data());
  // Whoever decrypts must use SHA-256 for both OAEP and MGF1. With this key the plaintext may be
  // at most 190 bytes (256 - 2 * 32 - 2); a longer one throws.
  bool ok = EVP_PKEY_encrypt_init(ctx) > 0 && EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_OAEP_PADDING) > 0 &&
            EVP_PKEY_CTX_set_rsa_oaep_md(ctx, EVP_sha256()) > 0 &&
            EVP_PKEY_CTX_set_rsa_mgf1_md(ctx, EVP_sha256()) > 0 &&
            EVP_PKEY_encrypt(ctx, nullptr, &size, in, plaintext.size()) > 0;
  if (ok) {
    // The first call gave only the size needed; the second encrypts and sets the size actually
    // written.
    out.resize(size);
    ok = EVP_PKEY_encrypt(ctx, out.data(), &size, in, plaintext.size()) > 0;
    out.resize(size);
  }
  EVP_PKEY_CTX_free(ctx);
  if (!ok) fail("encryption failed");
  return base::crypto::base64Encode(base::crypto::ByteView(out.data(), out.size()));
}

}  // namespace tevra::demo
